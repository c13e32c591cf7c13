// The road into a mission, with injected taps on the manual clock against the
// game server: series, task, helper choice, helper team, start, task/begin and
// the battle; and the ways it stops short.
#include <cctype>
#include <cstdlib>
#include <functional>
#include <mutex>

#include "battle/Dragon.h"
#include "common/PaidAct.h"
#include "common/header/Userinfo.h"
#include "common/popups/CCPopBox.h"
#include "common/popups/HLProgressHUD.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "engine/support/CCFileSystem.h"
#include "engine/support/CCUserSettings.h"
#include "game/battle/SavedBattle.h"
#include "missions/pages/FriendsHelpItemView.h"
#include "missions/pages/FriendsHelpSelectView.h"
#include "missions/pages/FriendsHelpTeamView.h"
#include "game/missions/PlayerMaster.h"
#include "game/missions/RoundInfo.h"
#include "game/missions/SoldierCardAttributes.h"
#include "game/missions/SoldierInfo.h"
#include "missions/pages/Taskgroup.h"
#include "missions/pages/Tasklist.h"
#include "net/records/PlayerRecord.h"
#include "net/records/SocialDataItem.h"
#include "net/resources/LocalizedStrings.h"
#include "screens/BuyOtherScene.h"
#include "tests/missions/pages/MissionPagesFixture.h"
#include "tests/support/LostReplies.h"

namespace {

using missionpages::kNow;
using missionpages::MissionPagesTest;

constexpr const char* kFriendUid = "900002";

class MissionRoadGLTest : public MissionPagesTest {
protected:
    void SetUp() override {
        MissionPagesTest::SetUp();
        if (HasFatalFailure())
            return;
        // A friend among the candidates (friends come first).
        sql("INSERT INTO friends (player_id, friend_uid, since) SELECT id, '900002', 0 FROM players");
    }
    void TearDown() override {
        if (service)
            service->setActObserver(nullptr);
        MissionPagesTest::TearDown();
    }
    // The helper choice, the task list it came through kept.
    FriendsHelpSelectView* openHelperChoice() { return MissionPagesTest::openHelperChoice(&m_tasks); }
    static FriendsHelpItemView* rowOf(NavigatorView* page, bool friendRow) {
        for (NavigatorItem* row : rowsOf(page))
            if (auto* candidate = dynamic_cast<FriendsHelpItemView*>(row))
                if ((isFriend(candidate->getHelper()->record) == 1) == friendRow)
                    return candidate;
        return nullptr;
    }
    // A tap on the row, then "选择" in its card summary.
    FriendsHelpTeamView* choose(FriendsHelpItemView* row) {
        tap(row);
        pass(0.6);
        CCNode* select = findLabel("选择");
        if (!select)
            return nullptr;
        tap(select);
        pass(0.6);
        return topPageAs<FriendsHelpTeamView>();
    }
    CCNode* startButton(FriendsHelpTeamView* team) {
        CCArray* children = team->getPanel()->getChildren();
        for (CCObject* child : *children)
            if (auto* menu = dynamic_cast<CCMenu*>(child))
                return static_cast<CCNode*>(menu->getChildren()->objectAtIndex(0));
        return nullptr;
    }
    int clientPower() { return getUserPower(TelCom::shared()->getUserInfo()); }
    // The list's last task, the friend chosen as the helper and START: its
    // battle begins.
    void beginLastTaskWithTheFriend(Tasklist* tasks, int codenum) {
        tap(rowsOf(tasks).back());
        pass();
        auto* choice = topPageAs<FriendsHelpSelectView>();
        ASSERT_NE(choice, nullptr);
        FriendsHelpTeamView* team = choose(rowOf(choice, true));
        ASSERT_NE(team, nullptr);
        tap(startButton(team));
        pass(2.5);
        ASSERT_EQ(m_battleMissions.size(), 1u);
        EXPECT_EQ(m_battleMissions[0]->getCodenum(), codenum);
    }

    // The ids of the begins the world was sent.
    void recordBeginIds() {
        service->setActObserver([this](const std::string& act, const JSONNode& params) {
            std::lock_guard<std::mutex> lock(m_idsLock);
            if (act == "task/begin")
                m_beginIds.push_back(params.find(PaidAct::kIdMember).asString());
        });
    }
    std::vector<std::string> beginIds() {
        std::lock_guard<std::mutex> lock(m_idsLock);
        return m_beginIds;
    }
    // The params of the begins the fixture server took instead of the world.
    JSONNode heldBegin() {
        JSONNode held;
        for (const FixtureRecord& record : server().records())
            if (record.act == "task/begin")
                held = record.envelope.find("params").duplicate();
        return held;
    }
    // A proxy takes the next begin and closes the connection: the world never sees it.
    void holdTheNextBegin() {
        server().misbehave("task/begin", FixtureMisbehaviour::DropConnection);
        GameConfig::shared().setOverride(GameConfig::kGameServerHost, server().host());
    }
    void reachTheWorld() { GameConfig::shared().setOverride(GameConfig::kGameServerHost, http->host()); }

