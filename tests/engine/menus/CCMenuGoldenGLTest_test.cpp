// A screen of the kind the game builds: a coloured background, a dimming
// panel and a menu of image buttons (one pressed, one disabled, one missing
// its art), compared with a reviewed picture in tests/data.
#include <gtest/gtest.h>

#include <vector>

#include "engine/layers/CCLayerColor.h"
#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItemImage.h"
#include "engine/platform/CCGLViewBridge.h"
#include "tests/engine/TestFiles.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/HeadlessDirectorTest.h"

namespace {

// A w x h button: a fill with a one-pixel frame, alpha as given.
void writeButton(const std::string& path, unsigned w, unsigned h, std::vector<unsigned char> fill,
                 std::vector<unsigned char> frame) {
    std::vector<unsigned char> rows;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const auto& c = edge ? frame : fill;
            rows.insert(rows.end(), c.begin(), c.end());
        }
    testfiles::writeFile(path, testfiles::encodePNG(w, h, PNG_COLOR_TYPE_RGBA, 8, rows));
}

class MenuGoldenGLTest : public HeadlessDirectorTest {
protected:
    void SetUp() override {
        HeadlessDirectorTest::SetUp();
        writeButton(folders.bundle("button.png"), 24, 14, {230, 120, 20, 255}, {120, 50, 0, 255});
        writeButton(folders.bundle("button_down.png"), 24, 14, {250, 220, 60, 255}, {120, 50, 0, 255});
        writeButton(folders.bundle("button_off.png"), 24, 14, {160, 160, 160, 128}, {90, 90, 90, 255});
    }
    void TearDown() override {
        CCGLViewBridge::sharedOpenGLView()->getTouchSlots().reset();
        HeadlessDirectorTest::TearDown();
    }
    testfiles::GameFolders folders;
};

TEST_F(MenuGoldenGLTest, AColouredLayerAndAMenuWithAPressedAndADisabledButton) {
    ASSERT_TRUE(start(96, 64));
    CCScene* scene = CCScene::node();
    scene->addChild(CCLayerColor::layerWithColor(ccc4(20, 40, 90, 255)));
    CCLayerColor* panel = CCLayerColor::layerWithColorWidthHeight(ccc4(0, 0, 0, 120), 80, 48);
    panel->setPosition(CCPoint(8, 8));
    scene->addChild(panel);

    CCMenuItemImage* pressed = CCMenuItemImage::itemFromNormalImage("button.png", "button_down.png");
    CCMenuItemImage* plain = CCMenuItemImage::itemFromNormalImage("button.png", "button_down.png");
    CCMenuItemImage* off = CCMenuItemImage::itemFromNormalImage("button.png", "button_down.png",
                                                                "button_off.png", nullptr, nullptr);
    // Missing art is logged and leaves an empty item, not a crash.
    CCMenuItemImage* broken = CCMenuItemImage::itemFromNormalImage("missing.png", nullptr);
    pressed->setPosition(CCPoint(-18, 10));
    plain->setPosition(CCPoint(18, 10));
    off->setPosition(CCPoint(0, -10));
    off->setIsEnabled(false);
    scene->addChild(CCMenu::menuWithItems(pressed, plain, off, broken, nullptr));
    drawFrame(scene);

    // A finger resting on the first button shows it pressed.
    CCGLViewBridge::sharedOpenGLView()->getTouchSlots().touchesBegan({{1, 48 - 18, 32 - 10}});
    EXPECT_TRUE(pressed->getIsSelected());
    EXPECT_EQ(broken->getContentSize().width, 0.f);
    EXPECT_TRUE(golden::matches(drawFrame(), "menu_layer_buttons"));
}

} // namespace
