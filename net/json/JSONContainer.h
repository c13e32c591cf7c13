#pragma once
// The storage behind JSONNode handles: only JSONNode, its reader and writer and
// the name index use it.
//
// A text longer than a handle holds lives in a JSONSharedText, never changed,
// shared by every handle that copies it. An array or object is a
// JSONContainer, shared by its handles; its entries are handles themselves in
// one list: an array's in order, an object's as name (a string handle) and
// value in turn. Both are counted from every thread at once; a container is
// changed on one thread at a time.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "net/json/JSONNameIndex.h"
#include "net/json/JSONNode.h"

struct JSONSharedText {
    std::atomic<uint32_t> refs;
    size_t size;
    char bytes[1]; // `size` bytes and a zero after them (for the number readers)

    // A new block holding `text`, counted once.
    static JSONSharedText* make(std::string_view text);
    std::string_view view() const { return {bytes, size}; }
    void retain() { refs.fetch_add(1, std::memory_order_relaxed); }
    void release();
};

class JSONContainer {
public:
    // A new empty array or object, counted once.
    static JSONContainer* make(JSONType type);
    JSONContainer(const JSONContainer&) = delete;
    JSONContainer& operator=(const JSONContainer&) = delete;

    void retain() { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void release();

    JSONType type() const { return m_type; }
    bool isObject() const { return m_type == JSONType::Object; }
    // Entries of an array, members of an object.
    size_t size() const { return isObject() ? m_slots.size() / 2 : m_slots.size(); }
    const JSONNode& valueAt(size_t index) const { return m_slots[isObject() ? 2 * index + 1 : index]; }
    std::string_view nameAt(size_t index) const {
        return isObject() ? m_slots[2 * index].text() : std::string_view();
    }
    JSONNameList names() const { return JSONNameList(m_slots.data(), size()); }

    // Position of an object's first member named `name`; JSONNameIndex::npos
    // when none.
    size_t find(std::string_view name) const { return m_index.find(names(), name); }
    void append(std::string_view name, const JSONNode& child);
    bool erase(std::string_view name);
    bool replace(std::string_view name, const JSONNode& value);
    void clear();
    JSONContainer* duplicate() const;

    // For the reader: the container's entries (for an object, names and
    // values in turn), moved in, in one piece or in a few after room was made
    // for them all.
    void reserve(size_t slots) { m_slots.reserve(slots); }
    void adopt(JSONNode* first, JSONNode* last);

private:
    explicit JSONContainer(JSONType type) : m_type(type) {}
    ~JSONContainer() = default;

    std::atomic<uint32_t> m_refs{1};
    JSONType m_type;
    std::vector<JSONNode> m_slots;
    JSONNameIndex m_index; // an object's names, once searched
};