    Tasklist* m_tasks = nullptr;

private:
    std::mutex m_idsLock;
    std::vector<std::string> m_beginIds;
};

TEST_F(MissionRoadGLTest, FromTheSeriesToTheBattleWithTheLastHelperChosen) {
    FriendsHelpSelectView* choice = openHelperChoice();
    ASSERT_NE(choice, nullptr);
    MissionInfo* mission = choice->getMissionInfo();
    ASSERT_EQ(mission->getCodenum(), 10001);

    // One row per candidate, in the server's order.
    JSONNode candidates = act("task/helpers").retData.find("lst");
    std::vector<NavigatorItem*> rows = rowsOf(choice);
    ASSERT_EQ(rows.size(), candidates.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(getUserUID(static_cast<FriendsHelpItemView*>(rows[i])->getHelper()->record),
                  getUserUID(candidates.at(i)))
            << i;

    // A stranger first; back; then the friend.
    FriendsHelpItemView* stranger = rowOf(choice, false);
    ASSERT_NE(stranger, nullptr);
    FriendsHelpTeamView* team = choose(stranger);
    ASSERT_NE(team, nullptr);
    team->goBack();
    pass(0.6);
    ASSERT_EQ(topPage(), choice);
    // The friend, with a double tap on "选择": one team page.
    tap(rowOf(choice, true));
    pass(0.6);
    ASSERT_NE(findLabel("选择"), nullptr);
    CCNode* select = findLabel("选择");
    tap(select);
    tap(select);
    pass(0.6);
    team = topPageAs<FriendsHelpTeamView>();
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(missionsGroup()->viewCount(), 4) << "series, tasks, helpers, team";

    const int teamCount = 2; // the starting element's two cards
    CCArray* fighters = mission->getPlayerSoldiers();
    ASSERT_EQ(fighters->count(), static_cast<unsigned>(teamCount + 1)) << "only the last helper is kept";
    for (int slot = 0; slot < teamCount; ++slot) {
        auto* fighter = static_cast<SoldierInfo*>(fighters->objectAtIndex(slot));
        EXPECT_EQ(fighter->getBelongTyped(), SoldierInfo::kOwnCard);
        EXPECT_EQ(fighter->getIndex(), slot);
    }
    auto* helper = static_cast<SoldierInfo*>(fighters->lastObject());
    EXPECT_EQ(helper->getBelongTyped(), SoldierInfo::kFriendHelper);
    EXPECT_EQ(helper->getIndex(), teamCount);
    EXPECT_EQ(mission->helperUid, kFriendUid);

    // Start, pressed twice: one task/begin.
    const int power = clientPower();
    const std::string headerBefore = Userinfo::sharedUserinfo()->getPowerLabel()->getString();
    std::string headerAtBattle;
    gameLayerHooks().battleScene = [&](MissionInfo* begun) -> CCScene* {
        begun->retain();
        m_battleMissions.push_back(begun);
        headerAtBattle = Userinfo::sharedUserinfo()->getPowerLabel()->getString();
        return CCScene::node();
    };
    CCNode* start = startButton(team);
    ASSERT_NE(start, nullptr);
    tap(start);
    team->onStart(nullptr);
    pass(2.5);

    ASSERT_EQ(m_battleMissions.size(), 1u);
    MissionInfo* begun = m_battleMissions[0];
    EXPECT_EQ(begun, mission);
    ASSERT_NE(begun->getRounds(), nullptr);
    EXPECT_EQ(begun->getRounds()->count(), 3u);

    // The player's side counts the helper's hit points, not its recovery.
    PlayerMaster* side = begun->getPlayerMaster();
    ASSERT_NE(side, nullptr);
    int hp = 0, recover = 0;
    for (CCObject* object : *fighters) {
        auto* fighter = static_cast<SoldierInfo*>(object);
        hp += getCardAttribute(fighter, "HP")->toInt();
        if (fighter->getBelongTyped() == SoldierInfo::kOwnCard)
            recover += getCardAttribute(fighter, "RESTORE")->toInt();
    }
    EXPECT_EQ(side->getHP(), hp);
    EXPECT_EQ(side->getTotalHP(), hp);
    EXPECT_EQ(side->getRecover(), recover);

    // Stamina: the record, the header, and the server agree.
    const int cost = 3;
    EXPECT_EQ(clientPower(), power - cost);
    EXPECT_EQ(TelCom::shared()->getUserInfo().find("userInfo_powerTimer").asInt(), kNow);
    EXPECT_NE(headerAtBattle, headerBefore);
    EXPECT_EQ(getUserPower(serverUser()), power - cost);
    GameStatement run(*db, "SELECT codenum, type, helper_uid FROM runs");
    ASSERT_TRUE(run.step());
    EXPECT_EQ(run.integer(0), 10001);
    EXPECT_EQ(run.integer(1), 0);
    EXPECT_EQ(run.text(2), kFriendUid);
}

// The server charges for the battle at task/begin. The game ended the moment
// the battle scene is made, before the battle's first turn (the settings file
// as it then stood is all the next start has): the next start comes back into
// that battle at its start, its rounds, team and helper whole.
TEST_F(MissionRoadGLTest, ABegunTaskIsOnDiskBeforeItsBattleAndTheNextStartResumesIt) {
    FriendsHelpSelectView* choice = openHelperChoice();
    ASSERT_NE(choice, nullptr);
    MissionInfo* mission = choice->getMissionInfo();
    FriendsHelpTeamView* team = choose(rowOf(choice, true));
    ASSERT_NE(team, nullptr);
    const std::string settingsFile = CCFileSystem::getWritablePath() + "UserDefault.xml";
    const std::string atBattle = settingsFile + ".at-battle";
    gameLayerHooks().battleScene = [&](MissionInfo* begun) -> CCScene* {
        begun->retain();
        m_battleMissions.push_back(begun);
        std::filesystem::copy_file(settingsFile, atBattle, std::filesystem::copy_options::overwrite_existing);
        return CCScene::node();
    };
    team->onStart(nullptr);
    pass(2.5);
    ASSERT_EQ(m_battleMissions.size(), 1u);
    ASSERT_TRUE(std::filesystem::exists(atBattle));
    const int power = getUserPower(serverUser());

    // The next start, on the file as it stood: the battle, at its first round.
    MissionManager::sharedManager()->setCurrentMission(nullptr);
    CCUserSettings::purgeSharedUserSettings();
    CCUserSettings::waitForWrites();
    std::filesystem::copy_file(atBattle, settingsFile, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(settingsFile + ".bak");
    CCUserSettings::purgeSharedUserSettings();
    EXPECT_EQ(SavedBattle::getSavedState(), SavedBattle::kStateFighting);
    MissionInfo* resumed = nullptr;
    gameLayerHooks().battleScene = [&](MissionInfo* again) -> CCScene* {
        again->retain();
        m_battleMissions.push_back(again);
        resumed = again;
        return CCScene::node();
    };
    ASSERT_NE(GameScene::startScene(), nullptr);
    ASSERT_NE(resumed, nullptr) << "the start did not come back into the battle";
    EXPECT_EQ(resumed->getCodenum(), mission->getCodenum());
    EXPECT_EQ(resumed->roundIndex, 0);
    ASSERT_NE(resumed->getRounds(), nullptr);
    EXPECT_EQ(resumed->getRounds()->count(), 3u);
    ASSERT_NE(resumed->getPlayerSoldiers(), nullptr);
    EXPECT_EQ(resumed->getPlayerSoldiers()->count(), mission->getPlayerSoldiers()->count());
    EXPECT_NE(resumed->getPlayerMaster(), nullptr);
    EXPECT_EQ(static_cast<SoldierInfo*>(resumed->getPlayerSoldiers()->lastObject())->getBelongTyped(),
              SoldierInfo::kFriendHelper);
    // Nothing more is charged for it.
    EXPECT_EQ(getUserPower(serverUser()), power);
}

// An old series still to play among 300 finished ones keeps its row, at the
// foot of the series page, and is played: its task begins with the server.
TEST_F(MissionRoadGLTest, AnOldSeriesInPlayAmongManyFinishedIsListedAndPlayed) {
    showMissionsTab();
    JSONNode list = MissionManager::sharedManager()->getTaskList().duplicate();
    JSONNode group = list.at(0);
    const JSONNode plains = group.at(group.size() - 1);
    ASSERT_EQ(plains.find("tsks").at(0).find("codenum").asInt(), 10000) << "炎之荒原, the one open";
    for (int n = 0; n < 299; ++n) {
        JSONNode copy = plains.duplicate();
        JSONNode tasks = copy.find("tsks");
        const int code = 100000 + 10000 * n;
        for (size_t i = 0; i < tasks.size(); ++i) {
            tasks.at(i).replace("codenum", JSONNode(code + static_cast<int>(i)));
            if (i > 0)
                tasks.at(i).replace("done", JSONNode(2));
        }
        tasks.at(0).replace("name", JSONNode("系列 " + std::to_string(n)));
        group.push_back(copy);
    }
    JSONNode data = JSONNode::object();
    data.push_back("lst", list);
    JSONNode reply = JSONNode::object();
    reply.push_back("retCode", JSONNode(0));
    reply.push_back("retData", data);
    MissionManager::sharedManager()->onReply(MissionManager::kTagTaskAll, reply);
    // The page is made anew from the manager's list when the tab comes back.
    ASSERT_TRUE(Navigator::shared()->switchTo(0));
    pass(0.6);
    ASSERT_TRUE(Navigator::shared()->switchTo(1));
    pass(2.0); // 199 rows slide in, one after another

    auto* page = topPageAs<Taskgroup>();
    ASSERT_NE(page, nullptr);
    std::vector<NavigatorItem*> rows = rowsOf(page);
    ASSERT_EQ(rows.size(), MissionManager::kMostSeries - 1)
        << "the tutorial is kept, and not shown once over";
    EXPECT_EQ(textsOf(rows.front()), std::vector<std::string>{"系列 298"});
    EXPECT_EQ(textsOf(rows.back()), std::vector<std::string>{"炎之荒原"});
    page->scrollBy(std::abs(page->getReserve())); // down to the page's foot
    advance(0.2);
    tap(rows.back());
    pass(0.6);
    auto* tasks = topPageAs<Tasklist>();
    ASSERT_NE(tasks, nullptr);
    ASSERT_EQ(rowsOf(tasks).size(), 1u);
    ASSERT_NO_FATAL_FAILURE(beginLastTaskWithTheFriend(tasks, 10001));
    GameStatement run(*db, "SELECT codenum FROM runs");
    ASSERT_TRUE(run.step());
    EXPECT_EQ(run.integer(0), 10001);
}

TEST_F(MissionRoadGLTest, ARefusedBeginClosesTheIndicatorAndSpendsNothing) {
    FriendsHelpSelectView* choice = openHelperChoice();
    ASSERT_NE(choice, nullptr);
    FriendsHelpTeamView* team = choose(rowOf(choice, false));
    ASSERT_NE(team, nullptr);
    const int power = clientPower();

    // The server's stamina ran out meanwhile: a "status" refusal.
    setStamina(1);
    openWorld();
    team->onStart(nullptr);
    pass(2.0);
    EXPECT_FALSE(HLProgressHUD::shared()->isUp());
    EXPECT_EQ(topPage(), team);
    EXPECT_EQ(clientPower(), power);
    EXPECT_TRUE(m_battleMissions.empty());
    EXPECT_FALSE(m_tasks->isBeginPending());

    // The server is gone: a "retCode" refusal, with the reply-code alert.
    http->stop();
    team->onStart(nullptr);
    pass(2.0);
    EXPECT_FALSE(HLProgressHUD::shared()->isUp());
    EXPECT_EQ(clientPower(), power);
    EXPECT_TRUE(m_battleMissions.empty());
    std::vector<std::string> texts = queuedAlertTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "网络错误"), texts.end());
    pressQueuedAlertButton();
}

TEST_F(MissionRoadGLTest, ABeginReplyDuringABattleChangesNothing) {
    FriendsHelpSelectView* choice = openHelperChoice();
    ASSERT_NE(choice, nullptr);
    FriendsHelpTeamView* team = choose(rowOf(choice, true));
    ASSERT_NE(team, nullptr);
    const int power = clientPower();
    Dragon::installShared(Dragon::create()); // a battle layer stands
    team->onStart(nullptr);
    pass(2.0);
    EXPECT_EQ(clientPower(), power);
    EXPECT_TRUE(m_battleMissions.empty());
    EXPECT_EQ(choice->getMissionInfo()->getPlayerMaster(), nullptr);
    Dragon::purge();
    HLProgressHUD::shared()->remove();
}

TEST_F(MissionRoadGLTest, FailingCandidatesAlertAndGoBack) {
    showMissionsTab();
    tap(rowsOf(topPage()).back());
    pass(0.6);
    auto* tasks = topPageAs<Tasklist>();
    ASSERT_NE(tasks, nullptr);
    http->stop();
    tap(rowsOf(tasks).back());
    pass(2.0);
    ASSERT_NE(topPageAs<FriendsHelpSelectView>(), nullptr);
    std::vector<std::string> texts = queuedAlertTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "网络错误"), texts.end());
    pressQueuedAlertButton();
    pass(0.6);
    EXPECT_EQ(topPage(), tasks);
}

