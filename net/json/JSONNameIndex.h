#pragma once
// The name index of a large JSON object: member name -> position of the first
// member of that name, so a lookup costs the same on 10 members as on 100,000.
// Small objects are searched in order instead (a short scan beats a hash).
//
// Built by the first lookup, not before: most objects are read once in order
// and never searched. Lookups may run on several threads at once (handles are
// shared between threads); the first complete table wins. Any change of the
// members must go through appended() or drop() (one thread, as every change).
#include <atomic>
#include <cstddef>
#include <string_view>
#include <vector>

struct JSONMember;

class JSONNameIndex {
public:
    // Objects with fewer members are searched in order.
    static constexpr size_t kMinMembers = 24;
    static constexpr size_t npos = static_cast<size_t>(-1);

    JSONNameIndex() = default;
    // A copied value starts without a table (its names live elsewhere).
    JSONNameIndex(const JSONNameIndex&) {}
    JSONNameIndex& operator=(const JSONNameIndex&) {
        drop();
        return *this;
    }
    ~JSONNameIndex() { drop(); }

    // Position of the first member named `name` in members; npos when none.
    size_t find(const std::vector<JSONMember>& members, std::string_view name) const;
    // After one member was appended; oldData is members.data() from before,
    // since a moved vector moves the names the table points into.
    void appended(const std::vector<JSONMember>& members, const JSONMember* oldData);
    // Forgets the table (members removed, reordered or cleared).
    void drop();

private:
    struct Table; // name -> position, the names being views of the members'
    mutable std::atomic<Table*> m_table{nullptr};
};
