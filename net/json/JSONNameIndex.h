#pragma once
// The name index of a large JSON object: member name -> position of the first
// member of that name, so a lookup costs the same on 10 members as on 100,000.
// Small objects are searched in order instead (a short scan beats a hash).
//
// Built by the first lookup, not before: most objects are read once in order
// and never searched. Once built it follows every append and erase, so a
// catalogue that is searched, trimmed and added to in turns never pays for a
// rebuild. The table keeps positions only and reads names from the members,
// so members may move in memory freely. Names are placed by a keyed hash
// (net/json/JSONNameHash.h): names chosen to collide cost what any others do.
//
// Lookups may run on several threads at once (handles are shared between
// threads); the first complete table wins. Any change of the members must go
// through appended(), erased() or drop() (one thread, as every change).
#include <atomic>
#include <cstddef>
#include <string_view>

#include "net/json/JSONNode.h"

// An object's member names by position, read in place from its entries (name
// and value handles in turn).
class JSONNameList {
public:
    JSONNameList(const JSONNode* slots, size_t count) : m_slots(slots), m_count(count) {}
    size_t size() const { return m_count; }
    std::string_view operator[](size_t i) const { return m_slots[2 * i].text(); }

private:
    const JSONNode* m_slots;
    size_t m_count;
};

class JSONNameIndex {
public:
    // Objects with fewer members are searched in order.
    static constexpr size_t kMinMembers = 24;
    static constexpr size_t npos = static_cast<size_t>(-1);

    JSONNameIndex() = default;
    // A copied value starts without a table (it is built again when searched).
    JSONNameIndex(const JSONNameIndex&) {}
    JSONNameIndex& operator=(const JSONNameIndex&) {
        drop();
        return *this;
    }
    ~JSONNameIndex() { drop(); }

    // Position of the first member named `name` in members; npos when none.
    size_t find(const JSONNameList& members, std::string_view name) const;
    // After one member was appended at the end.
    void appended(const JSONNameList& members);
    // After the member at `position`, named `name`, was removed from members
    // (those after it moved one place forward).
    void erased(const JSONNameList& members, size_t position, std::string_view name);
    // Forgets the table (members reordered or cleared).
    void drop();

    // The most slots a lookup walks in the table: a few whatever the names,
    // since nobody outside the process knows where a name falls. 0 while no
    // table is built.
    size_t longestProbe() const;

private:
    class Table;
    mutable std::atomic<Table*> m_table{nullptr};
};
