/*
 * Connects the application's launch, background and foreground events to the director, the audio
 * engine and the session registry. Launch has to come first, because it configures the shared
 * director and runs the scene that later pauses and resumes act on. Leaving and returning both
 * measure the server time against the session start: one decides whether the play time is logged,
 * the other whether an alert leads the player through onDateChangedOk back to the start screen.
 */
#include "app/shell/AppDelegate.h"

#include "services/PlatformServices.h"
#include "app/shell/AppLauchLayer.h"
#include "app/shell/GameEntry.h"
#include "app/shell/UpdateSourceLayer.h"
#include "common/popups/CPAlert.h"
#include "engine/director/CCDirector.h"
#include "engine/platform/CCAudioEngine.h"
#include "engine/support/CCPointExtension.h"
#include "net/session/GameLogs.h"
#include "net/session/TelCom.h"

bool AppDelegate::initInstance() {
    return true;
}

bool AppDelegate::applicationDidFinishLaunching() {
    CCDirector* director = CCDirector::sharedDirector();
    if (m_pView)
        director->setOpenGLView(m_pView);
    director->enableRetinaDisplay(true);
    director->setProjection(kCCDirectorProjection2D);
    director->setDepthTest(false);
    // The floating 1.0 matters: in integers 1 / 30 would be 0 instead of a thirtieth of a second.
    director->setAnimationInterval(1.0 / 30);
    director->runWithScene(AppLauchLayer::scene());
    if (m_launchHook)
        m_launchHook();
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    TelCom* registry = TelCom::shared();
    const long long start = registry->getSessionStart();
    const long long now = static_cast<long long>(registry->getServerTime());
    // A session started at 1000 and left at 1014 has lasted 14 and is skipped; left at 1015 it is
    // reported.
    if (start != 0 && now - start >= kPlayTimeThreshold) {
        // The header's stamina countdown stops here; the way back advances it
        // by the time away from this stamp.
        JSONNode record = registry->getUserInfo();
        record.erase("userInfo_powerTimer");
        record.push_back("userInfo_powerTimer", JSONNode(now));
        sendPlayTimeLog();
    }
    CCDirector* director = CCDirector::sharedDirector();
    director->stopAnimation();
    director->pause();
    CCAudioEngine::sharedEngine()->pauseBackgroundMusic();
}

void AppDelegate::applicationWillEnterForeground() {
    CCDirector* director = CCDirector::sharedDirector();
    // Undoes the background steps in reverse: the pause came last, so it is lifted first.
    director->resume();
    director->startAnimation();
    CCAudioEngine::sharedEngine()->resumeBackgroundMusic();
    TelCom* registry = TelCom::shared();
    registry->refreshUserinfo(1); // the header, when there is one, catches the stamina up
    const long long start = registry->getSessionStart();
    const long long now = static_cast<long long>(registry->getServerTime());
    // Measures elapsed seconds, not calendar days: 86399 gives no alert, 86400 does, and passing
    // midnight alone changes nothing.
    if (start != 0 && now - start >= kDaySeconds) {
        CPAlert* alert = CPAlert::create(getLocalizedString("日期已更新，请重新登录！").c_str(),
                                         getLocalizedString("日期更新").c_str(), CPAlert::kOneButton);
        alert->setTarget(this, menu_selector(AppDelegate::onDateChangedOk));
        alert->show();
    }
}

void AppDelegate::onDateChangedOk(CCObject*) {
    leaveGameScene();
    CCDirector::sharedDirector()->replaceScene(UpdateSourceLayer::scene(0));
}
