#include "net/json/JSONNameIndex.h"

#include <unordered_map>

#include "net/json/JSONNode.h"

struct JSONNameIndex::Table : std::unordered_map<std::string_view, size_t> {
    using unordered_map::unordered_map;
};

size_t JSONNameIndex::find(const std::vector<JSONMember>& members, std::string_view name) const {
    if (members.size() < kMinMembers) {
        for (size_t i = 0; i < members.size(); ++i)
            if (members[i].name == name)
                return i;
        return npos;
    }
    Table* table = m_table.load(std::memory_order_acquire);
    if (!table) {
        auto* made = new Table(members.size());
        for (size_t i = 0; i < members.size(); ++i)
            made->emplace(members[i].name, i); // the first of a name stays
        if (m_table.compare_exchange_strong(table, made, std::memory_order_acq_rel))
            table = made;
        else
            delete made; // another thread's table came first; `table` holds it
    }
    auto found = table->find(name);
    return found == table->end() ? npos : found->second;
}

void JSONNameIndex::appended(const std::vector<JSONMember>& members, const JSONMember* oldData) {
    Table* table = m_table.load(std::memory_order_relaxed);
    if (!table)
        return;
    if (members.data() != oldData) {
        drop();
        return;
    }
    table->emplace(members.back().name, members.size() - 1);
}

void JSONNameIndex::drop() {
    delete m_table.exchange(nullptr, std::memory_order_acq_rel);
}