TEST_F(MissionRoadGLTest, BrokenCandidateListsShowWhatTheyCan) {
    FriendsHelpSelectView* choice = openHelperChoice();
    ASSERT_NE(choice, nullptr);
    const struct {
        const char* reply;
        size_t rows;
    } cases[] = {
        {R"({"retCode":0,"retData":{"lst":[]}})", 0},
        {R"({"retCode":0,"retData":{"lst":"none"}})", 0},
        {R"({"retCode":0,"retData":{}})", 0},
        {R"({"retCode":0,"retData":{"lst":[{},{"UID":"1","userInfo_headImg":"x"}]}})", 2},
    };
    for (const auto& c : cases) {
        choice->removeAllItems();
        JSONNode reply = *JSONNode::parse(c.reply);
        choice->onReply(FriendsHelpSelectView::kTagHelpers, reply);
        pass(1.0); // the rows slide in
        std::vector<NavigatorItem*> rows = rowsOf(choice);
        EXPECT_EQ(rows.size(), c.rows) << c.reply;
        for (NavigatorItem* row : rows) {
            std::vector<std::string> texts = textsOf(row);
            EXPECT_NE(std::find(texts.begin(), texts.end(), "攻击: 0"), texts.end()) << c.reply;
            EXPECT_NE(std::find(texts.begin(), texts.end(), "回复: 0"), texts.end()) << c.reply;
            // Without a leader card there is no one to lend: a tap says so,
            // and nothing is chosen.
            tap(row);
            pass(0.3);
            EXPECT_EQ(topPage(), choice);
            const std::vector<std::string> alert = queuedAlertTexts();
            EXPECT_NE(std::find(alert.begin(), alert.end(), "缺少主卡"), alert.end())
                << c.reply << testing::PrintToString(alert);
            pressQueuedAlertButton();
            pass(0.3);
        }
    }
}

