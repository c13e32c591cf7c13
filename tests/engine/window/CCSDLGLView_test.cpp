// The windowed backend in a real window on an X server (run under xvfb-run).
#include "engine/platform/sdl/CCSDLGLView.h"

#include <GLES/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/director/CCDirector.h"
#include "engine/nodes/CCScene.h"
#include "engine/platform/CCApplication.h"
#include "engine/layers/CCLayer.h"
#include "engine/platform/CCDirectorCaller.h"
#include "engine/platform/CCMessageBox.h"
#include "engine/platform/CCMessageBoxLayer.h"
#include "engine/platform/CCGLViewBridge.h"
#include "engine/platform/EGLTouchDelegate.h"
#include "engine/platform/CCRunLoop.h"
#include "engine/support/CCAutoreleasePool.h"
#include "engine/support/CCImage.h"
#include "engine/support/CCSet.h"
#include "engine/textinput/CCIMERouter.h"
#include "engine/touch/CCTouch.h"
#include "tests/engine/window/WindowEvents.h"
#include "tests/support/TouchPhaseRecorder.h"
#include "tests/support/TypedTextRecorder.h"

namespace {

using namespace windowevents;

// Fills the frame with one colour and counts its frames.
class ColourScene : public CCScene {
public:
    static ColourScene* make() {
        auto* scene = new ColourScene();
        scene->init();
        scene->autorelease();
        return scene;
    }
    void draw() override {
        ++draws;
        glClearColor(0.2f, 0.4f, 0.6f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    int draws = 0;
};

// A game that opens a window of 160 x 120 points and shows a colour scene.
class WindowApp : public CCApplication {
public:
    bool initInstance() override {
        std::string error;
        view = CCSDLGLView::create(width, height, "window test", &error);
        EXPECT_NE(view, nullptr) << error;
        if (!view)
            return false;
        CCDirector::sharedDirector()->setOpenGLView(view);
        return true;
    }
    bool applicationDidFinishLaunching() override {
        scene = ColourScene::make();
        CCDirector::sharedDirector()->setAnimationInterval(1.0 / 30);
        CCDirector::sharedDirector()->runWithScene(scene);
        return true;
    }
    int width = 160;
    int height = 120;
    CCSDLGLView* view = nullptr;
    ColourScene* scene = nullptr;
};

// A screen of the game under the message box: counts the touches it gets.
class TouchCounter : public CCLayer {
public:
    static TouchCounter* make() {
        auto* layer = new TouchCounter();
        layer->init();
        layer->setIsTouchEnabled(true);
        layer->autorelease();
        return layer;
    }
    void ccTouchesBegan(CCSet* touches, CCEvent*) override { began += static_cast<int>(touches->count()); }
    int began = 0;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run"; }
    void TearDown() override {
        CCDirector* director = CCDirector::sharedDirector();
        director->resume();
        director->end();
        director->mainLoop();
        CCDirectorCaller::destroy();
        CCPoolManager::sharedPoolManager()->pop();
    }

    // Opens the window and the scene as the game's launch would.
    void launch() {
        ASSERT_TRUE(app.initInstance());
        CCDirectorCaller::sharedDirectorCaller();
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        CCDirectorCaller::sharedDirectorCaller()->startMainLoop();
    }

    // Sends the recorder what the window's touches make of the events.
    void recordTouches() { CCGLViewBridge::sharedOpenGLView()->setTouchDelegate(&touches); }
    void turn() { CCRunLoop::mainRunLoop()->runFor(0.02); }

    WindowApp app;
    TouchPhaseRecorder touches;
};

TEST_F(WindowTest, AnOpenGLES11WindowShowsTheSceneAndCapturesIt) {
    launch();
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::string(version).rfind("OpenGL ES-CM 1.1", 0), 0u) << version;
    EXPECT_TRUE(CCSDLGLView::hasOpenWindow());

    std::filesystem::create_directories(QM_TEST_OUTPUT_DIR);
    std::string path = std::string(QM_TEST_OUTPUT_DIR) + "/window-frame.png";
    std::filesystem::remove(path);
    app.view->captureNextFrame(path);
    CCRunLoop::mainRunLoop()->runFor(0.2);
    EXPECT_FALSE(app.view->isCapturePending());

    CCImage image;
    ASSERT_TRUE(image.initWithImageFile(path.c_str()));
    EXPECT_EQ(image.getWidth(), 160);
    EXPECT_EQ(image.getHeight(), 120);
    const unsigned char* p = image.getData();
    EXPECT_NEAR(p[0], 51, 2);
    EXPECT_NEAR(p[1], 102, 2);
    EXPECT_NEAR(p[2], 153, 2);
}

TEST_F(WindowTest, ContentScaleTwoDoublesTheFrameInPixels) {
    launch();
    CCDirector::sharedDirector()->setContentScaleFactor(2.f);
    std::string path = std::string(QM_TEST_OUTPUT_DIR) + "/window-frame-2x.png";
    std::filesystem::create_directories(QM_TEST_OUTPUT_DIR);
    app.view->captureNextFrame(path);
    CCRunLoop::mainRunLoop()->runFor(0.2);
    CCImage image;
    ASSERT_TRUE(image.initWithImageFile(path.c_str()));
    EXPECT_EQ(image.getWidth(), 320);
    EXPECT_EQ(image.getHeight(), 240);
    EXPECT_EQ(app.view->getFrameSize().width, 160.f) << "the frame stays in points";
    CCDirector::sharedDirector()->setContentScaleFactor(1.f);
}

// The display's size is asked on the connection the window then uses: an X
// server without a session resets when its last client leaves, so closing it
// in between made launches fail with "no display".
TEST_F(WindowTest, TheDisplaysSizeComesFromTheServerAndItsConnectionStaysUp) {
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(CCSDLGLView::usableDisplaySize(&width, &height, &error)) << error;
    EXPECT_EQ(width, 1280) << "the screen xvfb-run is given in tests/CMakeLists.txt";
    EXPECT_EQ(height, 1024);
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    launch();
    EXPECT_TRUE(CCSDLGLView::hasOpenWindow());
}

TEST_F(WindowTest, TypedKeysReachTheFieldOnlyWhileTheKeyboardIsOpen) {
    launch();
    TypedTextRecorder field;
    ASSERT_TRUE(field.attachWithIME());
    push(textEvent("closed"));
    CCRunLoop::mainRunLoop()->runFor(0.05);
    EXPECT_FALSE(SDL_IsTextInputActive()) << "no text input until a field opens the keyboard";

    app.view->setIMEKeyboardState(true);
    EXPECT_TRUE(SDL_IsTextInputActive());
    push(textEvent("a"));
    push(textEvent("中文"));
    push(keyEvent(SDLK_BACKSPACE));
    push(keyEvent(SDLK_RETURN));
    CCRunLoop::mainRunLoop()->runFor(0.05);
    EXPECT_EQ(field.log, (std::vector<std::string>{"a", "中文", "<del>", "\n"}));

    app.view->setIMEKeyboardState(false);
    EXPECT_FALSE(SDL_IsTextInputActive());
    field.detachWithIME();
}

TEST_F(WindowTest, TheMouseIsOneFingerInPointsAndDragsOnlyWhileTheButtonIsDown) {
    launch();
    CCDirector::sharedDirector()->setContentScaleFactor(2.f);
    recordTouches();
    push(mouseMotion(10, 10)); // no button: no touch
    push(mouseButton(SDL_MOUSEBUTTONDOWN, 40, 60));
    push(mouseMotion(50, 64));
    push(mouseButton(SDL_MOUSEBUTTONDOWN, 0, 0, SDL_TOUCH_MOUSEID)); // made up from a finger
    push(mouseButton(SDL_MOUSEBUTTONUP, 52, 66));
    push(mouseMotion(90, 90));
    turn();
    EXPECT_EQ(touches.log, (std::vector<std::string>{"began:0@20,30", "moved:0@25,32", "ended:0@26,33"}));
    EXPECT_EQ(CCGLViewBridge::sharedOpenGLView()->getTouchSlots().getIndexBitsUsed(), 0u);
    CCDirector::sharedDirector()->setContentScaleFactor(1.f);
}

TEST_F(WindowTest, ATwelfthFingerIsDroppedAndLiftedFingersFreeTheirSlots) {
    launch();
    recordTouches();
    for (int i = 0; i < 12; ++i)
        push(finger(SDL_FINGERDOWN, 100 + i, 0.5f, 0.25f));
    push(finger(SDL_FINGERMOTION, 111, 0.6f, 0.25f)); // the dropped finger: nothing
    push(finger(SDL_FINGERUP, 103, 0.5f, 0.5f));
    push(finger(SDL_FINGERDOWN, 200, 0.1f, 0.1f));                // takes the freed slot 3
    push(finger(SDL_FINGERDOWN, 1, 0.f, 0.f, SDL_MOUSE_TOUCHID)); // made up from the mouse
    turn();
    ASSERT_EQ(touches.log.size(), 13u);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(touches.log[i], "began:" + std::to_string(i) + "@80,30");
    EXPECT_EQ(touches.log[11], "ended:3@80,60");
    EXPECT_EQ(touches.log[12], "began:3@16,12");
    EXPECT_EQ(CCGLViewBridge::sharedOpenGLView()->getTouchSlots().getIndexBitsUsed(), 0x7FFu);
}

TEST_F(WindowTest, AMessageBoxFromAWorkerShowsInTheWindowAndHoldsTheTouchesUntilOK) {
    app.width = 320;
    app.height = 480;
    launch();
    TouchCounter* game = TouchCounter::make();
    app.scene->addChild(game);
    // The main thread waits for the worker: the worker must not wait for it.
    std::thread worker([] { ccMessageBox("The connection to the server was lost.", "Network error"); });
    worker.join();
    EXPECT_EQ(CCMessageBoxLayer::getShownCount(), 0u) << "shown by the main thread at its next frame";
    CCRunLoop::mainRunLoop()->runFor(0.1);
    ASSERT_EQ(CCMessageBoxLayer::getShownCount(), 1u);

    std::string path = std::string(QM_TEST_OUTPUT_DIR) + "/window-message-box.png";
    std::filesystem::create_directories(QM_TEST_OUTPUT_DIR);
    app.view->captureNextFrame(path);
    CCRunLoop::mainRunLoop()->runFor(0.1);
    CCImage image;
    EXPECT_TRUE(image.initWithImageFile(path.c_str()));

    // Window pixels count from the top; the window shows the 320 x 480 point
    // frame at twice its size.
    CCRect ok = CCMessageBoxLayer::topBox()->getOKRect();
    int okX = static_cast<int>(2 * (ok.origin.x + ok.size.width / 2));
    int okY = static_cast<int>(2 * (480 - (ok.origin.y + ok.size.height / 2)));
    click(20, 20);
    CCRunLoop::mainRunLoop()->runFor(0.1);
    EXPECT_EQ(game->began, 0) << "the box holds every touch";
    EXPECT_EQ(CCMessageBoxLayer::getShownCount(), 1u);
    click(okX, okY);
    CCRunLoop::mainRunLoop()->runFor(0.1);
    EXPECT_EQ(CCMessageBoxLayer::getShownCount(), 0u) << "OK closes it";
    click(20, 20);
    CCRunLoop::mainRunLoop()->runFor(0.1);
    EXPECT_EQ(game->began, 1) << "the game has its touches back";
}

// Wall-clock frame counts: loose bounds, the point is 30 rather than 60 a second
// and about four while paused.
TEST_F(WindowTest, FramesFollowTheAnimationIntervalInARealWindow) {
    launch();
    CCRunLoop::mainRunLoop()->runFor(0.1);
    int before = app.scene->draws;
    CCRunLoop::mainRunLoop()->runFor(1.0);
    int running = app.scene->draws - before;
    EXPECT_LE(running, 32);
    EXPECT_GE(running, 10);

    CCDirector::sharedDirector()->pause();
    before = app.scene->draws;
    CCRunLoop::mainRunLoop()->runFor(1.0);
    int paused = app.scene->draws - before;
    EXPECT_LE(paused, 5);
    EXPECT_GE(paused, 2);
}

TEST_F(WindowTest, ClosingTheWindowEndsTheApplicationCleanly) {
    // Queued now, read at the loop's first turn once run() has launched. The
    // event queue needs SDL's events up even when no earlier test opened a
    // window in this process.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    EXPECT_EQ(app.run(), 0);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    EXPECT_NE(app.scene, nullptr) << "the game was launched";
    EXPECT_EQ(CCDirector::sharedDirector()->getRunningScene(), nullptr);
    EXPECT_EQ(CCDirector::sharedDirector()->getOpenGLView(), nullptr) << "the window was let go";
    EXPECT_FALSE(CCDirectorCaller::hasSharedDirectorCaller());
    EXPECT_FALSE(CCSDLGLView::hasOpenWindow());
}

} // namespace
