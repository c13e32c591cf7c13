// The game's frames in a real window on an X server (run under xvfb-run), on
// the screen harness's manual clock: the window's size and pixels are read
// from the server, buttons are clicked with real mouse input made by the
// server at the positions where the window draws them, and what the window
// shows is compared with the headless reference frame of the same scene. Each
// scenario also runs headless, the way its references are drawn.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/Dragon.h"
#include "battle/topmenu/DragonTopMenu.h"
#include "common/GameRandom.h"
#include "common/SettingsSettings.h"
#include "common/popups/CPAlert.h"
#include "common/popups/HLModelView.h"
#include "common/pages/NavigatorView.h"
#include "common/pages/NavigatorViewGroup.h"
#include "common/scene/GameScene.h"
#include "engine/director/CCDirector.h"
#include "engine/menus/CCMenuItem.h"
#include "engine/menus/CCMenuItemSprite.h"
#include "engine/platform/sdl/CCSDLGLView.h"
#include "engine/support/CCUserSettings.h"
#include "game/missions/MissionManager.h"
#include "tests/common/scene/MenuSceneTest.h"
#include "tests/support/BattleHarness.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/XWindowProbe.h"

namespace {

// Counts the presses of an alert's button.
class Presses : public CCObject {
public:
    void onPress(CCObject*) { ++count; }
    int count = 0;
};

// The test's pointer enters the window and clicks within a few milliseconds;
// SDL would take such a click for the one that focuses the window and drop it.
void clicksThatFocusCount() {
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
}

class GameWindowFramesTest : public MenuSceneTest, public ::testing::WithParamInterface<bool> {
protected:
    bool inWindow() const override { return GetParam(); }
    void SetUp() override {
        clicksThatFocusCount();
        MenuSceneTest::SetUp();
    }
    void TearDown() override {
        Dragon::purgeAll();
        MenuSceneTest::TearDown();
    }

    CCSDLGLView* window() const { return static_cast<CCSDLGLView*>(view()); }
    xwindow::Handle server() const { return xwindow::of(window()->getWindow()); }

    // The frame drawn now, and what the window shows of it: both against the
    // headless reference.
    ::testing::AssertionResult expectShown(const std::string& name) {
        ::testing::AssertionResult drawn = expectFrame(name);
        if (!drawn || !inWindow())
            return drawn;
        CCFramePixels shown;
        if (!xwindow::pixels(server(), &shown))
            return ::testing::AssertionFailure() << "the window's pixels cannot be read";
        return golden::matchesShown(shown, name);
    }

    // A click where the window draws a scene point: the server's pointer moves
    // there and presses and releases the left button. Headless: a tap.
    void click(const CCPoint& scenePoint) {
        if (!inWindow()) {
            tap(scenePoint);
            return;
        }
        const CCPoint fromTop = CCDirector::sharedDirector()->convertToUI(scenePoint);
        const CCPoint at = window()->getFrameFit().toWindow(fromTop, CCSize(kWidthPoints, kHeightPoints));
        xwindow::moveTo(server(), at);
        advance(kFrameSeconds);
        xwindow::button(server(), true);
        advance(kFrameSeconds);
        xwindow::button(server(), false);
        advance(kFrameSeconds);
    }
    void click(CCNode* node) {
        ASSERT_NE(node, nullptr);
        const CCRect box = screenRect(node);
        click(CCPoint(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2));
    }
    // The tab bar's button of a tab, where its picture draws it.
    static CCPoint tabButton(int tab) {
        return CCPoint((tab + 0.5f) * kWidthPoints / float(int(kNavigatorTabCount)), 30);
    }