// A candidate's leader card with a tampered strength: read by the one rule
// for reply figures, shown as a card's attack is on every screen, and said in
// an error line when not as sent.
TEST_F(MissionRoadGLTest, TamperedHelperStrengthIsReadOneWayAndSaid) {
    FriendsHelpSelectView* choice = openHelperChoice();
    ASSERT_NE(choice, nullptr);
    const struct {
        const char* atk;
        const char* shown;
        bool said;
    } cases[] = {
        {"900", "攻击: 900", false},     {"\"900\"", "攻击: 900", false},
        {"1e308", "攻击: 999999", true}, {"2147483648", "攻击: 999999", true},
        {"-1", "攻击: 0", true},         {"null", "攻击: 0", true},
        {"9.5", "攻击: 9", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.atk);
        choice->removeAllItems();
        const size_t before = log().count(CCLogLevel::Error, "ATK");
        JSONNode reply = *JSONNode::parse(
            std::string(R"({"retCode":0,"retData":{"lst":[{"UID":"1","userInfo_headImg":{"card_id":1,)"
                        R"("cardData":{"attrNo":1,"RESTORE":5,"ATK":)") +
            c.atk + "}}}]}}");
        choice->onReply(FriendsHelpSelectView::kTagHelpers, reply);
        std::vector<NavigatorItem*> rows = rowsOf(choice);
        ASSERT_EQ(rows.size(), 1u);
        std::vector<std::string> texts = textsOf(rows[0]);
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.shown), texts.end())
            << testing::PrintToString(texts);
        EXPECT_EQ(log().count(CCLogLevel::Error, "ATK") > before, c.said);
    }
}

} // namespace

