/*
 * Carries one launch from its options to an exit status. run() turns the script and the timed end
 * into a single step list, makes a windowed or headless view, hands it to m_delegate and leaves
 * the remaining set-up in a launch hook before entering the delegate's run. While a windowed run
 * lasts, the controller also receives the lifecycle events and passes them to the director, the
 * delegate or the caches.
 */
#include "app/shell/AppController.h"

#include <cstdio>

#include "services/InAppVynPurchaseHelper.h"
#include "services/PlatformServices.h"
#include "services/SettingsSaveAlert.h"
#include "services/VynAccountService.h"
#include "app/platform/ThirdPartyClients.h"
#include "app/platform/ViewFit.h"
#include "app/shell/DesktopShell.h"
#include "app/shell/LoginBlocker.h"
#include "app/shell/ScriptedRun.h"
#include "app/wiring/GameLayerHooksInstall.h"
#include "app/wiring/TutorialScreensInstall.h"
#include "common/GameRandom.h"
#include "engine/director/CCDirector.h"
#include "engine/platform/headless/CCHeadlessGLView.h"
#include "engine/platform/sdl/CCSDLGLView.h"
#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/support/CCLog.h"
#include "engine/textures/CCTextureCache.h"
#include "net/config/GameConfig.h"

AppController::~AppController() {
    // The event watch must not be left holding a pointer to a destroyed controller.
    watchDesktopLifecycle(nullptr);
}

int AppController::run(const LaunchOptions& options) {
    VynAccountService::guardAccountIdInSettings();
    GameConfig& config = GameConfig::shared();
    startAnalyticsClient(config.get(GameConfig::kAnalyticsKey));
    startCrashReportClient(config.get(GameConfig::kCrashReportKey), true);

    std::vector<ScriptStep> steps;
    if (!options.scriptText.empty()) {
        std::string error;
        // Parsed before any view is made, so a bad script ends the run with status 2 without
        // opening a window.
        if (!parseScript(options.scriptText, &steps, &error)) {
            std::fprintf(stderr, "quilmora: script %s\n", error.c_str());
            return 2;
        }
    }
    // The picture step goes in ahead of the ending step: with seconds at 5 and a screenshot asked
    // for, both have at = 5 and the picture stands first in the list.
    if (options.seconds >= 0) {
        if (!options.screenshot.empty()) {
            ScriptStep shot;
            shot.at = options.seconds;
            shot.kind = ScriptStep::Kind::Screenshot;
            shot.text = options.screenshot;
            steps.push_back(shot);
        }
        ScriptStep quit;
        quit.at = options.seconds;
        steps.push_back(quit);
    }

    // The view is the game's design at content scale 2 whatever the window:
    // a window of the design's aspect that fits the size asked for and the
    // display shows the frame scaled (headless frames are the design's size).
    std::string error;
    CCGLView* view = nullptr;
    if (options.window) {
        int displayWidth = 0, displayHeight = 0;
        CCSize display;
        // An error starting with "no display" leaves view null, and the run ends with status 1
        // below. Other failures only leave display empty, so the asked size alone decides the
        // window.
        if (CCSDLGLView::usableDisplaySize(&displayWidth, &displayHeight, &error))
            display = CCSize(float(displayWidth), float(displayHeight));
        else if (error.rfind("no display", 0) != 0)
            CCLOGWARN("window: %s; the window is not fitted to the display", error.c_str());
        const CCSize window =
            fitGameWindow(CCSize(float(options.widthPixels), float(options.heightPixels)), display);
        if (error.rfind("no display", 0) != 0)
            view = CCSDLGLView::create(kGameViewWidthPoints, kGameViewHeightPoints,
                                       static_cast<int>(window.width), static_cast<int>(window.height),
                                       getBundleDisplayName().c_str(), &error);
    } else {
        view =
            CCHeadlessGLView::create(kGameViewWidthPoints, kGameViewHeightPoints, kGameContentScale, &error);
    }
    if (!view) {
        std::fprintf(stderr, "quilmora: %s\n", error.c_str());
        return 1;
    }
    m_delegate.setGLView(view);
    CCDirector::sharedDirector()->setDrawsOnDemand(options.drawsOnDemand);
    // Steps and options are captured by value, so the hook holds its own copies. Seeding comes
    // ahead of the installers and the script, so whatever they draw from GameRandom already
    // follows the seed.
    m_delegate.setLaunchHook([steps, options] {
        if (options.seeded)
            GameRandom::shared()->seed(options.seed);
        DesktopShell::install();
        installSettingsSaveAlert();
        installGameLayerHooks();
        installTutorialScreens();
        coverWithLoginBlocker();
        if (!steps.empty())
            ScriptPlayer::start(steps);
    });
    if (options.window)
        watchDesktopLifecycle(this);
    const int status = m_delegate.run();
    // In a headless run no watch was added, and this call then leaves SDL alone.
    watchDesktopLifecycle(nullptr);
    // A script's failed wait or check is the run's failure.
    return status == 0 && ScriptPlayer::runFailed() ? 3 : status;
}

void AppController::coverWithLoginBlocker() {
    LoginBlocker::shared()->install();
    // A logout of the store platform: back to the start screen forgetting the
    // player, under the blocker again.
    InAppVynPurchaseHelper::sharedHelper()->setLoginoutblack([] {
        // The blocker is installed directly here rather than through coverWithLoginBlocker(), so
        // this handler does not replace itself while it is running.
        restartGame();
        LoginBlocker::shared()->install();
    });
}

void AppController::applicationWillResignActive() {
    CCDirector::sharedDirector()->pause();
}

void AppController::applicationDidBecomeActive() {
    CCDirector::sharedDirector()->resume();
}

void AppController::applicationDidEnterBackground() {
    m_delegate.applicationDidEnterBackground();
}

void AppController::applicationWillEnterForeground() {
    m_delegate.applicationWillEnterForeground();
}

void AppController::applicationDidReceiveMemoryWarning() {
    CCLOGWARN("memory warning: the engine's caches are let go");
    CCDirector::sharedDirector()->purgeCachedData();
    CCTextureCache::sharedTextureCache()->removeAllTextures();
    CCSpriteFrameCache::sharedSpriteFrameCache()->removeUnusedSpriteFrames();
}
