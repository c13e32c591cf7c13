// The task list page: its rows, and what a tap does with the player's stamina.
#include <algorithm>
#include <string>
#include <vector>

#include "common/popups/CCPopBox.h"
#include "common/popups/DAlert.h"
#include "common/popups/HLProgressHUD.h"
#include "common/widgets/CCButton.h"
#include "missions/pages/FriendsHelpSelectView.h"
#include "game/missions/MissionInfo.h"
#include "missions/pages/Taskgroup.h"
#include "missions/pages/Tasklist.h"
#include "net/config/GameConfig.h"
#include "net/resources/LocalizedStrings.h"
#include "screens/BuyOtherScene.h"
#include "tests/missions/pages/MissionPagesFixture.h"

namespace {

using missionpages::MissionPagesTest;

class TaskListPageGLTest : public MissionPagesTest {
protected:
    // The tutorial series' task list at the second lesson, its first task
    // done: 101 is the next to play.
    Tasklist* openTutorialTasks() {
        setTaskDone(100, 2);
        openWorld();
        sql("UPDATE players SET mission_idx = 1");
        openWorld();
        showMissionsTab();
        tap(rowsOf(topPage()).back()); // the tutorial series
        pass(0.6);
        return topPageAs<Tasklist>();
    }
    // The limited-time series' task list (costs 15, 10, 5 from the top).
    Tasklist* openLimitedTasks() {
        showMissionsTab();
        auto* series = topPageAs<Taskgroup>();
        if (!series)
            return nullptr;
        tap(series->getTitleButton());
        pass(0.6);
        std::vector<NavigatorItem*> rows = rowsOf(topPage());
        if (rows.empty())
            return nullptr;
        tap(rows[0]);
        pass(0.6);
        return topPageAs<Tasklist>();
    }
    void setClientStamina(int power, int powerMax) {
        JSONNode user = TelCom::shared()->getUserInfo();
        user.erase("userInfo_Power");
        user.erase("userInfo_powerMax");
        user.push_back("userInfo_Power", JSONNode(power));
        user.push_back("userInfo_powerMax", JSONNode(powerMax));
    }
    CCPopBox* openBox() {
        CCArray* children = runningScene()->getChildren();
        if (children)
            for (CCObject* child : *children)
                if (auto* box = dynamic_cast<CCPopBox*>(child); box && !box->isClosing())
                    return box;
        return nullptr;
    }
};

TEST_F(TaskListPageGLTest, RowsShowCostAndStagesWithTheLastTaskOnTop) {
    Tasklist* page = openLimitedTasks();
    ASSERT_NE(page, nullptr);
    std::vector<NavigatorItem*> rows = rowsOf(page);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(textsOf(rows[0]), (std::vector<std::string>{"素材狩猎·高级", "体力:15", "关卡:3"}));
    EXPECT_EQ(textsOf(rows[2]), (std::vector<std::string>{"素材狩猎·初级", "体力:5", "关卡:3"}));
}

TEST_F(TaskListPageGLTest, StaminaDecidesBetweenRefusalHelperChoiceAndRefillOffer) {
    Tasklist* page = openLimitedTasks();
    ASSERT_NE(page, nullptr);
    NavigatorItem* costsTen = rowsOf(page)[1];

    // The maximum is below the cost: refused, even with a full stamina bar.
    setClientStamina(9, 9);
    tap(costsTen);
    pass(0.5);
    CCPopBox* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_NE(findLabel("当前的体力上限未达到履行任务的标准，请继续努力！"), nullptr);
    EXPECT_EQ(topPage(), page);
    box->onOk(nullptr);
    pass(0.5);

    // Short by one: the refill offer, naming the price of the configuration's
    // stamina entry, as the shop does; its Cancel only closes it.
    setClientStamina(9, 21);
    const JSONNode shipped = TelCom::shared()->getBuyItem();
    for (const auto& [gems, text] :
         {std::pair{3, "体力不足,是否花费3Gems恢复体力"}, std::pair{1, "体力不足,是否花费1Gems恢复体力"}}) {
        SCOPED_TRACE(gems);
        JSONNode offers = JSONNode::array();
        JSONNode refill = JSONNode::object();
        refill.push_back("id", JSONNode(0));
        refill.push_back("gems", JSONNode(gems));
        offers.push_back(refill);
        offers.push_back(shipped.at(1));
        TelCom::shared()->setBuyItem(offers);
        tap(costsTen);
        pass(0.5);
        box = openBox();
        ASSERT_NE(box, nullptr);
        EXPECT_NE(findLabel(text), nullptr);
        box->onCancel(nullptr);
        pass(0.5);
        EXPECT_EQ(topPage(), page);
        EXPECT_EQ(openBox(), nullptr);
    }

    // Its OK: the shop's stamina refill offer, the configuration's first entry.
    tap(costsTen);
    pass(0.5);
    ASSERT_NE(openBox(), nullptr);
    openBox()->onOk(nullptr);
    pass(0.6);
    auto* offer = topPageAs<BuyOtherScene>();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->getKind(), 10);
    offer->goBack();
    pass(0.6);