namespace {

CCPopBox* openPopBox(CCNode* scene) {
    if (CCArray* children = scene->getChildren())
        for (CCObject* child : *children)
            if (auto* box = dynamic_cast<CCPopBox*>(child); box && !box->isClosing())
                return box;
    return nullptr;
}

// Short of stamina: the task list's offer, the shop's refill bought against
// the server, and the same task then starts.
TEST_F(MissionRoadGLTest, AStaminaRefillFromTheTaskListLetsTheTaskStart) {
    setStamina(0);
    showMissionsTab();
    const long long gems = act("user/login").retData.find("userData").find("userInfo_Gems").asInt();
    const long long price = TelCom::shared()->getBuyItem().at(0).find("gems").asInt();
    const std::string headerPower = Userinfo::sharedUserinfo()->getPowerLabel()->getString();
    const std::string headerGems = Userinfo::sharedUserinfo()->getGemsLabel()->getString();
    tap(rowsOf(topPage()).back());
    pass(0.6);
    auto* tasks = topPageAs<Tasklist>();
    ASSERT_NE(tasks, nullptr);
    tap(rowsOf(tasks).back());
    pass(0.5);
    CCPopBox* box = openPopBox(runningScene());
    ASSERT_NE(box, nullptr);
    box->onOk(nullptr);
    pass(0.6);
    ASSERT_NE(topPageAs<BuyOtherScene>(), nullptr);
    tap(findLabel("OK"));
    pass();

    EXPECT_EQ(topPage(), tasks) << "the refill goes back to the task list";
    const JSONNode server = act("user/login").retData.find("userData");
    EXPECT_EQ(server.find("userInfo_Gems").asInt(), gems - price);
    EXPECT_EQ(server.find("userInfo_Power").asInt(), server.find("userInfo_powerMax").asInt());
    EXPECT_EQ(clientPower(), getUserPowerMax(TelCom::shared()->getUserInfo()));
    EXPECT_NE(Userinfo::sharedUserinfo()->getPowerLabel()->getString(), headerPower);
    EXPECT_EQ(Userinfo::sharedUserinfo()->getGemsLabel()->getString(), std::to_string(gems - price));
    EXPECT_NE(Userinfo::sharedUserinfo()->getGemsLabel()->getString(), headerGems);

    ASSERT_NO_FATAL_FAILURE(beginLastTaskWithTheFriend(tasks, 10001));
}

// A begin the server accepted, and charged for, whose reply no battle can be
// made of: the real reply of the game server changed in one place, as a
// hostile or broken server would send it. The failed-reply box comes before
// any battle, the header shows the stamina the server holds (read again),
// and the page stays where it was, ready for another start, which asks for
// the run paid for.
TEST_F(MissionRoadGLTest, ABeginNoBattleCanBeMadeOfIsToldAndTheHeaderShowsTheServersStamina) {
    FriendsHelpSelectView* choice = openHelperChoice();
    ASSERT_NE(choice, nullptr);
    FriendsHelpTeamView* team = choose(rowOf(choice, true));
    ASSERT_NE(team, nullptr);
    // `count` copies of the first entry of each of the round's lists.
    auto widened = [](JSONNode round, size_t count) {
        for (const char* name : {"card", "egg", "exp", "coin"}) {
            JSONNode list = round.find(name);
            const JSONNode first = list.at(0).duplicate();
            list.clear();
            for (size_t i = 0; i < count; ++i)
                list.push_back(first.duplicate());
        }
    };
    const struct {
        const char* name;
        std::function<void(JSONNode& rounds)> change;
    } cases[] = {
        {"a wave of 1000 enemies", [&](JSONNode& rounds) { widened(rounds.at(0), 1000); }},
        {"1000 waves",
         [](JSONNode& rounds) {
             const JSONNode first = rounds.at(0).duplicate();
             rounds.clear();
             for (int i = 0; i < 1000; ++i)
                 rounds.push_back(first.duplicate());
         }},
        {"a second wave without enemies",
         [](JSONNode& rounds) {
             JSONNode second = rounds.at(1);
             second.erase("card");
             second.push_back("card", JSONNode::array());
         }},
        {"a second wave of null enemies",
         [](JSONNode& rounds) {
             JSONNode second = rounds.at(1);
             second.erase("card");
             second.push_back("card", JSONNode());
         }},
        {"no waves", [](JSONNode& rounds) { rounds.clear(); }},
        {"one wave of the task's three",
         [](JSONNode& rounds) {
             const JSONNode first = rounds.at(0).duplicate();
             rounds.clear();
             rounds.push_back(first);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The server begins the task (and takes its stamina); its reply
        // reaches the game changed.
        const ActReply real = act("task/begin", R"({"type":0,"codenum":10001,"helperid":"900002"})");
        ASSERT_EQ(real.retCode, 0);
        JSONNode data = real.retData.duplicate();
        JSONNode rounds = data.find("lst");
        c.change(rounds);
        JSONNode reply = JSONNode::object();
        reply.push_back("retCode", JSONNode(0));
        reply.push_back("retData", data);
        server().setReply("task/begin", reply);
        // The figures read after it gets what the world holds now, however
        // soon the begin's reply comes.
        const ActReply figures = act("user/setClass", R"({"class":1})");
        JSONNode figuresReply = JSONNode::object();
        figuresReply.push_back("retCode", JSONNode(figures.retCode));
        figuresReply.push_back("retData", figures.retData.duplicate());
        server().setReply("user/setClass", figuresReply);
        server().setServerTime(kNow);
        GameConfig::shared().setOverride(GameConfig::kGameServerHost, server().host());

        tap(startButton(team));
        pass(2.0);
        EXPECT_TRUE(m_battleMissions.empty()) << "no battle";
        EXPECT_FALSE(HLProgressHUD::shared()->isUp());
        EXPECT_EQ(topPage(), team);
        EXPECT_TRUE(MissionManager::hasBeginSent()) << "charged: the retry asks for that run";
        const std::vector<std::string> texts = queuedAlertTexts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), getLocalizedString(" 数据返回失败")), texts.end())
            << testing::PrintToString(texts);
        EXPECT_NE(std::find(texts.begin(), texts.end(),
                            getLocalizedString("服务器发生未知错误，数据返回失败，请稍后再试。")),
                  texts.end());
        const JSONNode server = serverUser();
        EXPECT_EQ(clientPower(), getUserPower(server));
        EXPECT_EQ(Userinfo::sharedUserinfo()->getPowerLabel()->getString(),
                  std::to_string(getUserPower(server)) + "/" + std::to_string(getUserPowerMax(server)));
        pressQueuedAlertButton();
        EXPECT_EQ(queuedAlert(), nullptr);
        EXPECT_FALSE(m_tasks->isBeginPending());
        GameConfig::shared().setOverride(GameConfig::kGameServerHost, http->host());
    }
}

