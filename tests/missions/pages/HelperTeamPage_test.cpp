// The helper team page's slots and skill texts for teams of every size and
// both kinds of helper, and the result screen's helper row.
#include "cards/Carddetialinfo.h"
#include "common/cards/Cardsprite.h"
#include "missions/pages/FriendsHelpTeamView.h"
#include "missions/pages/HelperFriendsItemView.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/SoldierInfo.h"
#include "net/records/PlayerRecord.h"
#include "net/records/SocialDataItem.h"
#include "tests/missions/pages/MissionPagesFixture.h"

namespace {

using missionpages::MissionPagesTest;

// Shows the team page and the helper row in a running game world and reads back what is on screen.
// The database is edited first, then the world and the missions tab are opened, a helper is picked
// from the server's candidates, and showTeamPage puts team and helper on the task before creating
// the page. The checks look at the node tree, with slotsOf reading the card pictures and shows
// reading the labels, so they hold for what the player sees and not for the page's inner state.
class HelperTeamPageGLTest : public MissionPagesTest {
protected:
    void SetUp() override {
        MissionPagesTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so without this return the
        // SQL would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        // Makes 900002 a friend of every player in the table, so that candidate(true) has someone
        // to find.
        sql("INSERT INTO friends (player_id, friend_uid, since) SELECT id, '900002', 0 FROM players");
    }
    // The first candidate task/helpers gives that is a friend (or not).
    JSONNode candidate(bool friendOf) {
        JSONNode list = act("task/helpers").retData.find("lst");
        // Only the value 1 counts as a friend; any other result of isFriend puts the record among
        // the strangers.
        for (size_t i = 0; i < list.size(); ++i)
            if ((isFriend(list.at(i)) == 1) == friendOf)
                return list.at(i);
        // ADD_FAILURE marks the test as failed but does not stop it, so an empty record is still
        // returned for the caller to go on with.
        ADD_FAILURE() << "no candidate";
        return JSONNode::object();
    }
    // The first task of the first series with the team and that helper, on
    // its team page.
    FriendsHelpTeamView* showTeamPage(const JSONNode& helperRecord, bool withFighters = true) {
        // Both lists are read at index 0 without a check, so they must hold entries by now; the
        // tests open the missions tab before calling this.
        MissionInfo* task = static_cast<MissionInfo*>(
            MissionManager::sharedManager()
                ->getTasksOfSeries(static_cast<MissionInfo*>(
                    MissionManager::sharedManager()->getTaskSeries(0)->objectAtIndex(0)))
                ->objectAtIndex(0));
        if (withFighters) {
            task->createPlayerSoldiers();
            // This item is gone at the closing brace, before the page is created, so the task must
            // have taken what it needs inside setHelper.
            SocialDataItem helper(helperRecord);
            task->setHelper(&helper);
        }
        FriendsHelpTeamView* page = FriendsHelpTeamView::create(task, missionsGroup());
        page->push();
        pass(0.6);
        return page;
    }
    // For each slot the card_id it shows, or "" for the empty picture.
    static std::vector<std::string> slotsOf(FriendsHelpTeamView* page) {
        std::vector<std::string> slots;
        for (int slot = 0; slot < FriendsHelpTeamView::kSlots; ++slot) {
            auto* picture = dynamic_cast<Cardsprite*>(
                page->getTeamBlock()->getChildByTag(FriendsHelpTeamView::kSlotTag + slot));
            // Three outcomes are kept apart: no picture under the slot's tag gives "missing", a
            // picture without a card_id gives "", and otherwise the id is given. An empty slot
            // therefore still has to have its picture.
            CCString* id = picture ? cardAttribute(picture->getCardAttributes(), "card_id") : nullptr;
            slots.push_back(!picture ? "missing" : id ? id->str() : "");
        }
        return slots;
    }
    bool shows(CCNode* node, const std::string& text) const {
        std::vector<std::string> texts = textsOf(node);
        // Compares whole labels, not parts of them: the task name "炎之荒原·入口" does not satisfy a
        // search for the series name "炎之荒原".
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

TEST_F(HelperTeamPageGLTest, SlotsHoldTheTeamInOrderAndTheHelperLast) {
    const struct {
        std::vector<int> extraCards; // card kinds joining the team after the two starters
        bool friendHelper;
        std::vector<std::string> team; // slots 0 to 4
    } cases[] = {
        {{9, 21, 34}, true, {"5", "6", "9", "21", "34"}},
        {{9}, false, {"5", "6", "9", "", ""}},
    };
    for (const auto& c : cases) {
        // Removes the cards the previous case added and leaves the starters in slots 0 and 1.
        // Without it, cards 21 and 34 of the first case would still fill slots 3 and 4 in the
        // second.
        sql("DELETE FROM cards WHERE team_idx >= 2");
        int slot = 2;
        for (int card : c.extraCards)
            addCard(card, slot++);
        setLevel(7);
        openWorld();
        showMissionsTab();
        JSONNode helper = candidate(c.friendHelper);
        FriendsHelpTeamView* page = showTeamPage(helper);
        std::vector<std::string> slots = c.team;
        // The helper's card is taken from the chosen record, since the server decides who the
        // candidate is. It becomes the sixth entry, slot 5, even when slots 3 and 4 are empty.
        slots.push_back(getUserHeadImgNode(helper).find("card_id").asString());
        EXPECT_EQ(slotsOf(page), slots) << c.friendHelper;
        EXPECT_EQ(shows(page->getTeamBlock(), "陌生人不能发动其队长技能"), !c.friendHelper);
        EXPECT_TRUE(shows(page->getPanel(), "炎之荒原")) << "the series name";
        EXPECT_TRUE(shows(page->getPanel(), "炎之荒原·入口")) << "the task name";
        EXPECT_FALSE(page->isScrollEnabled());
    }
}

TEST_F(HelperTeamPageGLTest, ATaskWithoutFightersShowsEmptySlots) {
    showMissionsTab();
    // The empty record is not used: without fighters, neither the soldiers nor a helper are set on
    // the task.
    FriendsHelpTeamView* page = showTeamPage(JSONNode::object(), false);
    EXPECT_EQ(slotsOf(page), std::vector<std::string>(6, ""));
    // A task with no helper is treated like one with a stranger, so the note about the leader
    // skill shows.
    EXPECT_TRUE(shows(page->getTeamBlock(), "陌生人不能发动其队长技能"));
}

TEST_F(HelperTeamPageGLTest, TheHelperRowOutlivesItsRecord) {
    showMissionsTab();
    auto* helper = new SocialDataItem(candidate(true));
    HelperFriendsItemView* row = HelperFriendsItemView::create(helper, topPage());
    // Deleted before the row is on the scene, so the drawing, the labels and the tap below must
    // all work from what the row took over in create.
    delete helper;
    ASSERT_NE(row, nullptr);
    row->setPositionInPixels(40, 300);
    runningScene()->addChild(row, 10);
    pass(0.3);
    EXPECT_TRUE(shows(row, "深海之歌"));
    EXPECT_TRUE(shows(row, "游戏LV: 12"));
    // The leader card's detail, from the picture's own card.
    Cardsprite* picture = nullptr;
    // The cast is assigned on every pass, so picture is null again after a child of another type
    // and stays null if no child is a card; the ASSERT below catches that.
    for (CCObject* child : *row->getChildren())
        if ((picture = dynamic_cast<Cardsprite*>(child)))
            break;
    ASSERT_NE(picture, nullptr);
    tap(picture);
    pass(0.6);
    auto* detail = findNodeOfType<Carddetialinfo>(runningScene());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(cardAttribute(detail->getCard(), "card_id")->str(), "21");
    EXPECT_FALSE(detail->isOwnedCard()) << "the row's tap shows no experience bar for a helper's card";
}

TEST_F(HelperTeamPageGLTest, ARowWithoutALeaderCardIsDarkAndEmpty) {
    showMissionsTab();
    SocialDataItem helper(*JSONNode::parse(R"({"UID":"9","userInfo_Nick":"无名","userInfo_Lv":3})"));
    HelperFriendsItemView* row = HelperFriendsItemView::create(&helper, topPage());
    ASSERT_NE(row, nullptr);
    for (CCObject* child : *row->getChildren())
        EXPECT_EQ(dynamic_cast<Cardsprite*>(child), nullptr) << "no picture without a leader card";
    // Both labels are still written, with 0 as the value, rather than left out.
    EXPECT_TRUE(shows(row, "攻击: 0"));
    EXPECT_TRUE(shows(row, "回复: 0"));
}

} // namespace
