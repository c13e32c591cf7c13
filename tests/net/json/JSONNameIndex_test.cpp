#include "net/json/JSONNameIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/CollidingNames.h"

namespace {

// 4,096 names that std::hash puts within 8 slots of one another in a table of
// 8,192, the index's size for them: placed by such a hash, each name added
// walks past all those before it.
const std::vector<std::string>& chosenNames() {
    static const std::vector<std::string> names = collidingNames(4096, 5, 13, 8);
    return names;
}

// An object's entries as the container keeps them: name and value in turn.
struct Members {
    void add(const std::string& name) {
        slots.push_back(JSONNode(name));
        slots.push_back(JSONNode(static_cast<int>(count())));
    }
    size_t count() const { return slots.size() / 2; }
    JSONNameList list() const { return JSONNameList(slots.data(), count()); }
    std::vector<JSONNode> slots;
};

// Built at once by the first lookup, and grown member by member after it:
// every name is found at its first member, and no lookup walks more than a
// few slots.
TEST(JSONNameIndexTest, NamesChosenToCollideAreFoundInAFewSlots) {
    const std::vector<std::string>& names = chosenNames();
    struct Case {
        const char* what;
        size_t builtAt; // members when the first lookup builds the table
    } cases[] = {{"built whole", names.size()}, {"grown member by member", JSONNameIndex::kMinMembers}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Members members;
        JSONNameIndex index;
        for (size_t i = 0; i < c.builtAt; ++i)
            members.add(names[i]);
        EXPECT_EQ(index.find(members.list(), names[0]), 0u);
        for (size_t i = c.builtAt; i < names.size(); ++i) {
            members.add(names[i]);
            index.appended(members.list());
        }
        // Every eighth name again: the first member of a name is the one found.
        for (size_t i = 0; i < names.size(); i += 8) {
            members.add(names[i]);
            index.appended(members.list());
        }
        size_t misplaced = 0;
        for (size_t i = 0; i < names.size(); ++i)
            misplaced += index.find(members.list(), names[i]) != i;
        EXPECT_EQ(misplaced, 0u);
        for (const std::string& absent : spreadNames(64, 6))
            EXPECT_EQ(index.find(members.list(), absent), JSONNameIndex::npos) << absent;
        // At random, the longest run in a half-full table is a few dozen slots
        // at most; placed by std::hash these names make one run of them all.
        EXPECT_LT(index.longestProbe(), names.size() / 16);
    }
}

// The game's side of it: a reply whose top level holds those names (as a
// login reply padded by a hostile server) reads, and every member is found.
TEST(JSONNameIndexTest, AReplyOfNamesChosenToCollideIsReadWhole) {
    const std::vector<std::string>& names = chosenNames();
    std::string text = R"({"retCode":0,"serverTime":0,"reqAct":"user/login")";
    for (size_t i = 0; i < names.size(); ++i)
        text += ",\"" + names[i] + "\":" + std::to_string(i);
    text += R"(,"retData":{"status":0}})";
    const std::optional<JSONNode> reply = JSONNode::parse(text);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->find("retData").find("status").asInt(), 0);
    EXPECT_TRUE(reply->has("retCode"));
    size_t wrong = 0;
    for (size_t i = 0; i < names.size(); ++i)
        wrong += reply->find(names[i]).asInt() != static_cast<long long>(i);
    EXPECT_EQ(wrong, 0u);
}

} // namespace
