/*
 * Stores long texts and containers as reference-counted heap blocks that start with a count of one
 * and free themselves at the last release. Object members take two neighbouring slots, name then
 * value, and changes to an object's names must keep m_index in step with m_slots.
 */
#include "net/json/JSONContainer.h"

#include <cstddef>
#include <new>
#include <string>

JSONSharedText* JSONSharedText::make(std::string_view text) {
    // Header and text share one allocation: a 20-byte text takes the offset of `bytes` plus 21,
    // the last for the zero.
    void* place = ::operator new(offsetof(JSONSharedText, bytes) + text.size() + 1);
    auto* block = static_cast<JSONSharedText*>(place);
    new (&block->refs) std::atomic<uint32_t>(1);
    block->size = text.size();
    std::memcpy(block->bytes, text.data(), text.size());
    block->bytes[text.size()] = '\0';
    return block;
}

void JSONSharedText::release() {
    if (refs.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The count was built by placement new in raw memory, so it is destroyed by hand before the
    // block is freed.
    refs.~atomic();
    ::operator delete(static_cast<void*>(this));
}

JSONContainer* JSONContainer::make(JSONType type) {
    return new JSONContainer(type);
}

void JSONContainer::release() {
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

// Adds without looking for the same name, so a repeated name gives a second member and find()
// keeps returning the first. Arrays ignore `name`.
void JSONContainer::append(std::string_view name, const JSONNode& child) {
    if (!isObject()) {
        m_slots.push_back(child);
        return;
    }
    m_slots.push_back(JSONNode(name));
    m_slots.push_back(child);
    m_index.appended(names());
}

bool JSONContainer::erase(std::string_view name) {
    if (!isObject())
        return false;
    const size_t at = find(name);
    if (at == JSONNameIndex::npos)
        return false;
    // The name is read by the index after its member has gone.
    const JSONNode gone = m_slots[2 * at];
    // Member 3, for example, occupies slots 6 and 7.
    const auto first = m_slots.begin() + static_cast<std::ptrdiff_t>(2 * at);
    m_slots.erase(first, first + 2);
    m_index.erased(names(), at, gone.text());
    return true;
}

bool JSONContainer::replace(std::string_view name, const JSONNode& value) {
    // A container holding itself would keep its own count above zero and never be freed.
    if (!isObject() || value.container() == this)
        return false;
    const size_t at = find(name);
    if (at == JSONNameIndex::npos)
        return false;
    m_slots[2 * at + 1] = value;
    return true;
}

void JSONContainer::clear() {
    // Swapping with an empty vector gives the memory back, which clear() on the vector need not
    // do.
    std::vector<JSONNode>().swap(m_slots);
    m_index.drop();
}

JSONContainer* JSONContainer::duplicate() const {
    JSONContainer* copy = make(m_type);
    copy->m_slots.reserve(m_slots.size());
    for (size_t i = 0; i < m_slots.size(); ++i) {
        // Names and scalars never change: their handles are copied as they are.
        const bool isName = isObject() && i % 2 == 0;
        copy->m_slots.push_back(isName ? m_slots[i] : m_slots[i].duplicate());
    }
    return copy;
}

void JSONContainer::adopt(JSONNode* first, JSONNode* last) {
    m_slots.reserve(m_slots.size() + static_cast<size_t>(last - first));
    for (JSONNode* slot = first; slot != last; ++slot)
        m_slots.push_back(std::move(*slot));
}
