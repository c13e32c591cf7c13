// The game in a real window on an X server (run under xvfb-run): launch, the
// login blocker, tap to start, the login against the fixture server and the
// root menu scene, driven by a script as a player's clicks would come; and
// the window's focus and minimise events as the application's lifecycle.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/shell/AppController.h"
#include "engine/director/CCDirector.h"
#include "engine/director/CCScheduler.h"
#include "engine/platform/sdl/CCSDLGLView.h"
#include "tests/support/XWindowProbe.h"
#include "engine/platform/CCFileRoots.h"
#include "net/config/GameConfig.h"
#include "tools/fixture-server/FixtureServer.h"

namespace fs = std::filesystem;

class GameWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("FONTCONFIG_FILE", QM_TEST_FONTCONFIG_FILE, 1);
        std::string pattern = (fs::temp_directory_path() / "qm-window-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        CCFileRoots::setBundleDir(QM_GAME_BUNDLE_DIR);
        CCFileRoots::setDocumentsDir(m_dir + "/documents/");
        CCFileRoots::setCachesDir(m_dir + "/caches/");
        ASSERT_TRUE(m_server.start());
        GameConfig::shared().setOverride(GameConfig::kGameServerHost, m_server.host());
        GameConfig::shared().setOverride(GameConfig::kNoticeServerHost, m_server.host());
    }
    void TearDown() override {
        GameConfig::shared().clearOverrides();
        m_server.stop();
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    std::string m_dir;
    FixtureServer m_server;
};

TEST_F(GameWindowTest, AScriptedPlayerLogsInAndReachesTheMenus) {
    LaunchOptions options;
    options.window = true;
    const std::string shot = m_dir + "/menus.png";
    // Generous times: the platform login and the resource check must be done
    // before the taps even on a loaded machine; a tap too many lands on a
    // disabled button or the empty menus and changes nothing.
    options.scriptText = "at 3 tap 160 240\n" // the login blocker goes
                         "at 6 tap 160 240\n" // (again, should the platform have been slow)
                         "at 8 tap 160 312\n" // tap to start
                         "at 10 tap 160 312\n"
                         "at 16 screenshot " +
                         shot +
                         "\n"
                         "at 16.5 quit\n";
    AppController controller;
    ASSERT_EQ(controller.run(options), 0);

    std::vector<std::string> acts;
    for (const FixtureRecord& record : m_server.records())
        acts.push_back(record.act);
    // On a loaded machine the second start tap can land while the menus fade
    // in, on the start button the task list gave back: the login is repeated
    // then, and nothing else is asked.
    ASSERT_GE(acts.size(), 2u);
    for (size_t i = 0; i < acts.size(); ++i)
        EXPECT_EQ(acts[i], i % 2 == 0 ? "user/login" : "task/all") << "act " << i;
    EXPECT_LE(acts.size(), 4u);
    EXPECT_TRUE(fs::exists(shot) && fs::file_size(shot) > 0) << "the menus were pictured";
}

// Looks at the game's window from the X server once the game runs.
class WindowLook : public CCObject {
public:
    void look(float) {
        auto* view = dynamic_cast<CCSDLGLView*>(CCDirector::sharedDirector()->getOpenGLView());
        if (!view)
            return;
        CCScheduler::sharedScheduler()->unscheduleSelector(schedule_selector(WindowLook::look), this);
        const xwindow::Handle x = xwindow::of(view->getWindow());
        screen = xwindow::screenSize(x);
        window = xwindow::size(x);
        contentScale = CCDirector::sharedDirector()->getContentScaleFactor();
        CCFramePixels frame;
        if (view->readPixels(&frame))
            frameSize = CCSize(float(frame.width), float(frame.height));
    }
    CCSize screen, window, frameSize;
    float contentScale = 0;
};

// Run on two X screens (see tests/CMakeLists.txt): on each the window is the
// largest of the game's aspect that fits, and the game draws its full-size
// frame at content scale 2 whatever the window.
TEST_F(GameWindowTest, TheWindowIsTheLargestOfTheGamesAspectThatFitsTheDisplay) {
    LaunchOptions options;
    options.window = true;
    options.scriptText = "at 2 quit\n";
    WindowLook look;
    // Looked at on the first frame with the window up: on a loaded machine one
    // slow frame can carry the game's clock past the quit at once.
    CCScheduler::sharedScheduler()->scheduleSelector(schedule_selector(WindowLook::look), &look, 0.f, false);
    AppController controller;
    ASSERT_EQ(controller.run(options), 0);

    struct Case {
        CCSize screen, window;
    };
    const Case cases[] = {{{1280, 1024}, {640, 960}}, {{1280, 720}, {480, 720}}, {{1920, 1080}, {640, 960}}};
    const Case* expected = nullptr;
    for (const Case& c : cases)
        if (c.screen.equalToSize(look.screen))
            expected = &c;
    ASSERT_NE(expected, nullptr) << "no case for a screen of " << look.screen.width << " x "
                                 << look.screen.height;
    EXPECT_EQ(look.window.width, expected->window.width);
    EXPECT_EQ(look.window.height, expected->window.height);
    EXPECT_EQ(look.contentScale, 2.f);
    EXPECT_EQ(look.frameSize.width, 640.f);
    EXPECT_EQ(look.frameSize.height, 960.f);
}