// A begin the world made and charged for, its reply lost on the way back in
// each shape the tester met: the page tells the player (the reply code's box
// or the failed-reply box) and the header shows the stamina the world holds;
// the start tapped again asks for the run begun ("again": 1), so the battle
// comes, charged once.
class LostBeginGLTest : public MissionRoadGLTest, public ::testing::WithParamInterface<lostreplies::Shape> {};

TEST_P(LostBeginGLTest, ABeginWhoseReplyWasLostIsAskedForAgainAndChargedOnce) {
    const lostreplies::Shape& shape = GetParam();
    FriendsHelpSelectView* choice = openHelperChoice();
    ASSERT_NE(choice, nullptr);
    FriendsHelpTeamView* team = choose(rowOf(choice, true));
    ASSERT_NE(team, nullptr);
    const long long full = count("SELECT power FROM players");
    recordBeginIds();
    http->misbehave("task/begin", shape.how, shape.amount, 1);
    tap(startButton(team));
    pass(2.0);
    EXPECT_TRUE(m_battleMissions.empty()) << "no battle";
    ASSERT_NE(queuedAlert(), nullptr) << "the player is told";
    const long long charged = count("SELECT power FROM players");
    EXPECT_EQ(charged, full - 3) << "the world began the task";
    EXPECT_EQ(clientPower(), charged) << "the header shows the world's stamina";
    EXPECT_TRUE(MissionManager::hasBeginSent());
    pressQueuedAlertButton();
    ASSERT_EQ(topPage(), team);

    tap(startButton(team));
    pass(2.5);
    ASSERT_EQ(m_battleMissions.size(), 1u) << "the battle paid for";
    EXPECT_EQ(count("SELECT power FROM players"), charged) << "charged once";
    EXPECT_EQ(clientPower(), charged);
    EXPECT_FALSE(MissionManager::hasBeginSent());
    const std::vector<std::string> ids = beginIds();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[0], "");
    EXPECT_EQ(ids[1], ids[0]) << "the retry goes under the begin's id";
    EXPECT_EQ(m_battleMissions[0]->beginId, ids[0]);
}

std::vector<lostreplies::Shape> lostBeginShapes() {
    std::vector<lostreplies::Shape> shapes = lostreplies::everyShape();
    shapes.push_back({"503", FixtureMisbehaviour::Status503});
    shapes.push_back({"an empty body", FixtureMisbehaviour::EmptyBody});
    shapes.push_back({"undecodable", FixtureMisbehaviour::UndecodableBody});
    return shapes;
}

