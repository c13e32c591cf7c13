// The battle in a real window on an X server (run under xvfb-run): the
// battle scene of a mission runs on the window's own clock, a gem is dragged
// with SDL mouse events along a path that makes a line, and the turn
// resolves: the board changes and the player's next turn comes.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/battle/SavedBattle.h"
#include "battle/Dragon.h"
#include "game/tutorial/Novice.h"
#include "common/GameRandom.h"
#include "engine/director/CCDirector.h"
#include "engine/platform/CCApplication.h"
#include "engine/platform/CCDirectorCaller.h"
#include "engine/platform/CCFileRoots.h"
#include "engine/platform/CCRunLoop.h"
#include "engine/platform/sdl/CCSDLGLView.h"
#include "engine/support/CCAutoreleasePool.h"
#include "game/missions/MissionManager.h"
#include "battle/board/LinePath.h"
#include "tests/battle/support/BoardMoves.h"
#include "tests/engine/window/WindowEvents.h"
#include "tests/support/BattleHarness.h"

namespace {

using namespace windowevents;

constexpr int kWidth = 320;
constexpr int kHeight = 480;

class BattleApp : public CCApplication {
public:
    explicit BattleApp(MissionInfo* mission) : m_mission(mission) {}
    bool initInstance() override {
        std::string error;
        CCSDLGLView* view = CCSDLGLView::create(kWidth, kHeight, "Quilmora battle", &error);
        EXPECT_NE(view, nullptr) << error;
        if (!view)
            return false;
        CCDirector::sharedDirector()->setOpenGLView(view);
        // As the game draws: at content scale 2 (a window is a scale-2 screen).
        EXPECT_TRUE(CCDirector::sharedDirector()->enableRetinaDisplay(true));
        CCDirector::sharedDirector()->setProjection(kCCDirectorProjection2D);
        m_view = view;
        return true;
    }
    bool applicationDidFinishLaunching() override {
        CCDirector::sharedDirector()->setAnimationInterval(1.0 / 30);
        CCDirector::sharedDirector()->runWithScene(Dragon::scene(m_mission));
        return true;
    }

    CCSDLGLView* view() const { return m_view; }

private:
    MissionInfo* m_mission;
    CCSDLGLView* m_view = nullptr;
};

// The mouse over a battle design point: the battle draws its 640 x 960 design
// at half size in points, and the window shows the frame where its fit says.
void mouse(CCSDLGLView* view, Uint32 type, const CCPoint& design) {
    const CCPoint fromTop(design.x / 2, kHeight - design.y / 2);
    const CCPoint at = view->getFrameFit().toWindow(fromTop, CCSize(kWidth, kHeight));
    const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    push(type == SDL_MOUSEMOTION ? mouseMotion(x, y) : mouseButton(type, x, y));
}

// The run loop until pred holds, at most limit seconds of wall time.
template <class Pred> bool runUntil(Pred pred, double limit) {
    for (double t = 0; t < limit; t += 0.05) {
        if (pred())
            return true;
        CCRunLoop::mainRunLoop()->runFor(0.05);
    }
    return pred();
}

class BattleWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        CCFileRoots::setBundleDir(QM_ART_DIR);
        GameRandom::shared()->seed(20261214);
        JSONNode player = JSONNode::object();
        player.push_back("UID", JSONNode("10001"));
        player.push_back("userInfo_missionIdx", JSONNode(Novice::kFinishedMainStep));
        TelCom::shared()->setUserInfo(player);
    }
    testfiles::GameFolders folders;
};

TEST_F(BattleWindowTest, AGemDraggedWithTheMouseResolvesTheTurn) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    CCFileRoots::setBundleDir(QM_ART_DIR);
    std::vector<SoldierInfo*> team;
    const int attrs[] = {1, 2, 3, 4, 5};
    for (int i = 0; i < 5; ++i)
        team.push_back(battletest::teamFighter(battletest::cardRecord(62 + i, attrs[i], 900, 3000, 60), i));
    std::string text;
    {
        FILE* file = std::fopen(QM_TEST_DATA_DIR "/battle/task_begin_battle.json", "rb");
        ASSERT_TRUE(file);
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, n);
        std::fclose(file);
    }
    MissionInfo* mission = new MissionInfo();
    mission->autorelease();
    JSONNode list = battletest::parseJson(text).find("retData").find("lst");
    CCArray* rounds = CCArray::array();
    for (size_t i = 0; i < list.size(); ++i)
        rounds->addObject(RoundInfo::createWithJson(list.at(i)));
    mission->setRounds(rounds);
    mission->ports = static_cast<int>(list.size());
    CCArray* soldiers = CCArray::array();
    for (SoldierInfo* s : team)
        soldiers->addObject(s);
    mission->setPlayerSoldiers(soldiers);
    mission->setPlayerMaster(PlayerMaster::createWithTeam(soldiers));
    MissionManager::sharedManager()->setCurrentMission(mission);

    BattleApp app(mission);
    ASSERT_TRUE(app.initInstance());
    CCDirectorCaller::sharedDirectorCaller();
    boardmoves::TurnCounter turns;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    CCDirectorCaller::sharedDirectorCaller()->startMainLoop();

    // The banner, the enemies, the first turn.
    ASSERT_TRUE(runUntil([&] { return turns.count > 0; }, 30)) << "no player turn";
    const std::string before = DItemLogicManager::sharedManager()->layoutText();
    std::vector<board::Cell> path;
    ASSERT_TRUE(board::findLinePath(DItemLogicManager::sharedManager()->readBoard(), &path)) << before;

    mouse(app.view(), SDL_MOUSEBUTTONDOWN, boardmoves::gemCentre(path[0]));
    CCRunLoop::mainRunLoop()->runFor(0.05);
    for (size_t k = 1; k < path.size(); ++k) {
        const CCPoint from = boardmoves::holdingOver(path[k - 1]);
        const CCPoint to = boardmoves::holdingOver(path[k]);
        mouse(app.view(), SDL_MOUSEMOTION, CCPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
        CCRunLoop::mainRunLoop()->runFor(0.03);
        mouse(app.view(), SDL_MOUSEMOTION, to);
        CCRunLoop::mainRunLoop()->runFor(0.03);
    }
    mouse(app.view(), SDL_MOUSEBUTTONUP, boardmoves::holdingOver(path.back()));

    // The lines clear, the team attacks, the enemies answer: the next turn.
    ASSERT_TRUE(runUntil([&] { return turns.count > 1; }, 30)) << "the turn never resolved";
    EXPECT_NE(DItemLogicManager::sharedManager()->layoutText(), before);
    EXPECT_EQ(SavedBattle::getSavedLayout(), DItemLogicManager::sharedManager()->layoutText());

    Dragon::purgeAll();
    CCDirector* director = CCDirector::sharedDirector();
    director->end();
    director->mainLoop();
    CCDirectorCaller::destroy();
    CCPoolManager::sharedPoolManager()->pop();
}

} // namespace