    // Exactly enough: the helper choice for that task.
    setClientStamina(10, 21);
    tap(costsTen);
    pass();
    auto* helpers = topPageAs<FriendsHelpSelectView>();
    ASSERT_NE(helpers, nullptr);
    EXPECT_EQ(helpers->getMissionInfo()->getCodenum(), 900002);
    EXPECT_EQ(page->getCost(), 10);
    EXPECT_EQ(openBox(), nullptr);
    EXPECT_EQ(missionsGroup()->viewCount(), 4) << "series, limited series, tasks, helpers";
    ASSERT_TRUE(awaitServer());
}

// A task the server refuses, whatever its status (its own, or a code of a
// server's own): the player is told why, in the words of the task request's
// status table, and stays on the page; no battle, no stamina, and nothing
// kept of the begin: the start tapped again is a begin of its own.
struct Refusal {
    const char* name;
    int codenum;
    std::string world; // what the server knows that the client does not
    const char* text;
    long long forcedStatus = 0; // the server refuses so (0: the world's own refusal)
};

void PrintTo(const Refusal& c, std::ostream* out) {
    *out << c.name;
}

class TaskRefusalGLTest : public TaskListPageGLTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(TaskRefusalGLTest, ARefusedBeginTellsThePlayerWhy) {
    const Refusal& c = GetParam();
    if (!c.world.empty()) {
        sql(c.world);
        openWorld();
    }
    showMissionsTab();
    const long long power = serverUser().find("userInfo_Power").asInt();
    // The task's record as the task list holds it.
    MissionInfo* task = nullptr;
    JSONNode groups = MissionManager::sharedManager()->getTaskList();
    for (size_t s = 0; s < groups.at(0).size() && !task; ++s) {
        JSONNode tsks = groups.at(0).at(s).find("tsks");
        for (size_t t = 1; t < tsks.size() && !task; ++t)
            if (tsks.at(t).find("codenum").asInt() == c.codenum)
                task = MissionInfo::createWithJson(tsks.at(t));
    }
    ASSERT_NE(task, nullptr);
    task->createPlayerSoldiers();
    CCArray* tasks = CCArray::array();
    tasks->addObject(task);
    Tasklist* page = Tasklist::create(missionsGroup(), tasks, false);
    ASSERT_NE(page, nullptr);
    page->push();
    pass(0.6);

    if (c.forcedStatus != 0)
        http->misbehave("task/begin", FixtureMisbehaviour::Refusal, c.forcedStatus, 1);
    page->onHelperChosen(task); // the helper choice's start
    pass(1.5);                  // the waiting indicator's second
    ASSERT_NE(openBox(), nullptr);
    EXPECT_NE(findLabel(c.text, openBox()), nullptr) << testing::PrintToString(labelTexts(openBox()));
    EXPECT_EQ(topPage(), page);
    EXPECT_TRUE(m_battleMissions.empty());
    EXPECT_FALSE(page->isBeginPending());
    EXPECT_FALSE(HLProgressHUD::shared()->isUp());
    EXPECT_EQ(serverUser().find("userInfo_Power").asInt(), power);
    EXPECT_FALSE(MissionManager::hasBeginSent());
    tap(findLabel("OK", openBox()));
    pass(0.5);
    EXPECT_EQ(openBox(), nullptr);
}

const Refusal kRefusals[] = {
    {"NotYetOpen", 10002, "", "还未解锁该任务"},
    {"NoStamina", 10001, "UPDATE players SET power = 0, power_time = " + std::to_string(missionpages::kNow),
     "勇气值不够"},
    {"WarehouseFull", 10001, "UPDATE players SET bag_max = (SELECT COUNT(*) FROM cards)", "背包已满"},
    {"Status1", 10001, "", "未知错误", 1},
    {"StatusMinus1", 10001, "", "服务器日志失败", -1},
    {"Status77", 10001, "", "未知错误", 77},
};

INSTANTIATE_TEST_SUITE_P(Refusals, TaskRefusalGLTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TaskListPageGLTest, ADoubleTapOnARowOpensOneHelperChoice) {
    Tasklist* page = openLimitedTasks();
    ASSERT_NE(page, nullptr);
    const int pages = missionsGroup()->viewCount();
    tap(rowsOf(page)[2]);
    tap(rowsOf(page)[2]);
    pass();
    EXPECT_NE(topPageAs<FriendsHelpSelectView>(), nullptr);
    EXPECT_EQ(missionsGroup()->viewCount(), pages + 1);
}

