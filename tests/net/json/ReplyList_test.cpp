// The one reader of a reply's lists: which entries it reads of a list within
// and past its bound, from either end, of an array or an object; what it
// counts; the list of its own it hands on; and the one warning line a cut
// list gets.
#include "net/json/ReplyList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/LogCapture.h"

namespace {

JSONNode parse(const char* text) {
    std::optional<JSONNode> node = JSONNode::parse(text);
    EXPECT_TRUE(node.has_value()) << text;
    return node.value_or(JSONNode());
}

std::vector<long long> numbers(const ReplyList& list) {
    std::vector<long long> out;
    for (JSONNode entry : list)
        out.push_back(entry.asInt());
    return out;
}

TEST(ReplyListTest, ReadsAtMostItsBoundFromTheEndItKeeps) {
    using Keep = ReplyList::Keep;
    const struct {
        const char* list;
        size_t bound;
        Keep keep;
        std::vector<long long> read;
        size_t held;
        size_t firstPlace; // in the reply, of the first entry read
    } cases[] = {
        {"[1,2,3]", 5, Keep::First, {1, 2, 3}, 3, 0},
        {"[1,2,3]", 3, Keep::First, {1, 2, 3}, 3, 0},
        {"[1,2,3,4,5]", 3, Keep::First, {1, 2, 3}, 5, 0},
        {"[1,2,3,4,5]", 3, Keep::Last, {3, 4, 5}, 5, 2},
        {"[1,2,3]", 3, Keep::Last, {1, 2, 3}, 3, 0},
        {"[1,2,3]", 0, Keep::First, {}, 3, 0},
        {"[1,2,3]", 0, Keep::Last, {}, 3, 3},
        {"[]", 4, Keep::First, {}, 0, 0},
        {R"({"a":1,"b":2,"c":3})", 2, Keep::First, {1, 2}, 3, 0},
        {R"({"a":1,"b":2,"c":3})", 2, Keep::Last, {2, 3}, 3, 1},
        // A value that is no list holds no entries.
        {"7", 4, Keep::First, {}, 0, 0},
        {R"("text")", 4, Keep::Last, {}, 0, 0},
        {"null", 4, Keep::First, {}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " bound " + std::to_string(c.bound));
        LogCapture log;
        const ReplyList list(parse(c.list), "the planted list", c.bound, c.keep);
        EXPECT_EQ(numbers(list), c.read);
        EXPECT_EQ(list.size(), c.read.size());
        EXPECT_EQ(list.held(), c.held);
        EXPECT_EQ(list.isCut(), c.read.size() < c.held);
        EXPECT_EQ(list.placeInReply(0), c.firstPlace);
        EXPECT_FALSE(list[list.size()].exists()) << "nothing past what is read";
        EXPECT_EQ(heldReplyEntries(parse(c.list)), c.held);
        // One line for a cut list, naming it with both numbers; none otherwise.
        EXPECT_EQ(log.count(CCLogLevel::Warning), list.isCut() ? 1u : 0u) << log.text();
        if (list.isCut()) {
            const std::string line = "\"the planted list\" holds " + std::to_string(c.held) +
                                     " entries; the " + (c.keep == Keep::Last ? "last " : "first ") +
                                     std::to_string(c.bound) + " are read";
            EXPECT_EQ(log.count(CCLogLevel::Warning, line), 1u) << log.text();
        }
    }
}

TEST(ReplyListTest, AnObjectsEntriesKeepTheirNames) {
    const ReplyList list(parse(R"({"a":1,"b":2,"c":3,"d":4})"), "named", 2, ReplyList::Keep::Last);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.nameAt(0), "c");
    EXPECT_EQ(list.nameAt(1), "d");
    EXPECT_EQ(list.nameAt(2), "");
    const ReplyList array(parse("[5,6]"), "unnamed", 2);
    EXPECT_EQ(array.nameAt(0), "");
}

TEST(ReplyListTest, ItsEntriesAreTheReplysOwnListOrANewOneSharingThem) {
    JSONNode reply = parse(R"([{"n":1},{"n":2},{"n":3}])");
    // Within the bound: the reply's list itself.
    EXPECT_TRUE(ReplyList(reply, "whole", 3).entries().sameNode(reply));
    // Past it: a new array of the entries read, the same records.
    const JSONNode last = ReplyList(reply, "cut", 2, ReplyList::Keep::Last).entries();
    ASSERT_FALSE(last.sameNode(reply));
    EXPECT_EQ(last.write(), R"([{"n":2},{"n":3}])");
    EXPECT_TRUE(last.at(0).sameNode(reply.at(1)));
    // The older helpers read the first entries alike.
    EXPECT_EQ(shownReplyEntries(reply, "cut", 2), 2u);
    EXPECT_EQ(firstReplyEntries(reply, "cut", 2).write(), R"([{"n":1},{"n":2}])");
    EXPECT_EQ(firstReplyEntries(parse("7"), "no list", 2).write(), "7");
}

} // namespace
