// The script runner on the headless game: lines due at one time run in their
// order, each on what the one before it left, so a screenshot is the screen
// as it stood before the line after it, whatever that line does.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell/ScriptedRun.h"
#include "engine/platform/CCHtmlPainter.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/nodes/CCScene.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ScreenTest.h"

namespace {

const ccColor3B kRed = {255, 0, 0};
const ccColor3B kBlue = {0, 0, 255};

// A screen that turns from red to blue at the first tap.
class TapTurnsBlue : public CCLayerColor {
public:
    static TapTurnsBlue* create() {
        auto* layer = new TapTurnsBlue();
        layer->initWithColor(ccc4(kRed.r, kRed.g, kRed.b, 255));
        layer->setIsTouchEnabled(true);
        layer->autorelease();
        return layer;
    }
    void ccTouchesEnded(CCSet*, CCEvent*) override { setColor(kBlue); }
};

class ScriptedRunGLTest : public ScreenTest {
protected:
    // Plays the script on the screen until its last line has run (or, when
    // not `toItsEnd`, for two seconds).
    void play(const std::string& script, bool toItsEnd = true) {
        CCScene* scene = CCScene::node();
        scene->addChild(TapTurnsBlue::create());
        show(scene);
        std::vector<ScriptStep> steps;
        std::string error;
        ASSERT_TRUE(parseScript(script, &steps, &error)) << error;
        ScriptPlayer::start(steps);
        advance(2.0);
        if (toItsEnd) {
            ASSERT_NE(log().text().find("script: the last line ran"), std::string::npos) << log().text();
        }
    }
    // The colour in the middle of a screenshot the script took.
    ccColor3B shotColour(const std::string& file) {
        golden::Picture picture;
        if (!golden::readPNG(file, &picture) || picture.width == 0) {
            ADD_FAILURE() << "no picture " << file;
            return {};
        }
        const size_t at = (static_cast<size_t>(picture.height / 2) * picture.width + picture.width / 2) * 4;
        return {picture.rgba[at], picture.rgba[at + 1], picture.rgba[at + 2]};
    }
    static bool same(const ccColor3B& a, const ccColor3B& b) {
        return a.r == b.r && a.g == b.g && a.b == b.b;
    }
    std::string shot(const std::string& name) {
        std::filesystem::create_directories(cachesDir());
        return (std::filesystem::path(cachesDir()) / name).string();
    }
};

// A screenshot and then a tap at one second: the picture is the screen before
// the tap; the next screenshot at that second shows what the tap did.
TEST_F(ScriptedRunGLTest, AScreenshotShowsTheScreenBeforeTheLinesAfterIt) {
    play("at 0.5 screenshot " + shot("before.png") + "\n" + //
         "at 0.5 tap 160 240\n" +                           //
         "at 0.5 screenshot " + shot("after.png") + "\n" +  //
         "at 0.5 screenshot " + shot("after-again.png") + "\n");
    EXPECT_TRUE(same(shotColour(shot("before.png")), kRed));
    EXPECT_TRUE(same(shotColour(shot("after.png")), kBlue));
    EXPECT_TRUE(same(shotColour(shot("after-again.png")), kBlue));
}

// Lines at different times were always apart; so they stay.
TEST_F(ScriptedRunGLTest, LinesAtDifferentTimesTakeTheirOwnFrames) {
    play("at 0.5 screenshot " + shot("first.png") + "\n" + //
         "at 0.8 tap 160 240\n" +                          //
         "at 1.0 screenshot " + shot("second.png") + "\n");
    EXPECT_TRUE(same(shotColour(shot("first.png")), kRed));
    EXPECT_TRUE(same(shotColour(shot("second.png")), kBlue));
}

// A wait for the screen holds while a notice page is still being drawn, in a
// process of its own, however long that takes a busy machine: until its
// answer the page's view shows nothing, and a screenshot after the wait would
// picture an empty panel. Once the page is done, the same wait is met.
TEST_F(ScriptedRunGLTest, AWaitHoldsWhileANoticePageIsBeingDrawn) {
    // The painter's settings are put back however the test ends.
    struct SettingsKept {
        const CCHtmlPainter::Settings saved = CCHtmlPainter::settings();
        ~SettingsKept() { CCHtmlPainter::settings() = saved; }
    } kept;
    const std::string silent = shot("silent-painter");
    { std::ofstream(silent) << "#!/bin/sh\nexec sleep 60\n"; }
    std::filesystem::permissions(silent, std::filesystem::perms::owner_all);
    CCHtmlPainter::settings().program = silent;
    CCHtmlPaintRequest request;
    request.page = "<p>notice</p>";
    request.width = request.viewHeight = 100;
    CCHtmlPainter painter;
    painter.start(request);
    ASSERT_EQ(CCHtmlPainter::drawingCount(), 1);
    for (const char* wait : {"wait idle 1", "wait shown CCScene 1"}) {
        SCOPED_TRACE(wait);
        log().clear();
        play(std::string("at 0.2 ") + wait + "\n", false);
        EXPECT_TRUE(ScriptPlayer::runFailed()) << log().text();
    }
    painter.stop();
    log().clear();
    play("at 0.2 wait idle 1\n");
    EXPECT_FALSE(ScriptPlayer::runFailed()) << log().text();
}

} // namespace
