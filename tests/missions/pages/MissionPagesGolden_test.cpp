// How the mission pages look in the menu scene, drawn with the generated art:
// both series pages, both kinds of task list, the helper choice, the helper
// team page with a full team and a short one, and the result screen's helper
// row. QM_UPDATE_GOLDEN=1 writes the frames again (look at them).
#include "engine/nodes/CCScene.h"
#include "engine/sprites/CCSprite.h"
#include "missions/pages/FriendsHelpItemView.h"
#include "missions/pages/FriendsHelpSelectView.h"
#include "missions/pages/FriendsHelpTeamView.h"
#include "missions/pages/HelperCard.h"
#include "missions/pages/HelperFriendsItemView.h"
#include "missions/pages/Taskgroup.h"
#include "missions/pages/Tasklist.h"
#include "net/records/PlayerRecord.h"
#include "net/records/SocialDataItem.h"
#include "tests/missions/pages/MissionPagesFixture.h"

namespace {

using missionpages::MissionPagesTest;

class MissionPagesGoldenGLTest : public MissionPagesTest {
protected:
    void SetUp() override {
        MissionPagesTest::SetUp();
        if (HasFatalFailure())
            return;
        // The helper rows' points marks blink from the reply on: the frames
        // show them at one phase only when replies come at one time.
        setReplyLatency(0);
        // A complete and a started series (the next one is closed, so not
        // listed); a friend among the helpers.
        for (int codenum = 10001; codenum <= 10005; ++codenum)
            setTaskDone(codenum, 2);
        setTaskDone(20001, 2);
        setTaskDone(20002, 1);
        sql("INSERT INTO friends (player_id, friend_uid, since) SELECT id, '900002', 0 FROM players");
        openWorld();
    }
    void openRow(size_t indexFromTop) {
        std::vector<NavigatorItem*> rows = rowsOf(topPage());
        ASSERT_GT(rows.size(), indexFromTop);
        tap(rows[indexFromTop]);
        pass(1.0);
    }
};

TEST_F(MissionPagesGoldenGLTest, SeriesPages) {
    showMissionsTab();
    EXPECT_TRUE(expectFrame("missions/series_normal"));
    tap(topPageAs<Taskgroup>()->getTitleButton());
    pass(1.0);
    EXPECT_TRUE(expectFrame("missions/series_limited"));
}

TEST_F(MissionPagesGoldenGLTest, TaskLists) {
    showMissionsTab();
    openRow(1); // 炎之荒原, complete
    EXPECT_TRUE(expectFrame("missions/tasks_normal"));
    topPage()->goBack();
    pass(1.0);
    tap(topPageAs<Taskgroup>()->getTitleButton());
    pass(1.0);
    openRow(0);
    EXPECT_TRUE(expectFrame("missions/tasks_limited"));
}

TEST_F(MissionPagesGoldenGLTest, HelperChoiceAndTeams) {
    // A full team: three more cards beside the two starters.
    addCard(9, 2);
    addCard(21, 3);
    addCard(34, 4);
    setLevel(7);
    openWorld();
    showMissionsTab();
    openRow(0); // 潮汐海岸, started
    openRow(0);
    ASSERT_NE(topPageAs<FriendsHelpSelectView>(), nullptr);
    pass(1.0);
    EXPECT_TRUE(expectFrame("missions/helper_choice"));

    std::vector<NavigatorItem*> rows = rowsOf(topPage());
    ASSERT_GE(rows.size(), 2u);
    tap(rows[0]); // the friend
    pass(1.0);
    EXPECT_TRUE(expectFrame("missions/helper_overview"));
    tap(findLabel("选择"));
    pass(1.0);
    ASSERT_NE(topPageAs<FriendsHelpTeamView>(), nullptr);
    EXPECT_TRUE(expectFrame("missions/team_full_friend"));
}

TEST_F(MissionPagesGoldenGLTest, ShortTeamWithAStranger) {
    addCard(9, 2);
    openWorld();
    showMissionsTab();
    openRow(0); // 潮汐海岸
    openRow(0);
    pass(1.0); // the waiting indicator's last second
    std::vector<NavigatorItem*> rows = rowsOf(topPage());
    ASSERT_GE(rows.size(), 2u);
    tap(rows[1]); // a stranger
    pass(1.0);
    tap(findLabel("选择"));
    pass(1.0);
    ASSERT_NE(topPageAs<FriendsHelpTeamView>(), nullptr);
    EXPECT_TRUE(expectFrame("missions/team_three_stranger"));
}

TEST_F(MissionPagesGoldenGLTest, HelperRows) {
    // A friend, a stranger, a helper whose leader is of light (the yellow
    // row, under its yellow level) and a record without a leader card, on
    // the game's background; the session's clock set by its first reply.
    logInClient();
    CCScene* scene = CCScene::node();
    CCSprite* background = CCSprite::spriteWithFile("public_main_bg_big.jpg");
    ASSERT_NE(background, nullptr);
    background->setAnchorPoint(CCPoint(0, 0));
    scene->addChild(background);
    JSONNode list = act("task/helpers").retData.find("lst");
    ASSERT_GE(list.size(), 2u);
    JSONNode light;
    for (unsigned int i = 0; i < list.size() && !light.exists(); ++i)
        if (getHelperCardAttrNo(list.at(i)) == 4)
            light = list.at(i);
    ASSERT_TRUE(light.exists()) << "no helper of light today";
    JSONNode records[] = {list.at(0), list.at(1), light,
                          *JSONNode::parse(R"({"UID":"9","userInfo_Nick":"无名","userInfo_Lv":3})")};
    float y = 640;
    for (const JSONNode& record : records) {
        SocialDataItem helper(record);
        HelperFriendsItemView* row = HelperFriendsItemView::create(&helper, nullptr);
        ASSERT_NE(row, nullptr);
        row->setPositionInPixels(40, y);
        scene->addChild(row);
        y -= 200;
    }
    show(scene);
    pass(0.5);
    EXPECT_TRUE(expectFrame("missions/helper_rows"));
}

} // namespace
