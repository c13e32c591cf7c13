#include "app/shell/LoginBlocker.h"

#include "services/InAppVynPurchaseHelper.h"
#include "engine/platform/CCGLViewBridge.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCWorldReset.h"

namespace {
LoginBlocker* s_blocker = nullptr;
} // namespace

LoginBlocker* LoginBlocker::shared() {
    if (!s_blocker) {
        s_blocker = new LoginBlocker();
        ccRegisterWorldPurge("LoginBlocker", kCCPurgeScreens, &LoginBlocker::purge);
    }
    return s_blocker;
}

void LoginBlocker::purge() {
    if (!s_blocker)
        return;
    s_blocker->remove();
    delete s_blocker;
    s_blocker = nullptr;
}

void LoginBlocker::install() {
    if (m_bInstalled)
        return;
    CCGLViewBridge* bridge = CCGLViewBridge::sharedOpenGLView();
    m_pEngine = bridge->getTouchDelegate();
    bridge->setTouchDelegate(this);
    m_bInstalled = true;
}

void LoginBlocker::remove() {
    if (!m_bInstalled)
        return;
    CCGLViewBridge* bridge = CCGLViewBridge::sharedOpenGLView();
    // Someone else may have taken the bridge meanwhile (a new director view).
    if (bridge->getTouchDelegate() == this)
        bridge->setTouchDelegate(m_pEngine);
    m_pEngine = nullptr;
    m_bInstalled = false;
}

void LoginBlocker::touchesEnded(CCSet*, CCEvent*) {
    InAppVynPurchaseHelper* helper = InAppVynPurchaseHelper::sharedHelper();
    if (helper->isLogined()) {
        remove();
    } else {
        CCLOGINFO("login blocker: not logged in to the store platform; logging in again");
        helper->reLogin();
    }
}