INSTANTIATE_TEST_SUITE_P(Shapes, LostBeginGLTest, ::testing::ValuesIn(lostBeginShapes()),
                         [](const auto& info) {
                             std::string name;
                             for (char c : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name.empty() ? std::string("emptyObject") : name;
                         });

// The first begin held on its way by a proxy that closes the connection:
// the page tells the player, who taps START again. That is the same begin,
// under its id: the world holds no run of it yet, so it goes again and its
// battle comes; the held begin, reaching the world at last, is answered with
// that run and charges nothing more. The header shows the world's stamina.
TEST_F(MissionRoadGLTest, ABeginHeldOnItsWayIsTheRetrysBeginAndChargedOnceWhenItComesLate) {
    FriendsHelpSelectView* choice = openHelperChoice();
    ASSERT_NE(choice, nullptr);
    const int cost = choice->getMissionInfo()->staminaCost();
    FriendsHelpTeamView* team = choose(rowOf(choice, true));
    ASSERT_NE(team, nullptr);
    const int full = getUserPower(serverUser());
    recordBeginIds();

    holdTheNextBegin();
    tap(startButton(team));
    reachTheWorld();
    pass(2.0);
    EXPECT_TRUE(m_battleMissions.empty());
    ASSERT_NE(queuedAlert(), nullptr) << "the player is told";
    pressQueuedAlertButton();
    const JSONNode held = heldBegin();
    ASSERT_TRUE(held.isObject());
    EXPECT_EQ(getUserPower(serverUser()), full) << "the world has not seen the begin";

    tap(startButton(team));
    pass(2.5);
    ASSERT_EQ(m_battleMissions.size(), 1u) << "the battle comes";
    EXPECT_EQ(getUserPower(serverUser()), full - cost);
    EXPECT_EQ(clientPower(), full - cost) << "the header shows the world's stamina";
    const std::vector<std::string> ids = beginIds();
    ASSERT_EQ(ids.size(), 2u) << "asked for the run, then begun";
    EXPECT_EQ(ids[0], held.find(PaidAct::kIdMember).asString());
    EXPECT_EQ(ids[1], ids[0]) << "one begin, one id";
    EXPECT_EQ(m_battleMissions[0]->beginId, ids[0]);

    const ActReply late = act("task/begin", held.write());
    EXPECT_EQ(late.retCode, 0);
    EXPECT_EQ(late.retData.find("status").asInt(), 0);
    EXPECT_EQ(getUserPower(serverUser()), full - cost) << "charged once";
}

// The game ended after task/begin left and before its reply came: the
// settings file holds the file as it stood when the begin left. Either the
// world recorded the begin (and what became of the run meanwhile), or the
// begin had not reached it yet: held on its way, it comes at the world after
// the next start, or never. The next start asks for that run under the
// begin's id and comes back into its battle, charged once.
enum class BeginOnItsWay {
    Reached,   // the world began the run
    NeverCame, // dropped on its way
    CameLate,  // held on its way; it reaches the world once the next start has its battle
};

struct UnansweredBegin {
    const char* name;
    BeginOnItsWay begin;
    const char* serverSql; // what became of the run on the server meanwhile ("" nothing)
    bool battle;           // the begun battle comes back at its start
    const char* told;      // the box the player is shown (null: none)
    bool charged;          // the stamina stays charged (once) rather than given back
};

class UnansweredBeginGLTest : public MissionRoadGLTest,
                              public ::testing::WithParamInterface<UnansweredBegin> {
protected:
    // The enemies and their drops, round by round, as the server drew them.
    static std::string enemiesOf(MissionInfo* mission) {
        std::string text;
        for (CCObject* round : *mission->getRounds()) {
            JSONNode soldiers =
                static_cast<RoundInfo*>(round)->toSavedJson().find("kkDefaultRoundInfoNpcSoldiers");
            for (size_t i = 0; i < soldiers.size(); ++i)
                text += soldiers.at(i).find("kkDefaultSoldierInfoCardInfo").write() +
                        soldiers.at(i).find("kkDefaultSoldierInfoEggCardInfo").write();
            text += '\n';
        }
        return text;
    }
};

TEST_P(UnansweredBeginGLTest, TheNextStartAsksTheServerForTheRunItBegan) {
    const UnansweredBegin& c = GetParam();
    FriendsHelpSelectView* choice = openHelperChoice();
    ASSERT_NE(choice, nullptr);
    const int codenum = choice->getMissionInfo()->getCodenum();
    const int cost = choice->getMissionInfo()->staminaCost();
    FriendsHelpTeamView* team = choose(rowOf(choice, true));
    ASSERT_NE(team, nullptr);
    const unsigned int fighters = choice->getMissionInfo()->getPlayerSoldiers()->count();
    const int full = getUserPower(serverUser());
    const std::string settingsFile = CCFileSystem::getWritablePath() + "UserDefault.xml";
    const std::string atSend = settingsFile + ".at-send";
    recordBeginIds();

    // The file as it stands when the request has left, before any reply.
    const bool reaches = c.begin == BeginOnItsWay::Reached;
    if (!reaches)
        holdTheNextBegin();
    team->onStart(nullptr);
    std::filesystem::copy_file(settingsFile, atSend, std::filesystem::copy_options::overwrite_existing);
    reachTheWorld();
    pass(2.5);
    std::string firstRounds;
    int charged = full - cost;
    JSONNode held;
    if (reaches) {
        ASSERT_EQ(m_battleMissions.size(), 1u);
        firstRounds = enemiesOf(m_battleMissions.front());
        charged = getUserPower(serverUser());
        ASSERT_EQ(charged, full - cost);
        m_battleMissions.back()->release();
        m_battleMissions.clear();
    } else {
        ASSERT_TRUE(m_battleMissions.empty());
        ASSERT_EQ(getUserPower(serverUser()), full) << "the world never saw the begin";
        pressQueuedAlertButton();
        held = heldBegin();
        ASSERT_TRUE(held.isObject());
    }
    if (*c.serverSql) {
        sql(c.serverSql);
        openWorld();
    }

    // The next start, on that file.
    MissionManager::sharedManager()->setCurrentMission(nullptr);
    CCUserSettings::purgeSharedUserSettings();
    CCUserSettings::waitForWrites();
    std::filesystem::copy_file(atSend, settingsFile, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(settingsFile + ".bak");
    CCUserSettings::purgeSharedUserSettings();
    ASSERT_NE(SavedBattle::getSavedState(), SavedBattle::kStateFighting)
        << "nothing on disk shows the battle";
    logInClient();
    show(GameScene::scene());
    pass(2.5);

    EXPECT_FALSE(HLProgressHUD::shared()->isUp());
    EXPECT_FALSE(MissionManager::hasBeginSent()) << "asked once, then settled";
    EXPECT_EQ(getUserPower(serverUser()), c.charged ? charged : full);
    EXPECT_EQ(clientPower(), getUserPower(serverUser())) << "the header shows the world's stamina";
    const std::vector<std::string> ids = beginIds();
    ASSERT_FALSE(ids.empty());
    EXPECT_NE(ids.front(), "");
    EXPECT_EQ(std::count(ids.begin(), ids.end(), ids.front()), static_cast<long>(ids.size()))
        << "every try of the begin goes under its id: " << testing::PrintToString(ids);
    if (!reaches) {
        EXPECT_EQ(held.find(PaidAct::kIdMember).asString(), ids.front());
    }
    if (c.told) {
        EXPECT_TRUE(openPopBox(runningScene()) || queuedAlert());
        EXPECT_NE(findLabel(c.told), nullptr);
    } else {
        EXPECT_EQ(openPopBox(runningScene()), nullptr);
        EXPECT_EQ(queuedAlert(), nullptr);
    }
    if (!c.battle) {
        EXPECT_TRUE(m_battleMissions.empty());
        return;
    }
    ASSERT_EQ(m_battleMissions.size(), 1u) << "the start did not come back into the battle";
    MissionInfo* resumed = m_battleMissions.front();
    EXPECT_EQ(resumed->getCodenum(), codenum);
    EXPECT_EQ(resumed->roundIndex, 0);
    ASSERT_NE(resumed->getRounds(), nullptr);
    if (reaches) {
        EXPECT_EQ(enemiesOf(resumed), firstRounds) << "the battle the server recorded";
    }
    ASSERT_NE(resumed->getPlayerSoldiers(), nullptr);
    EXPECT_EQ(resumed->getPlayerSoldiers()->count(), fighters);
    EXPECT_EQ(static_cast<SoldierInfo*>(resumed->getPlayerSoldiers()->lastObject())->getBelongTyped(),
              SoldierInfo::kFriendHelper);
    EXPECT_EQ(resumed->beginId, ids.front()) << "the battle is known by its begin's id";
    // Now on disk as any begun battle is.
    EXPECT_EQ(SavedBattle::getSavedState(), SavedBattle::kStateFighting);

    if (c.begin == BeginOnItsWay::CameLate) {
        // The held begin reaches the world at last: answered with the run
        // the start began under its id, never charged again.
        const ActReply late = act("task/begin", held.write());
        EXPECT_EQ(late.retCode, 0);
        EXPECT_EQ(late.retData.find("status").asInt(), 0);
        EXPECT_EQ(getUserPower(serverUser()), charged) << "charged once";
        EXPECT_EQ(count("SELECT COUNT(*) FROM runs"), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, UnansweredBeginGLTest,
    ::testing::Values(UnansweredBegin{"began", BeginOnItsWay::Reached, "", true, nullptr, true},
                      UnansweredBegin{"never_came", BeginOnItsWay::NeverCame, "", true, nullptr, true},
                      UnansweredBegin{"came_late", BeginOnItsWay::CameLate, "", true, nullptr, true},
                      // The run's battle lost on the server, which keeps no answer of it.
                      UnansweredBegin{"cannot_be_made_again", BeginOnItsWay::Reached,
                                      "UPDATE runs SET rounds = ''; DELETE FROM paid_acts", false,
                                      "上次的任务无法继续，体力已返还。", false},
                      // The server gives the run back as no battle can be made of.
                      UnansweredBegin{
                          "given_back_without_enemies", BeginOnItsWay::Reached,
                          R"(UPDATE runs SET rounds = '[{"card":[],"egg":[],"exp":[],"coin":[]}]';)"
                          " DELETE FROM paid_acts",
                          false, "服务器发生未知错误，数据返回失败，请稍后再试。", true}),
    [](const ::testing::TestParamInfo<UnansweredBegin>& info) { return std::string(info.param.name); });

} // namespace
