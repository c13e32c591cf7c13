#pragma once
// The one way a screen or record reads a list from a reply (or from any file
// that came from outside). A reply may hold any number of entries; a reader
// takes at most `bound` of them, a bound named beside the screen or record
// that reads the list, and the cut is made before any work an entry costs:
// past the bound one warning line names the list with both numbers (never a
// line per dropped entry). Which end is kept is the reader's choice: the first
// entries in the reply's order, or the last ones where the end of the list is
// what matters.
//
// The screens' and records' libraries cannot count or walk a JSONNode list any
// other way (net/json/JSONNode.h: QM_REPLY_LISTS_BOUNDED).
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

#include "net/json/JSONNode.h"

class ReplyList {
public:
    // The end of an over-long list that is read.
    enum class Keep { First, Last };

    // No entries.
    ReplyList() = default;
    // The entries of `list` (an array, or an object's members) to read; none
    // for a value that is no list. `field` names the list in the warning line.
    ReplyList(const JSONNode& list, std::string_view field, size_t bound, Keep keep = Keep::First);

    // The entries read: at most the bound.
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    // The entries the reply holds, read or not: for a count shown or a check,
    // never to read entries by.
    size_t held() const { return m_held; }
    bool isCut() const { return m_count < m_held; }

    // Entry `i` of those read (0 the first read); a null handle past them.
    JSONNode operator[](size_t i) const;
    // Its member name when the list is an object, "" for an array's entry.
    std::string nameAt(size_t i) const;
    // Its place in the reply's list.
    size_t placeInReply(size_t i) const { return m_first + i; }
    // The entries read as a list of their own: the reply's list itself when
    // nothing is cut, else a new array sharing the entries read.
    JSONNode entries() const;

    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = JSONNode;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = JSONNode;

        Iterator(const ReplyList* list, size_t i) : m_list(list), m_i(i) {}
        JSONNode operator*() const { return (*m_list)[m_i]; }
        Iterator& operator++() {
            ++m_i;
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_i == other.m_i; }
        bool operator!=(const Iterator& other) const { return m_i != other.m_i; }

    private:
        const ReplyList* m_list;
        size_t m_i;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, m_count); }

private:
    JSONNode m_list;
    size_t m_first = 0;
    size_t m_count = 0;
    size_t m_held = 0;
};

// How many entries `list` holds (0 for a value that is no list): for a count
// shown or a check, never to walk a list by.
size_t heldReplyEntries(const JSONNode& list);

// The number of entries of `list` to show, its first ones: ReplyList's size.
size_t shownReplyEntries(const JSONNode& list, std::string_view field, size_t bound);

// The first entries to show as a list of their own: ReplyList's entries().
// A value that is no list comes back as it is.
JSONNode firstReplyEntries(const JSONNode& list, std::string_view field, size_t bound);
