/*
 * Forwards touch sets to the current delegate and keyboard settings to the director's current
 * view; when the target is missing, the call is dropped. The bridge is made on first use, and an
 * engine purge resets its finger slots while the bridge and its delegate stay.
 */
#include "engine/platform/CCGLViewBridge.h"

#include "engine/director/CCDirector.h"
#include "engine/platform/CCGLView.h"
#include "engine/platform/EGLTouchDelegate.h"
#include "engine/support/CCWorldReset.h"

// The initialiser runs once, so the purge is registered once. Its callback looks the bridge up
// when it runs, because the bridge does not exist yet at registration.
CCGLViewBridge* CCGLViewBridge::sharedOpenGLView() {
    // Never destroyed: touches may still be handed over while statics go away.
    static CCGLViewBridge* s_bridge = [] {
        // Fingers still down in one test must not be down in the next.
        ccRegisterWorldPurge("CCGLViewBridge", kCCPurgeEngine,
                             [] { sharedOpenGLView()->getTouchSlots().reset(); });
        return new CCGLViewBridge();
    }();
    return s_bridge;
}

void CCGLViewBridge::touchesBegan(CCSet* touches) {
    if (m_pDelegate)
        m_pDelegate->touchesBegan(touches, nullptr);
}

void CCGLViewBridge::touchesMoved(CCSet* touches) {
    if (m_pDelegate)
        m_pDelegate->touchesMoved(touches, nullptr);
}

void CCGLViewBridge::touchesEnded(CCSet* touches) {
    if (m_pDelegate)
        m_pDelegate->touchesEnded(touches, nullptr);
}

void CCGLViewBridge::touchesCancelled(CCSet* touches) {
    if (m_pDelegate)
        m_pDelegate->touchesCancelled(touches, nullptr);
}

// The view is fetched on each call because the director may replace it. A setting made while there
// is no view is not kept for a later one.
void CCGLViewBridge::setIMEKeyboardState(bool open) {
    if (CCGLView* view = CCDirector::sharedDirector()->getOpenGLView())
        view->setIMEKeyboardState(open);
}

void CCGLViewBridge::setReturnKeyType(int type) {
    if (CCGLView* view = CCDirector::sharedDirector()->getOpenGLView())
        view->setReturnKeyType(type);
}

void CCGLViewBridge::setKeyboardType(int type) {
    if (CCGLView* view = CCDirector::sharedDirector()->getOpenGLView())
        view->setKeyboardType(type);
}
