// The team editor against the local game server: a slot changed through the
// warehouse and sent on leaving (and still there after a relaunch), the
// leader slot that cannot be emptied, the reset, an over-COST pick refused,
// the tab lock of a team over the limit and its release, a refusal that
// brings back the server's team, and a team list naming cards the player
// does not have.
#include <gtest/gtest.h>

#include <mutex>

#include "cards/Cardqueueview.h"
#include "common/pages/NavigatorItem.h"
#include "common/UserDataNotifications.h"
#include "common/popups/HLModelView.h"
#include "engine/support/CCNotificationCenter.h"
#include "tests/cards/WarehouseFixture.h"

namespace {

using cardscreen::WarehouseScreenTest;

// Counts "kkNotificaitonNameUserDataChanged" while it lives.
class UserDataChangedCounter : public CCObject {
public:
    UserDataChangedCounter() {
        CCNotificationCenter::sharedNotificationCenter()->addObserver(
            this, callfuncO_selector(UserDataChangedCounter::onPosted), kUserDataChangedNotification,
            nullptr);
    }
    ~UserDataChangedCounter() override {
        CCNotificationCenter::sharedNotificationCenter()->removeObserver(this, kUserDataChangedNotification);
    }
    void onPosted(CCObject*) { ++posts; }
    int posts = 0;
};

class CardqueueviewGLTest : public WarehouseScreenTest {
protected:
    void SetUp() override {
        WarehouseScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        // Frames that follow a reply do not depend on how fast it came.
        setReplyLatency(0);
        service->setActObserver([this](const std::string& act, const JSONNode& params) {
            std::lock_guard<std::mutex> lock(sentLock);
            if (act == "user/setTeam")
                sent.push_back(params);
        });
    }
    void TearDown() override {
        service->setActObserver(nullptr);
        WarehouseScreenTest::TearDown();
    }

    // Kinds 5 (COST 2), 7 (4) and 3 (7) in slots 0 to 2, all fire, at level
    // 1 (COST limit 20); one spare kind 1 (COST 2) outside the team.
    void threeCardTeam() {
        makePlayer();
        sql("DELETE FROM cards");
        a = addCard(5, 1, 0);
        b = addCard(7, 1, 1);
        d = addCard(3, 1, 2);
        spare = oneCard(1);
        sql("UPDATE cards SET got_time = 0");
    }
    Cardqueueview* openEditor() {
        openCardMenu();
        return tapEditorRow();
    }
    Cardqueueview* tapEditorRow() {
        auto* editor = dynamic_cast<Cardqueueview*>(tapRow("战队管理"));
        EXPECT_NE(editor, nullptr);
        return editor;
    }
    Cardbrowse* tapSlot(Cardqueueview* editor, int slot) {
        tap(editor->getSlotSprites()->getObjectAtIndex(static_cast<unsigned int>(slot)));
        EXPECT_TRUE(settleMenus());
        return topPageAs<Cardbrowse>();
    }
    // The title bar's back button.
    void tapBack(NavigatorView* page) {
        const CCRect bar = screenRect(page->getTitleItem());
        tap(CCPoint(bar.origin.x + bar.size.width * 0.1f, bar.origin.y + bar.size.height / 2));
        EXPECT_TRUE(settleMenus());
    }
    // The card index shown in each slot ("-1" empty).
    static std::vector<std::string> slots(Cardqueueview* editor) {
        std::vector<std::string> out;
        for (Cardsprite* picture : *editor->getSlotSprites())
            out.push_back(picture->getCardIndex() ? picture->getCardIndex()->str() : "?");
        return out;
    }
    // The team as the server stores it (slot -> card_index).
    std::vector<std::string> storedTeam() {
        std::vector<std::string> out;
        for (int slot = 0; slot < 5; ++slot) {
            const long long index = count("SELECT IFNULL(MAX(card_index), -1) FROM cards WHERE team_idx = " +
                                          std::to_string(slot));
            out.push_back(std::to_string(index));
        }
        return out;
    }
    std::vector<std::vector<std::string>> sentTeams() {
        std::lock_guard<std::mutex> lock(sentLock);
        std::vector<std::vector<std::string>> out;
        for (const JSONNode& params : sent) {
            std::vector<std::string> members;
            const JSONNode list = params.find("members");
            for (size_t i = 0; i < list.size(); ++i)
                members.push_back(list.at(i).isString() ? list.at(i).asString() : "(not a text)");
            out.push_back(members);
        }
        return out;
    }
    void setTeam(const std::vector<std::string>& entries) {
        CCMutableArray<CCString*>* team = Cardmanager::sharedCardmanager()->getTeam();
        team->removeAllObjects();
        for (const std::string& entry : entries) {
            auto* s = new CCString(entry);
            team->addObject(s);
            s->release();
        }
    }
    unsigned int lockedTabs() { return Navigator::shared()->getDisabledTabs(); }

