// task/portend as the result screen reads it: the first completion of a whole
// series gives its Gems once ("otherReward"."series"), a later clear gives
// none, and the reply's record and task list already hold the outcome.
#include "tests/game-server/GameServerTestSupport.h"

namespace {

using gametest::shippedContent;
using gametest::WorldTest;

class TaskResultReplyTest : public WorldTest {};

TEST_F(TaskResultReplyTest, TheSeriesGemsComeWithTheFirstCompletionOnly) {
    createPlayer();
    // Past the tutorial, whose task list holds the tutorial series alone.
    ASSERT_EQ(act("user/setMissionIdx", R"({"id":99})").retCode, 0);
    const SeriesSpec* series = nullptr;
    ASSERT_NE(shippedContent().task(10001, &series), nullptr);
    ActReply last;
    for (const TaskSpec& task : series->tasks) {
        GameStatement(*db, "UPDATE players SET power = 99").run();
        open();
        last = win(task.codenum);
        ASSERT_EQ(last.retData.find("status").asInt(), 0) << task.codenum;
        const bool completes = &task == &series->tasks.back();
        EXPECT_EQ(last.retData.find("return").find("otherReward").has("series"), completes) << task.codenum;
    }
    const JSONNode result = last.retData.find("return");
    const JSONNode other = result.find("otherReward");
    EXPECT_EQ(other.find("series").asInt(), series->firstClearGems);
    EXPECT_EQ(other.find("helppt").asInt(), 0);
    EXPECT_TRUE(result.find("helper").isObject() && result.find("helper").empty()) << "no helper taken";
    // The record in the reply holds the Gems already; the list shows the series done.
    EXPECT_EQ(last.retData.find("userData").find("userInfo_Gems").asInt(),
              user().find("userInfo_Gems").asInt());
    const JSONNode normal = result.find("tasks").at(0);
    bool found = false;
    for (size_t i = 0; i < normal.size(); ++i) {
        const JSONNode tsks = normal.at(i).find("tsks");
        if (tsks.at(0).find("codenum").asInt() == series->codenum) {
            found = true;
            EXPECT_EQ(tsks.at(0).find("done").asInt(), 2);
        }
    }
    EXPECT_TRUE(found);

    GameStatement(*db, "UPDATE players SET power = 99").run();
    open();
    const ActReply again = win(series->tasks.back().codenum);
    ASSERT_EQ(again.retData.find("status").asInt(), 0);
    EXPECT_FALSE(again.retData.find("return").find("otherReward").has("series"));
}

// What a result reports is all a clear gives: the player's coins grow by the
// result's "getCoins" and the Gems by the series' first completion, on the
// first clear of a task as on a later one.
TEST_F(TaskResultReplyTest, ACoinOrGemNotInTheResultIsNeverAdded) {
    createPlayer();
    ASSERT_EQ(act("user/setMissionIdx", R"({"id":99})").retCode, 0);
    for (int codenum : {10001, 10001, 10002}) {
        SCOPED_TRACE(codenum);
        GameStatement(*db, "UPDATE players SET power = 99").run();
        open();
        const JSONNode before = user();
        const ActReply reply = win(codenum);
        ASSERT_EQ(reply.retData.find("status").asInt(), 0);
        const JSONNode result = reply.retData.find("return");
        const JSONNode after = reply.retData.find("userData");
        EXPECT_EQ(after.find("userInfo_Coins").asInt() - before.find("userInfo_Coins").asInt(),
                  result.find("getCoins").asInt());
        EXPECT_EQ(after.find("userInfo_Gems").asInt() - before.find("userInfo_Gems").asInt(),
                  result.find("otherReward").find("series").asInt());
    }
}

} // namespace