TEST_F(TaskListPageGLTest, ARecordWithoutStaminaIsRefused) {
    Tasklist* page = openLimitedTasks();
    ASSERT_NE(page, nullptr);
    TelCom::shared()->getUserInfo().erase("userInfo_Power");
    TelCom::shared()->getUserInfo().erase("userInfo_powerMax");
    tap(rowsOf(page)[2]);
    pass(0.5);
    ASSERT_NE(openBox(), nullptr);
    EXPECT_NE(findLabel("当前的体力上限未达到履行任务的标准，请继续努力！"), nullptr);
    openBox()->onOk(nullptr);
    pass(0.5);
}

TEST_F(TaskListPageGLTest, DuringTheTutorialACompletedTaskDoesNothing) {
    // The tutorial series, with its first two tasks done.
    setTaskDone(100, 2);
    setTaskDone(101, 2);
    openWorld();
    act("user/login");
    sql("UPDATE players SET mission_idx = 1");
    openWorld();
    showMissionsTab();
    auto* series = topPageAs<Taskgroup>();
    ASSERT_NE(series, nullptr);
    std::vector<NavigatorItem*> seriesRows = rowsOf(series);
    ASSERT_FALSE(seriesRows.empty());
    tap(seriesRows.back()); // the tutorial series is the first one
    pass(0.6);
    Tasklist* page = topPageAs<Tasklist>();
    ASSERT_NE(page, nullptr);
    std::vector<NavigatorItem*> rows = rowsOf(page);
    ASSERT_EQ(rows.size(), 3u); // 100 and 101 done, 102 next
    EXPECT_FALSE(page->isScrollEnabled());
    tap(rows[2]); // 100, completed
    pass();
    EXPECT_EQ(topPage(), page);
    tap(rows[0]); // 102, the next one
    pass();
    EXPECT_NE(topPageAs<FriendsHelpSelectView>(), nullptr);
}

TEST_F(TaskListPageGLTest, DuringTheTutorialTheChoiceStartsTheTaskAtOnce) {
    Tasklist* tasks = openTutorialTasks();
    ASSERT_NE(tasks, nullptr);
    EXPECT_EQ(tasks->getTitleItem()->getRestPosition().x, 0) << "no back button in the tutorial";
    ASSERT_EQ(Novice::sharedNovice()->getSingleStep(), 0);
    tap(rowsOf(tasks)[0]); // 101
    pass(2.0);
    auto* choice = topPageAs<FriendsHelpSelectView>();
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->getTitleItem()->getRestPosition().x, 0) << "no back button in the tutorial";
    EXPECT_EQ(Novice::sharedNovice()->getSingleStep(), 1) << "the candidates advance (1,0) to (1,1)";
    // (1,1) speaks first: its box holds every touch until its OK.
    DAlert* box = nullptr;
    CCArray* children = runningScene()->getChildren();
    for (unsigned int i = 0; children && i < children->count() && !box; ++i)
        box = dynamic_cast<DAlert*>(children->objectAtIndex(i));
    ASSERT_NE(box, nullptr);
    tap(box->getOkButton());
    pass(0.6);
    EXPECT_EQ(Novice::sharedNovice()->getSingleStep(), 2);

    tap(rowsOf(choice)[0]);
    pass(0.6);
    ASSERT_NE(findLabel("选择"), nullptr);
    tap(findLabel("选择"));
    pass(2.5);
    ASSERT_EQ(m_battleMissions.size(), 1u) << "no team page in the tutorial";
    EXPECT_EQ(m_battleMissions[0]->getCodenum(), 101);
}

// The tutorial's helper choice has no way back and its lesson asks for a
// helper: a reply without one gets the failed-reply box, whose OK asks again,
// and the lesson goes on with the candidates of the next reply.
TEST_F(TaskListPageGLTest, DuringTheTutorialAnEmptyHelperListIsAskedForAgain) {
    Tasklist* tasks = openTutorialTasks();
    ASSERT_NE(tasks, nullptr);
    server().setReply("task/helpers", *JSONNode::parse(R"({"retCode":0,"retData":{"status":0,"lst":[]}})"));
    GameConfig::shared().setOverride(GameConfig::kGameServerHost, server().host());
    tap(rowsOf(tasks)[0]); // 101
    pass(2.0);
    GameConfig::shared().setOverride(GameConfig::kGameServerHost, http->host());
    auto* choice = topPageAs<FriendsHelpSelectView>();
    ASSERT_NE(choice, nullptr);
    EXPECT_TRUE(rowsOf(choice).empty());
    EXPECT_EQ(Novice::sharedNovice()->getSingleStep(), 0);
    const std::vector<std::string> texts = queuedAlertTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), getLocalizedString(" 数据返回失败")), texts.end())
        << testing::PrintToString(texts);

    pressQueuedAlertButton();
    pass(2.0);
    EXPECT_EQ(topPage(), choice);
    EXPECT_FALSE(rowsOf(choice).empty()) << "the candidates of the second reply";
    EXPECT_EQ(Novice::sharedNovice()->getSingleStep(), 1) << "the candidates advance (1,0) to (1,1)";
}

} // namespace
