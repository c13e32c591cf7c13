// A small scene of the game's kind in a real window: a menu item opens a text
// field's keyboard, typed text (ASCII and Chinese) lands in the field,
// Backspace takes one character off, Enter ends the input. Driven by SDL events
// pushed into the window's queue, as the X server would deliver them; a
// screenshot of the window is kept in the test output.
#include <GLES/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItemSprite.h"
#include "engine/nodes/CCScene.h"
#include "engine/platform/CCApplication.h"
#include "engine/platform/CCDirectorCaller.h"
#include "engine/platform/CCRunLoop.h"
#include "engine/platform/sdl/CCSDLGLView.h"
#include "engine/support/CCAutoreleasePool.h"
#include "engine/support/CCImage.h"
#include "engine/textinput/CCTextFieldTTF.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/window/WindowEvents.h"

namespace {

using namespace windowevents;

const bool kTestFonts = (testfiles::useTestFonts(), true);

constexpr int kWidth = 320;
constexpr int kHeight = 480;
// Where the button and the field sit, in scene points (origin bottom left).
const CCPoint kButtonAt(160, 320);
const CCPoint kFieldAt(160, 220);

// The demo screen: a dark-blue layer, a gold "Enter your name" button and a
// name field under it. A tap on the button opens the field's keyboard.
class DemoLayer : public CCLayerColor {
public:
    static DemoLayer* make() {
        auto* layer = new DemoLayer();
        layer->initWithColor(ccc4(24, 48, 96, 255));
        layer->autorelease();
        return layer;
    }
    bool initWithColor(const ccColor4B& color) override {
        if (!CCLayerColor::initWithColor(color))
            return false;
        CCLabelTTF* label =
            CCLabelTTF::labelWithString("Enter your name", "Helvetica-Bold", 24, CCImage::kStyleGold);
        CCLabelTTF* pressed =
            CCLabelTTF::labelWithString("Enter your name", "Helvetica-Bold", 24, CCImage::kStyleWhite);
        CCMenuItemSprite* button =
            CCMenuItemSprite::itemFromNormalSprite(label, pressed, this, menu_selector(DemoLayer::onButton));
        CCMenu* menu = CCMenu::menuWithItem(button);
        CCSize win = CCDirector::sharedDirector()->getWinSize();
        // Menu items are placed from the window's centre.
        button->setPosition(CCPoint(kButtonAt.x - win.width / 2, kButtonAt.y - win.height / 2));
        addChild(menu);

        field = CCTextFieldTTF::textFieldWithPlaceHolder("your name here", "Helvetica", 22);
        field->setPosition(kFieldAt);
        addChild(field);
        return true;
    }
    void onButton(CCObject*) {
        ++taps;
        field->attachWithIME();
    }

    CCTextFieldTTF* field = nullptr; // a child
    int taps = 0;
};

class DemoApp : public CCApplication {
public:
    bool initInstance() override {
        std::string error;
        CCSDLGLView* view = CCSDLGLView::create(kWidth, kHeight, "Quilmora demo", &error);
        EXPECT_NE(view, nullptr) << error;
        if (!view)
            return false;
        window = view;
        CCDirector::sharedDirector()->setOpenGLView(view);
        CCDirector::sharedDirector()->setProjection(kCCDirectorProjection2D);
        return true;
    }
    bool applicationDidFinishLaunching() override {
        CCScene* scene = CCScene::node();
        layer = DemoLayer::make();
        scene->addChild(layer);
        CCDirector::sharedDirector()->setAnimationInterval(1.0 / 30);
        CCDirector::sharedDirector()->runWithScene(scene);
        return true;
    }
    CCSDLGLView* window = nullptr;
    DemoLayer* layer = nullptr;
};

// A click at a scene point: the window's pixels count from the top, and the
// window may show the scene at another size than its points (scale 2 fits).
void clickAt(SDL_Window* window, const CCPoint& at) {
    int width = kWidth, height = kHeight;
    SDL_GetWindowSize(window, &width, &height);
    click(static_cast<int>(at.x * width / kWidth), static_cast<int>((kHeight - at.y) * height / kHeight));
}

void runFor(double seconds) {
    CCRunLoop::mainRunLoop()->runFor(seconds);
}

TEST(DemoSceneWindowTest, AClickOpensTheFieldAndTypedTextLandsInIt) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    DemoApp app;
    ASSERT_TRUE(app.initInstance());
    CCDirectorCaller::sharedDirectorCaller();
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    CCDirectorCaller::sharedDirectorCaller()->startMainLoop();
    runFor(0.2);
    CCTextFieldTTF* field = app.layer->field;
    EXPECT_FALSE(SDL_IsTextInputActive());

    clickAt(app.window->getWindow(), CCPoint(20, 20)); // beside the button: nothing
    push(textEvent("ignored"));                        // the keyboard is closed
    runFor(0.1);
    EXPECT_EQ(app.layer->taps, 0);

    clickAt(app.window->getWindow(), kButtonAt);
    runFor(0.1);
    EXPECT_EQ(app.layer->taps, 1) << "the menu item fired";
    EXPECT_TRUE(field->isAttachedWithIME());
    EXPECT_TRUE(SDL_IsTextInputActive()) << "the keyboard's text input is on";

    push(textEvent("Hello "));
    push(textEvent("世界"));
    runFor(0.1);
    EXPECT_STREQ(field->getString(), "Hello 世界");
    EXPECT_EQ(field->getCharCount(), 8);

    push(keyEvent(SDLK_BACKSPACE));
    runFor(0.1);
    EXPECT_STREQ(field->getString(), "Hello 世") << "one UTF-8 character went";
    EXPECT_EQ(field->getCharCount(), 7);

    std::filesystem::create_directories(QM_TEST_OUTPUT_DIR);
    std::string shot = std::string(QM_TEST_OUTPUT_DIR) + "/window-demo.png";
    std::filesystem::remove(shot);
    app.window->captureNextFrame(shot);
    runFor(0.1);
    CCImage image;
    ASSERT_TRUE(image.initWithImageFile(shot.c_str())) << "the screenshot was written";
    EXPECT_EQ(image.getWidth(), kWidth);
    EXPECT_EQ(image.getHeight(), kHeight);
    // The corner shows the layer's dark blue.
    const unsigned char* p = image.getData();
    EXPECT_EQ(p[0], 24);
    EXPECT_EQ(p[1], 48);
    EXPECT_EQ(p[2], 96);

    push(keyEvent(SDLK_RETURN));
    runFor(0.1);
    EXPECT_FALSE(field->isAttachedWithIME()) << "Enter ends the input";
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_STREQ(field->getString(), "Hello 世");

    CCDirector* director = CCDirector::sharedDirector();
    director->end();
    director->mainLoop();
    CCDirectorCaller::destroy();
    CCPoolManager::sharedPoolManager()->pop();
}

} // namespace