    enum WayToFit { kCancelCell, kReset, kPageLeaves };
    // A team over the limit: the editor opens by itself, warns, locks every
    // tab and keeps the player; then the team is made to fit, or the page
    // leaves the scene.
    void fitAnOverCostTeam(WayToFit way) {
        makePlayer();
        sql("DELETE FROM cards");
        const long long leader = addCard(23, 1, 0); // 18
        addCard(7, 1, 1);                           // + 4 of 20
        sql("UPDATE cards SET got_time = 0");
        takeLogin();
        auto* editor = dynamic_cast<Cardqueueview*>(showMenus(kNavigatorTabCards));
        ASSERT_NE(editor, nullptr) << "the cards tab opens on the editor";
        ASSERT_NE(openBox(), nullptr) << "the warning";
        EXPECT_EQ(lockedTabs(), 255u);
        EXPECT_TRUE(editor->isBlinking(Cardqueueview::kCostTotalTag));
        openBox()->onOk(nullptr);
        advance(1.25); // the total at its reddest
        if (way == kCancelCell) {
            EXPECT_TRUE(expectFrame("cards/team_over_cost"));
        }
        tapBack(editor);
        EXPECT_EQ(topPage(), editor) << "the back button only warns again";
        ASSERT_NE(openBox(), nullptr);
        openBox()->onOk(nullptr);
        advance(1);

        if (way == kPageLeaves) {
            editor->getGroup()->popToRoot();
            advance(0.5);
            EXPECT_EQ(lockedTabs(), 0u) << "the page left: the lock with it";
            return;
        }
        if (way == kCancelCell) {
            Cardbrowse* chooser = tapSlot(editor, 1);
            ASSERT_NE(chooser, nullptr);
            tap(findNodeOfType<Cardsprite>(
                static_cast<CCNode*>(chooser->getGridItem()->getChildren()->objectAtIndex(0))));
            ASSERT_TRUE(settleMenus());
        } else {
            editor->onResetTapped(nullptr);
            advance(0.5);
            ASSERT_NE(openBox(), nullptr);
            openBox()->onOk(nullptr);
            advance(1);
        }
        EXPECT_EQ(lockedTabs(), 0u) << "the team fits";
        EXPECT_TRUE(editor->isCostOk());
        EXPECT_FALSE(editor->isBlinking(Cardqueueview::kCostTotalTag));
        tapBack(editor);
        EXPECT_NE(topPage(), editor);
        EXPECT_EQ(storedTeam(), (std::vector<std::string>{text(leader), "-1", "-1", "-1", "-1"}));
    }

