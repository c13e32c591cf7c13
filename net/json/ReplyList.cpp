#include "net/json/ReplyList.h"

#include <algorithm>

#include "engine/support/CCLog.h"

size_t shownReplyEntries(const JSONNode& list, std::string_view field, size_t bound) {
    if (!list.isArray() && !list.isObject())
        return 0;
    const size_t size = list.size();
    if (size <= bound)
        return size;
    CCLOGWARN("\"%.*s\" holds %zu entries; the first %zu are shown", static_cast<int>(field.size()),
              field.data(), size, bound);
    return bound;
}

JSONNode firstReplyEntries(const JSONNode& list, std::string_view field, size_t bound) {
    const size_t shown = shownReplyEntries(list, field, bound);
    if (shown == list.size())
        return list;
    JSONNode first = JSONNode::array();
    for (size_t i = 0; i < shown; ++i)
        first.push_back(list.at(i));
    return first;
}
