#include "net/json/JSONNameIndex.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "net/json/JSONNameHash.h"

// Open addressing with linear probing. A slot holds 32 bits of the name's hash
// and the member's position (8 bytes: a large table stays small, and a fresh
// one costs few page faults); the name itself is read from the members when
// compared. Linear probing stays short only while the hashes spread: the
// names come from the document's sender, so they are hashed under the
// process's secret key (net/json/JSONNameHash.h), never by a hash the sender
// can work out.
class JSONNameIndex::Table {
public:
    explicit Table(const JSONNameList& members) {
        resize(capacityFor(members.size()));
        for (size_t i = 0; i < members.size(); ++i)
            insertFirst(members, members[i], static_cast<uint32_t>(i));
    }

    size_t find(const JSONNameList& members, std::string_view name) const {
        const uint32_t hash = hashOf(name);
        for (size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            const Slot& slot = m_slots[at];
            if (slot.position == kEmpty)
                return npos;
            if (slot.hash == hash && members[slot.position] == name)
                return slot.position;
        }
    }

    void appended(const JSONNameList& members) {
        if ((m_used + 1) * 2 > m_slots.size())
            rehash(m_slots.size() * 2);
        insertFirst(members, members[members.size() - 1], static_cast<uint32_t>(members.size() - 1));
    }

    void erased(const JSONNameList& members, size_t erasedAt, std::string_view name) {
        const uint32_t position = static_cast<uint32_t>(erasedAt);
        const uint32_t hash = hashOf(name);
        size_t at = hash & m_mask;
        while (m_slots[at].position != position) {
            if (m_slots[at].position == kEmpty)
                break; // a later member of a name already indexed: nothing to remove
            at = (at + 1) & m_mask;
        }
        const bool wasIndexed = m_slots[at].position == position;
        if (wasIndexed)
            removeSlot(at);
        // Without branches: which slots follow the erased member is random.
        for (Slot& slot : m_slots) {
            const uint32_t p = slot.position;
            slot.position = p - static_cast<uint32_t>((p > position) & (p != kEmpty));
        }
        if (!wasIndexed || !m_duplicates)
            return;
        // The next member of that name, if any, is now the first.
        for (size_t i = erasedAt; i < members.size(); ++i) {
            if (members[i] == name) {
                insertFirst(members, name, static_cast<uint32_t>(i));
                return;
            }
        }
    }

    size_t longestProbe() const {
        size_t longest = 0;
        for (size_t at = 0; at < m_slots.size(); ++at)
            if (m_slots[at].position != kEmpty)
                longest = std::max(longest, ((at - (m_slots[at].hash & m_mask)) & m_mask) + 1);
        return longest;
    }

private:
    static constexpr uint32_t kEmpty = static_cast<uint32_t>(-1);
    struct Slot {
        uint32_t hash = 0;
        uint32_t position = kEmpty;
    };

    static uint32_t hashOf(std::string_view name) { return static_cast<uint32_t>(jsonNameHash(name)); }

    static size_t capacityFor(size_t count) {
        size_t capacity = 64;
        while (capacity < count * 2)
            capacity *= 2;
        return capacity;
    }

    void resize(size_t capacity) {
        m_slots.assign(capacity, Slot{});
        m_mask = capacity - 1;
        m_used = 0;
    }

    // Indexes `position` under `name` unless an earlier member has that name.
    void insertFirst(const JSONNameList& members, std::string_view name, uint32_t position) {
        const uint32_t hash = hashOf(name);
        size_t at = hash & m_mask;
        for (; m_slots[at].position != kEmpty; at = (at + 1) & m_mask) {
            const Slot& slot = m_slots[at];
            if (slot.hash == hash && members[slot.position] == name) {
                m_duplicates = true;
                if (slot.position < position)
                    return;
                m_slots[at].position = position; // an erase brought a later one forward
                return;
            }
        }
        m_slots[at] = Slot{hash, position};
        ++m_used;
    }

    void rehash(size_t capacity) {
        std::vector<Slot> old;
        old.swap(m_slots);
        resize(capacity);
        for (const Slot& slot : old) {
            if (slot.position == kEmpty)
                continue;
            size_t at = slot.hash & m_mask;
            while (m_slots[at].position != kEmpty)
                at = (at + 1) & m_mask;
            m_slots[at] = slot;
            ++m_used;
        }
    }

    // Backward-shift deletion keeps every probe chain unbroken without tombstones.
    void removeSlot(size_t hole) {
        size_t next = (hole + 1) & m_mask;
        while (m_slots[next].position != kEmpty) {
            const size_t home = m_slots[next].hash & m_mask;
            // Move the slot back unless its home lies cyclically in (hole, next].
            const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
            if (!stays) {
                m_slots[hole] = m_slots[next];
                hole = next;
            }
            next = (next + 1) & m_mask;
        }
        m_slots[hole] = Slot{};
        --m_used;
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_used = 0;
    bool m_duplicates = false;
};

size_t JSONNameIndex::find(const JSONNameList& members, std::string_view name) const {
    if (members.size() < kMinMembers) {
        for (size_t i = 0; i < members.size(); ++i)
            if (members[i] == name)
                return i;
        return npos;
    }
    Table* table = m_table.load(std::memory_order_acquire);
    if (!table) {
        auto* made = new Table(members);
        if (m_table.compare_exchange_strong(table, made, std::memory_order_acq_rel))
            table = made;
        else
            delete made; // another thread's table came first; `table` holds it
    }
    return table->find(members, name);
}

void JSONNameIndex::appended(const JSONNameList& members) {
    if (Table* table = m_table.load(std::memory_order_relaxed))
        table->appended(members);
}

void JSONNameIndex::erased(const JSONNameList& members, size_t position, std::string_view name) {
    if (Table* table = m_table.load(std::memory_order_relaxed))
        table->erased(members, position, name);
}

size_t JSONNameIndex::longestProbe() const {
    const Table* table = m_table.load(std::memory_order_acquire);
    return table ? table->longestProbe() : 0;
}

void JSONNameIndex::drop() {
    delete m_table.exchange(nullptr, std::memory_order_acq_rel);
}