    long long a = -1, b = -1, d = -1, spare = -1;
    std::mutex sentLock;
    std::vector<JSONNode> sent;
};

// Five cards of 1,500,000,000 HP, ATK and RESTORE: every total is whole in its
// box, none below zero nor blinking as empty, and the sums the box cannot show
// read as the most it shows.
TEST_F(CardqueueviewGLTest, AHugeTeamsTotalsShowWhatTheirBoxesHold) {
    makePlayer();
    sql("DELETE FROM cards");
    int slot = 0;
    for (int kind : {5, 26, 51, 73, 98}) // one card of each element, COST 19 of 20
        addCard(kind, 1, slot++);
    sql("UPDATE cards SET got_time = 0");
    openCardMenu();
    setTeamValues(1500000000);
    Cardqueueview* editor = tapEditorRow();
    ASSERT_NE(editor, nullptr);
    const CardTeamStats totals = Cardmanager::sharedCardmanager()->getTeamStats();
    EXPECT_EQ(totals.at("hp"), 7500000000LL);
    EXPECT_EQ(totals.at("atk"), 7500000000LL);
    // Recovery, the five elements and HP: each past the six digits a team's
    // figures show on every screen.
    for (int tag = 1235; tag <= 1241; ++tag) {
        EXPECT_EQ(editor->lineText(tag), "999999") << tag;
        EXPECT_FALSE(editor->isBlinking(tag)) << tag;
    }
    EXPECT_EQ(editor->lineText(Cardqueueview::kCostTotalTag), "19/20");
}

TEST_F(CardqueueviewGLTest, AFullTeamShowsItsTotalsAndLeaderSkill) {
    makePlayer();
    sql("DELETE FROM cards");
    // One card of each element, COST 19 of 20; the light card at its top level.
    const long long leader = addCard(5, 3, 0);
    addCard(26, 1, 1);
    addCard(51, 1, 2);
    addCard(73, 5, 3);
    addCard(98, 1, 4);
    sql("UPDATE cards SET got_time = 0");
    Cardqueueview* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(slots(editor)[0], text(leader));
    const CardTeamStats totals = Cardmanager::sharedCardmanager()->getTeamStats();
    EXPECT_EQ(editor->lineText(Cardqueueview::kCostTotalTag), "19/20");
    EXPECT_EQ(editor->lineText(1241), std::to_string(totals.at("hp")));
    EXPECT_FALSE(editor->isBlinking(Cardqueueview::kCostTotalTag));
    for (int tag = 1235; tag <= 1241; ++tag)
        EXPECT_FALSE(editor->isBlinking(tag)) << tag << ": every element has its card";
    EXPECT_EQ(editor->lineText(Cardqueueview::kLeaderSkillNameTag).rfind("LEADSKILL:", 0), 0u);
    EXPECT_NE(editor->lineText(Cardqueueview::kLeaderSkillNameTag), "LEADSKILL:无")
        << "kind 5 leads with a skill";
    EXPECT_TRUE(editor->isCostOk());
    EXPECT_EQ(lockedTabs(), 0u);
    for (int slot = 0; slot < 5; ++slot) {
        // Each COST digit stands on its caption's line.
        CCNode* caption = editor->getSlotLayer()->getChildByTag(Cardqueueview::costLabelTag(slot));
        CCNode* value = editor->getSlotLayer()->getChildByTag(Cardqueueview::costValueTag(slot));
        ASSERT_TRUE(caption && value);
        EXPECT_FLOAT_EQ(CCRect::CCRectGetMaxY(screenRect(value)), CCRect::CCRectGetMaxY(screenRect(caption)))
            << "slot " << slot;
    }
    EXPECT_TRUE(expectFrame("cards/team_full"));
}

// Slot 3 filled in the warehouse, sent on leaving as five texts, stored on
// the server and back after a relaunch; the slot 0 chooser has no cancel cell.
TEST_F(CardqueueviewGLTest, AChangedSlotIsSentOnLeavingAndKeptOverARelaunch) {
    threeCardTeam();
    Cardqueueview* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(slots(editor), (std::vector<std::string>{text(a), text(b), text(d), "-1", "-1"}));
    EXPECT_EQ(editor->lineText(Cardqueueview::kCostTotalTag), "13/20");
    EXPECT_TRUE(editor->isBlinking(1237)) << "no water card: its attack blinks";
    EXPECT_EQ(editor->lineText(Cardqueueview::costValueTag(3)), "") << "an empty slot has no COST";
    EXPECT_TRUE(expectFrame("cards/team_empty_slots"));

    UserDataChangedCounter changes;
    Cardbrowse* leaderChooser = tapSlot(editor, 0);
    ASSERT_NE(leaderChooser, nullptr);
    EXPECT_NE(leaderChooser->cellOrder().front(), "-1") << "the leader slot cannot be emptied";
    leaderChooser->goBack();
    ASSERT_TRUE(settleMenus());
    EXPECT_FALSE(editor->isTeamChanged()) << "back without a pick";
    EXPECT_EQ(changes.posts, 0);

    Cardbrowse* chooser = tapSlot(editor, 3);
    ASSERT_NE(chooser, nullptr);
    tapCard(chooser, spare);
    confirmOverview();
    ASSERT_EQ(topPage(), editor);
    EXPECT_TRUE(editor->isTeamChanged());
    EXPECT_EQ(changes.posts, 1) << "the home page hears of the new team";
    EXPECT_EQ(slots(editor)[3], text(spare));
    EXPECT_EQ(editor->lineText(Cardqueueview::costValueTag(3)), "2");
    EXPECT_EQ(editor->lineText(Cardqueueview::kCostTotalTag), "15/20");
    EXPECT_TRUE(sentTeams().empty()) << "nothing goes before the page is left";

    tapBack(editor);
    const std::vector<std::string> wanted{text(a), text(b), text(d), text(spare), "-1"};
    EXPECT_EQ(sentTeams(), (std::vector<std::vector<std::string>>{wanted}));
    EXPECT_NE(topPage(), editor) << "accepted: the page goes";
    EXPECT_EQ(storedTeam(), wanted);

    relaunch();
    Cardqueueview* again = openEditor();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(slots(again), wanted);
}

// The reset empties all but the leader and is sent only on leaving; a pick
// over the limit is refused in the warehouse and changes nothing.
TEST_F(CardqueueviewGLTest, ResetKeepsTheLeaderAndAnOverCostPickChangesNothing) {
    threeCardTeam();
    const long long heavy = oneCard(23); // COST 18
    Cardqueueview* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    Cardbrowse* chooser = tapSlot(editor, 4);
    ASSERT_NE(chooser, nullptr);
    tapCard(chooser, heavy);
    ASSERT_NE(openBox(), nullptr);
    const std::vector<std::string> texts = boxTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "选择失败！"), texts.end())
        << testing::PrintToString(texts);
    openBox()->onOk(nullptr);
    advance(1);
    chooser->goBack();
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(team(), (std::vector<std::string>{text(a), text(b), text(d), "-1", "-1"}));
    EXPECT_FALSE(editor->isTeamChanged());

    ASSERT_NE(editor->getResetItem(), nullptr);
    editor->onResetTapped(nullptr);
    advance(0.5);
    ASSERT_NE(openBox(), nullptr);
    openBox()->onOk(nullptr);
    advance(1);
    EXPECT_EQ(slots(editor), (std::vector<std::string>{text(a), "-1", "-1", "-1", "-1"}));
    EXPECT_EQ(editor->lineText(Cardqueueview::kCostTotalTag), "2/20");
    EXPECT_TRUE(sentTeams().empty());
    tapBack(editor);
    EXPECT_EQ(storedTeam(), (std::vector<std::string>{text(a), "-1", "-1", "-1", "-1"}));
}