    // A mission of the battle fixture, current in the mission manager.
    MissionInfo* battleMission() {
        GameRandom::shared()->seed(20261214);
        MissionInfo* mission = new MissionInfo();
        mission->autorelease();
        const std::string text = testfiles::readFile(QM_TEST_DATA_DIR "/battle/task_begin_battle.json");
        JSONNode list = battletest::parseJson(text).find("retData").find("lst");
        CCArray* rounds = CCArray::array();
        for (size_t i = 0; i < list.size(); ++i)
            rounds->addObject(RoundInfo::createWithJson(list.at(i)));
        mission->setRounds(rounds);
        mission->ports = static_cast<int>(list.size());
        CCArray* soldiers = CCArray::array();
        const int attrs[] = {1, 2, 3, 4, 5};
        for (int i = 0; i < 5; ++i)
            soldiers->addObject(
                battletest::teamFighter(battletest::cardRecord(62 + i, attrs[i], 900, 3000, 60), i));
        mission->setPlayerSoldiers(soldiers);
        mission->setPlayerMaster(PlayerMaster::createWithTeam(soldiers));
        mission->setCodenum(10001);
        mission->record.push_back("codenum", JSONNode(10001));
        mission->record.push_back("scene", JSONNode(2));
        mission->record.push_back("ports", JSONNode(mission->ports));
        MissionManager::sharedManager()->setCurrentMission(mission);
        return mission;
    }
    // Draws frames (a frame is drawn only when read) while time runs.
    void drawFor(double seconds) {
        CCFramePixels ignored;
        for (double t = 0; t < seconds; t += kFrameSeconds) {
            advance(kFrameSeconds);
            CCDirector::sharedDirector()->readFrame(&ignored);
        }
    }
};

TEST_P(GameWindowFramesTest, TheWindowIsTheGamesSizeAndShowsTheRootMenusFrame) {
    show(GameScene::scene());
    if (inWindow()) {
        const CCSize size = xwindow::size(server());
        EXPECT_EQ(size.width, 640.f);
        EXPECT_EQ(size.height, 960.f);
    }
    EXPECT_TRUE(expectShown("menus/root_scene"));
}

TEST_P(GameWindowFramesTest, TheTabBarAnswersTheMouseWhereItsButtonsAreDrawn) {
    show(GameScene::scene());
    advance(0.5);
    for (int tab : {kNavigatorTabShop, kNavigatorTabCards, kNavigatorTabHome}) {
        SCOPED_TRACE(tab);
        click(tabButton(tab));
        advance(0.5);
        EXPECT_EQ(Navigator::shared()->currentTabIndex(), tab);
    }
}

TEST_P(GameWindowFramesTest, APopUpOverTheMenusShowsItsFrameAndItsButtonAnswersTheMouse) {
    show(GameScene::scene());
    advance(0.5);
    Presses presses;
    CPAlert* alert = CPAlert::create("网络连接失败，请稍后再试。", "网络错误", CPAlert::kOneButton);
    alert->setTarget(&presses, menu_selector(Presses::onPress));
    alert->show();
    advance(0.5);
    EXPECT_TRUE(expectShown("window/menus_alert"));
    CCMenuItem* ok = static_cast<CCMenuItem*>(alert->getView()->getItems()->objectAtIndex(0));
    click(CCPoint(20, 20)); // beside the box: nothing
    EXPECT_EQ(presses.count, 0);
    click(ok);
    advance(0.5);
    EXPECT_EQ(presses.count, 1);
    EXPECT_EQ(CPAlert::openAlertCount(), 0u);
}

TEST_P(GameWindowFramesTest, TheBattleShowsItsFrameAndItsPauseButtonsAnswerTheMouse) {
    // No element chart over the enemies.
    CCUserSettings::sharedUserSettings()->setBoolForKey("kkUDSettingsAttributeRelationship", false);
    SettingsSettings::resetLoadedSettings();
    show(Dragon::scene(battleMission()));
    drawFor(6.0); // the build, the banner, the enemies' entry
    Dragon* dragon = Dragon::sharedDragon();
    ASSERT_TRUE(dragon->isBuilt());
    EXPECT_TRUE(expectShown("window/battle_first_turn"));
    ASSERT_TRUE(dragon->isPauseMenuClosed());
    // The pause menu's close row, clicked across its picture (points from the
    // top left, as a player sees them): each click closes the menu.
    const CCPoint closeRow[] = {{160, 402}, {250, 402}, {160, 425}, {30, 402}};
    for (const CCPoint& fromTop : closeRow) {
        SCOPED_TRACE(testing::Message() << "close row at " << fromTop.x << ", " << fromTop.y);
        click(dragon->getTopMenu()->getStopItem());
        drawFor(0.3); // the rows slide in
        ASSERT_FALSE(dragon->isPauseMenuClosed()) << "the stop button opened the pause menu";
        click(CCDirector::sharedDirector()->convertToGL(fromTop));
        drawFor(0.3); // the page slides out
        ASSERT_TRUE(dragon->isPauseMenuClosed());
    }
}

INSTANTIATE_TEST_SUITE_P(HeadlessAndWindow, GameWindowFramesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Window" : "Headless";
                         });

