#pragma once
// The menu side's node layout for page tests, headless on a manual clock: a
// 320 x 480 view at content scale 2 (the game's "-hd" pictures) whose root node
// is scaled as the menu scene scales it on a phone (half the content scale), so
// design units (640 x 960) are the view's pixels. The root holds the view
// container (tag 0) and the top layer (tag 2), as the menu scene does.
//
// Touches are given in design units from the bottom left; sounds and the
// tutorial arrow are recorded; the settings file lives in a private folder;
// the inertia's processor clock is a manual one that moves with the frames
// unless a test moves it itself.
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "services/PlatformShell.h"
#include "common/SoundManager.h"
#include "common/pages/Navigator.h"
#include "common/pages/NavigatorView.h"
#include "common/pages/NavigatorViewGroup.h"
#include "engine/platform/CCGLViewBridge.h"
#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/support/CCUserSettings.h"
#include "engine/support/CCWorldReset.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "tests/engine/TestFiles.h"
#include "tests/support/HeadlessDirectorTest.h"
#include "tests/support/SoundRecorder.h"

namespace pagetest {

// One frame of a test sheet: a solid block of colour (RGBA).
struct TestFrame {
    std::string name;
    int width;
    int height;
    uint32_t rgba;
};

// Writes "<sheet>.plist" and "<sheet>.png" into the bundle: the frames stacked
// top to bottom, each a solid block.
inline void writeSheet(const testfiles::GameFolders& folders, const std::string& sheet,
                       const std::vector<TestFrame>& frames) {
    int width = 1, height = 0;
    for (const TestFrame& f : frames) {
        width = std::max(width, f.width);
        height += f.height;
    }
    std::vector<unsigned char> pixels(size_t(width) * std::max(height, 1) * 4, 0);
    std::string list = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>";
    int y = 0;
    for (const TestFrame& f : frames) {
        for (int row = y; row < y + f.height; ++row)
            for (int x = 0; x < f.width; ++x) {
                unsigned char* p = &pixels[(size_t(row) * width + x) * 4];
                p[0] = f.rgba >> 24;
                p[1] = f.rgba >> 16 & 0xFF;
                p[2] = f.rgba >> 8 & 0xFF;
                p[3] = f.rgba & 0xFF;
            }
        std::string rect = "{{0," + std::to_string(y) + "},{" + std::to_string(f.width) + "," +
                           std::to_string(f.height) + "}}";
        std::string size = "{" + std::to_string(f.width) + "," + std::to_string(f.height) + "}";
        list += "<key>" + f.name + "</key><dict><key>frame</key><string>" + rect +
                "</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                "<key>sourceColorRect</key><string>{{0,0}," +
                size + "}</string><key>sourceSize</key><string>" + size + "</string></dict>";
        y += f.height;
    }
    list += "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>"
            "<string>" +
            sheet + ".png</string></dict></dict></plist>";
    testfiles::writeFile(folders.bundle(sheet + ".plist"), list);
    testfiles::writeFile(folders.bundle(sheet + ".png"),
                         testfiles::encodePNG(width, std::max(height, 1), PNG_COLOR_TYPE_RGBA, 8, pixels));
}

// A solid PNG file in the bundle; its full path.
inline std::string writePicture(const testfiles::GameFolders& folders, const std::string& name, int width,
                                int height, uint32_t rgba) {
    std::vector<unsigned char> pixels(size_t(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = rgba >> 24;
        pixels[i + 1] = rgba >> 16 & 0xFF;
        pixels[i + 2] = rgba >> 8 & 0xFF;
        pixels[i + 3] = rgba & 0xFF;
    }
    testfiles::writeFile(folders.bundle(name),
                         testfiles::encodePNG(width, height, PNG_COLOR_TYPE_RGBA, 8, pixels));
    return folders.bundle(name);
}

class PagesGLTest : public HeadlessDirectorTest {
protected:
    void SetUp() override {
        testfiles::useTestFonts();
        HeadlessDirectorTest::SetUp();
        ASSERT_TRUE(start(320, 480, 2.f));
        SoundManager::instance()->setOutput(&sound);
        setPlatformShell(&shell);
        NavigatorView::setProcessorClock(&cpu);
        scene = CCScene::node();
        root = CCNode::node();
        root->setScale(director->getContentScaleFactor() * 0.5f);
        scene->addChild(root, 1, 1);
        container = CCNode::node();
        root->addChild(container, 0, 0);
        topLayer = CCNode::node();
        root->addChild(topLayer, 2, 2);
        Navigator::shared()->setViewContainer(container);
        Navigator::shared()->setGameScene(scene);
        director->runWithScene(scene);
        frame();
    }
    void TearDown() override {
        slots().reset();
        for (int tab = 0; tab < kNavigatorTabCount; ++tab)
            NavigatorViewGroup::setRootViewFactory(tab, nullptr);
        ccResetWorld();
        HeadlessDirectorTest::TearDown();
        NavigatorView::setProcessorClock(nullptr);
        SoundManager::instance()->setOutput(nullptr);
        setPlatformShell(nullptr);
    }

    // One frame of 1/30 s; the processor clock moves with it.
    void frame() {
        clock.advance(1.0 / 30);
        cpu.advance(1.0 / 30);
        director->mainLoop();
    }
    // One frame dt seconds after the last, for timings finer than a frame.
    void tick(double dt) {
        clock.advance(dt);
        cpu.advance(dt);
        director->mainLoop();
    }
    // Frames until at least `seconds` have passed.
    void run(double seconds) {
        for (int i = 0; i < int(seconds * 30 + 0.999); ++i)
            frame();
    }

    // Fingers in design units from the bottom left.
    static CCTouchSlots& slots() { return CCGLViewBridge::sharedOpenGLView()->getTouchSlots(); }
    static std::vector<CCPlatformTouch> at(float x, float y, intptr_t finger) {
        return {{finger, x / 2, 480.f - y / 2}};
    }
    void down(float x, float y, intptr_t finger = 1) { slots().touchesBegan(at(x, y, finger)); }
    void move(float x, float y, intptr_t finger = 1) { slots().touchesMoved(at(x, y, finger)); }
    void up(float x, float y, intptr_t finger = 1) { slots().touchesEnded(at(x, y, finger)); }
    void tap(float x, float y) {
        down(x, y);
        up(x, y);
    }

    testfiles::GameFolders folders;
    SoundRecorder sound;
    RecordingPlatformShell shell;
    CCManualClock cpu;
    CCScene* scene = nullptr;
    CCNode* root = nullptr;
    CCNode* container = nullptr;
    CCNode* topLayer = nullptr;
};

} // namespace pagetest