// The tab lock of a team over the limit goes as soon as the team fits, by
// the chooser's cancel cell or by the reset, and whenever the page leaves.
TEST_F(CardqueueviewGLTest, AnOverCostTeamLocksTheTabsUntilTheCancelCellMakesItFit) {
    fitAnOverCostTeam(kCancelCell);
}

TEST_F(CardqueueviewGLTest, AnOverCostTeamLocksTheTabsUntilTheResetMakesItFit) {
    fitAnOverCostTeam(kReset);
}

TEST_F(CardqueueviewGLTest, AnOverCostTeamsLockGoesWithThePage) {
    fitAnOverCostTeam(kPageLeaves);
}

// Leaving by another tab sends the changed team too; the page, gone from the
// scene, keeps itself until the reply.
TEST_F(CardqueueviewGLTest, LeavingByAnotherTabSendsTheTeamAsWell) {
    threeCardTeam();
    Cardqueueview* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    Cardbrowse* chooser = tapSlot(editor, 4);
    ASSERT_NE(chooser, nullptr);
    tapCard(chooser, spare);
    confirmOverview();
    ASSERT_EQ(topPage(), editor);
    ASSERT_TRUE(Navigator::shared()->switchTo(kNavigatorTabHome));
    ASSERT_TRUE(settleMenus());
    const std::vector<std::string> wanted{text(a), text(b), text(d), "-1", text(spare)};
    EXPECT_EQ(sentTeams(), (std::vector<std::vector<std::string>>{wanted}));
    EXPECT_EQ(storedTeam(), wanted);
    EXPECT_EQ(Navigator::shared()->currentTabIndex(), kNavigatorTabHome);
}