// A window the player resizes: the frame is drawn scaled to fit and centred
// between black bars, and clicks still land on what is drawn under them.
class ResizedWindowTest : public MenuSceneTest {
protected:
    bool inWindow() const override { return true; }
    void SetUp() override {
        clicksThatFocusCount();
        MenuSceneTest::SetUp();
    }
};

TEST_F(ResizedWindowTest, TheFrameKeepsItsAspectBetweenBarsAndClicksLandOnTheDrawnButtons) {
    CCSDLGLView* view = static_cast<CCSDLGLView*>(this->view());
    const xwindow::Handle x = xwindow::of(view->getWindow());
    show(GameScene::scene());
    advance(0.5);
    struct Case {
        int width, height;
        int frameX, frameY, frameWidth, frameHeight;
        int tab;
    };
    const Case cases[] = {
        {800, 960, 80, 0, 640, 960, kNavigatorTabShop}, // bars left and right, the frame 1:1
        {480, 720, 0, 0, 480, 720, kNavigatorTabCards}, // smaller, the same aspect
        {640, 990, 0, 15, 640, 960, kNavigatorTabHome}, // bars above and below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        xwindow::resize(x, c.width, c.height);
        advance(0.2); // the window's resize event
        ASSERT_EQ(xwindow::size(x).width, float(c.width));
        const CCFrameFit fit = view->getFrameFit();
        EXPECT_EQ(fit.x, c.frameX);
        EXPECT_EQ(fit.y, c.frameY);
        EXPECT_EQ(fit.width, c.frameWidth);
        EXPECT_EQ(fit.height, c.frameHeight);

        CCFramePixels drawn, shown;
        ASSERT_TRUE(CCDirector::sharedDirector()->readFrame(&drawn));
        ASSERT_TRUE(xwindow::pixels(x, &shown));
        // The bars are black; where the frame is drawn at its own size, the
        // window shows its very pixels.
        if (c.frameX > 0) {
            EXPECT_EQ(shown.pixelAt(c.frameX / 2, c.height / 2), 0x000000FFu);
        }
        if (c.frameY > 0) {
            EXPECT_EQ(shown.pixelAt(c.width / 2, c.frameY / 2), 0x000000FFu);
        }
        if (c.frameWidth == drawn.width) {
            for (int y = 0; y < drawn.height; y += 37)
                for (int px = 0; px < drawn.width; px += 41) {
                    const uint32_t want = drawn.pixelAt(px, y) | 0xFFu;
                    ASSERT_EQ(shown.pixelAt(c.frameX + px, c.frameY + y), want) << px << "," << y;
                }
        }

        const CCPoint fromTop = CCDirector::sharedDirector()->convertToUI(
            CCPoint((c.tab + 0.5f) * kWidthPoints / float(int(kNavigatorTabCount)), 30));
        const CCPoint at = fit.toWindow(fromTop, CCSize(kWidthPoints, kHeightPoints));
        xwindow::moveTo(x, at);
        advance(kFrameSeconds);
        xwindow::button(x, true);
        advance(kFrameSeconds);
        xwindow::button(x, false);
        advance(0.5);
        EXPECT_EQ(Navigator::shared()->currentTabIndex(), c.tab);
    }
}

} // namespace
