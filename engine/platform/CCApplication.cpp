#include "engine/platform/CCApplication.h"

#include "engine/director/CCDirector.h"
#include "engine/platform/CCDirectorCaller.h"
#include "engine/platform/CCRunLoop.h"
#include "engine/support/CCAutoreleasePool.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCUserSettings.h"

namespace {
CCApplication* s_application = nullptr;
} // namespace

CCApplication::CCApplication() {
    s_application = this;
}

CCApplication::~CCApplication() {
    if (s_application == this)
        s_application = nullptr;
}

CCApplication* CCApplication::sharedApplication() {
    return s_application;
}

int CCApplication::run() {
    // The director hands its interval to the caller from the launch step on.
    CCDirectorCaller::sharedDirectorCaller();
    if (!initInstance() || !applicationDidFinishLaunching()) {
        CCLOGERROR("CCApplication: the launch was refused; the game does not start");
        return 1;
    }
    CCDirectorCaller::sharedDirectorCaller()->startMainLoop();
    CCRunLoop::mainRunLoop()->run();

    // The loop ended (window closed): let the scenes exit and the view go
    // while everything they use is still there.
    CCDirector* director = CCDirector::sharedDirector();
    if (director->getRunningScene() || director->getOpenGLView())
        director->purgeDirector();
    CCDirectorCaller::destroy();
    // What was autoreleased (the view among it, in whichever pool) goes now,
    // so the window closes before run() returns.
    CCPoolManager::sharedPoolManager()->drainAll();
    // The settings the scenes saved on their way out reach the disk first,
    // and a save that failed is tried once more.
    CCUserSettings::writeBeforeExit();
    return 0;
}

void CCApplication::setAnimationInterval(double seconds) {
    CCDirectorCaller::sharedDirectorCaller()->setAnimationInterval(seconds);
}

void CCApplication::statusBarFrame(CCRect* rect) {
    if (rect)
        *rect = CCRectZero;
}