// The server refuses (the card picked has gone meanwhile): the "Fail" box
// with the status's text, and the local team is the server's again, not sent
// a second time.
TEST_F(CardqueueviewGLTest, ARefusalBringsBackTheServersTeam) {
    threeCardTeam();
    Cardqueueview* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    Cardbrowse* chooser = tapSlot(editor, 3);
    ASSERT_NE(chooser, nullptr);
    tapCard(chooser, spare);
    confirmOverview();
    sql("DELETE FROM cards WHERE card_index = " + text(spare));
    tapBack(editor);
    EXPECT_EQ(topPage(), editor) << "refused: the page stays";
    const std::vector<std::string> server{text(a), text(b), text(d), "-1", "-1"};
    EXPECT_EQ(team(), server);
    EXPECT_EQ(slots(editor), server);
    EXPECT_EQ(editor->lineText(Cardqueueview::kCostTotalTag), "13/20");
    EXPECT_FALSE(editor->isTeamChanged());
    EXPECT_EQ(lockedTabs(), 0u);
    const std::vector<std::string> alert = queuedAlertTexts();
    EXPECT_NE(std::find(alert.begin(), alert.end(), "Fail"), alert.end()) << testing::PrintToString(alert);
    EXPECT_NE(std::find(alert.begin(), alert.end(), "member中含有userCard不存在的卡"), alert.end())
        << testing::PrintToString(alert);
    EXPECT_TRUE(expectFrame("cards/team_refusal"));
    ASSERT_NE(queuedAlert(), nullptr);
    static_cast<CCMenuItem*>(queuedAlert()->getItems()->objectAtIndex(0))->activate();
    advance(0.5);
    tapBack(editor);
    EXPECT_EQ(sentTeams().size(), 1u) << "the refused team is not sent again";
    EXPECT_NE(topPage(), editor);
}

// A team list naming a card the player does not have (here as the leader), a
// card twice, and four entries: empty slots on screen, and never sent as it
// was.
TEST_F(CardqueueviewGLTest, ATeamNamingCardsNotOwnedShowsEmptySlots) {
    threeCardTeam();
    openCardMenu();
    setTeam({"999999", text(b), text(b), text(d)});
    Cardqueueview* editor = tapEditorRow();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(slots(editor), (std::vector<std::string>{"-1", text(b), "-1", text(d), "-1"}));
    EXPECT_EQ(editor->lineText(Cardqueueview::kLeaderSkillNameTag), "LEADSKILL:无");
    EXPECT_EQ(editor->lineText(Cardqueueview::kLeaderSkillTextTag), "");
    EXPECT_EQ(editor->lineText(Cardqueueview::kCostTotalTag), "11/20");

    Cardbrowse* chooser = tapSlot(editor, 0);
    ASSERT_NE(chooser, nullptr);
    tapCard(chooser, a);
    confirmOverview();
    tapBack(editor);
    const std::vector<std::string> wanted{text(a), text(b), "-1", text(d), "-1"};
    EXPECT_EQ(sentTeams(), (std::vector<std::vector<std::string>>{wanted}));
    EXPECT_EQ(storedTeam(), wanted);
}

} // namespace
