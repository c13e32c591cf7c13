#include "net/json/JSONBudget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "net/json/JSONNode.h"
#include "tests/support/ZeroList.h"

namespace {

// Each limit at its edge and one past it; the refusal names the limit and
// the byte where the parse stopped building, the first value, container or
// byte too many.
TEST(JSONBudgetTest, ADocumentAtTheEdgePassesAndOnePastItIsRefusedWhereItRunsOut) {
    const JSONBudget budget{10, 3, 64};
    struct Case {
        const char* name;
        std::string text;
        const char* error; // "" when it passes
    } cases[] = {
        {"ten values", zeroList(9), ""},
        {"eleven values", zeroList(10), "more than 10 values at byte 19"},
        {"names are no values", R"({"a":1,"b":[2,3],"c":{"d":4,"e":5},"f":6,"g":7})", ""},
        {"a member is one", R"({"a":1,"b":[2,3],"c":{"d":4,"e":5},"f":6,"g":7,"h":8})",
         "more than 10 values at byte 51"},
        {"three deep", "[[[1]]]", ""},
        {"four deep", "[[[[1]]]]", "nested deeper than 3 at byte 3"},
        {"an empty container is as deep", R"({"a":[{"b":[]}]})", "nested deeper than 3 at byte 11"},
        {"64 bytes", "\"" + std::string(62, 'x') + "\"", ""},
        {"65 bytes", "\"" + std::string(63, 'x') + "\"", "longer than 64 bytes at byte 64"},
        {"padding counts", "[1]" + std::string(62, '\0'), "longer than 64 bytes at byte 64"},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<JSONNode> parsed = JSONNode::parse(c.text, &error, budget);
        EXPECT_EQ(parsed.has_value(), *c.error == '\0') << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

// The game's two budgets at their edges: every value they allow is read.
TEST(JSONBudgetTest, TheRepliesAndRequestsBudgetsHoldTheirWholeCount) {
    for (const JSONBudget& budget : {kReplyJSONBudget, kRequestJSONBudget}) {
        const std::optional<JSONNode> edge = JSONNode::parse(zeroList(budget.values - 1), nullptr, budget);
        ASSERT_TRUE(edge.has_value()) << budget.values;
        EXPECT_EQ(edge->size(), budget.values - 1);
        EXPECT_FALSE(JSONNode::parse(zeroList(budget.values), nullptr, budget).has_value()) << budget.values;
    }
    EXPECT_FALSE(JSONNode::parse(zeroList(kReplyJSONBudget.values)).has_value())
        << "a reply's budget by default";
}

// A stop ends a parse within a few thousand values, whatever the budget.
TEST(JSONBudgetTest, AStopEndsTheParse) {
    std::atomic<bool> stop{true};
    std::string error;
    EXPECT_FALSE(JSONNode::parse(zeroList(10000), &error, kReplyJSONBudget, &stop).has_value());
    EXPECT_EQ(error, "stopped at byte 8189");
    stop = false;
    EXPECT_TRUE(JSONNode::parse(zeroList(10000), &error, kReplyJSONBudget, &stop).has_value());
}

} // namespace
