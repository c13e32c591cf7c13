/*
 * Holds a window onto a reply's list: a start, a count and the full size, fixed when it is built.
 * Reads by index add the start, so callers count from 0 whichever end was kept.
 */
#include "net/json/ReplyList.h"

#include "engine/support/CCLog.h"

ReplyList::ReplyList(const JSONNode& list, std::string_view field, size_t bound, Keep keep) {
    if (!list.isArray() && !list.isObject())
        return;
    m_list = list;
    m_held = list.size();
    m_count = m_held;
    if (m_held <= bound)
        return;
    m_count = bound;
    // With 10 entries and a bound of 3, keeping the last sets m_first to 7, so index 0 reads entry
    // 7 and index 2 reads entry 9.
    if (keep == Keep::Last)
        m_first = m_held - bound;
    CCLOGWARN("\"%.*s\" holds %zu entries; the %s %zu are read", static_cast<int>(field.size()), field.data(),
              m_held, keep == Keep::Last ? "last" : "first", bound);
}

JSONNode ReplyList::operator[](size_t i) const {
    return i < m_count ? m_list.at(m_first + i) : JSONNode();
}

std::string ReplyList::nameAt(size_t i) const {
    return i < m_count ? m_list.nameAt(m_first + i) : std::string();
}

JSONNode ReplyList::entries() const {
    if (!isCut())
        return m_list;
    JSONNode read = JSONNode::array();
    for (size_t i = 0; i < m_count; ++i)
        read.push_back(m_list.at(m_first + i));
    return read;
}

size_t heldReplyEntries(const JSONNode& list) {
    return list.isArray() || list.isObject() ? list.size() : 0;
}

size_t shownReplyEntries(const JSONNode& list, std::string_view field, size_t bound) {
    return ReplyList(list, field, bound).size();
}

JSONNode firstReplyEntries(const JSONNode& list, std::string_view field, size_t bound) {
    // Checked here because a ReplyList built from a value that is no list keeps nothing of it, and
    // entries() would return an empty handle instead of the value.
    if (!list.isArray() && !list.isObject())
        return list;
    return ReplyList(list, field, bound).entries();
}
