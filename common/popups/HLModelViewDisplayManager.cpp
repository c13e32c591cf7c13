#include "common/popups/HLModelViewDisplayManager.h"

#include "engine/director/CCDirector.h"
#include "engine/director/CCScheduler.h"
#include "engine/nodes/CCScene.h"
#include "engine/support/CCWorldReset.h"

namespace {
HLModelViewDisplayManager* s_manager = nullptr;
// Long enough for the caller to finish building the box in this frame.
constexpr float kShowDelaySeconds = 0.05f;
} // namespace

HLModelViewDisplayManager* HLModelViewDisplayManager::sharedManager() {
    if (!s_manager) {
        s_manager = new HLModelViewDisplayManager();
        ccRegisterWorldPurge("HLModelViewDisplayManager", kCCPurgeCommon, &purgeSharedManager);
    }
    return s_manager;
}

void HLModelViewDisplayManager::purgeSharedManager() {
    HLModelViewDisplayManager* manager = s_manager;
    if (!manager)
        return;
    s_manager = nullptr;
    if (manager->m_bShowScheduled)
        CCScheduler::sharedScheduler()->unscheduleAllSelectorsForTarget(manager);
    if (manager->m_pCurrentView && manager->m_pCurrentView->getParent())
        manager->m_pCurrentView->removeFromParentAndCleanup(true);
    manager->m_pCurrentView = nullptr;
    manager->release();
}

HLModelViewDisplayManager::HLModelViewDisplayManager() : m_pQueue(new CCMutableArray<CCNode*>(5)) {}

HLModelViewDisplayManager::~HLModelViewDisplayManager() {
    m_pQueue->release();
}

bool HLModelViewDisplayManager::isOnScreen(CCNode* view) {
    return view->getParent() && view->getIsRunning();
}

void HLModelViewDisplayManager::addModelView(CCNode* view) {
    if (!view || m_pQueue->containsObject(view))
        return;
    m_pQueue->addObject(view);
    if (m_pCurrentView) {
        if (isOnScreen(m_pCurrentView))
            return;
        // Not on screen: either still scheduled (the head is chosen again
        // below) or gone with a replaced scene (it comes back first).
        m_pCurrentView = nullptr;
    }
    showNextModelView();
}

void HLModelViewDisplayManager::removeCurrentModelView() {
    showNextModelView();
}

void HLModelViewDisplayManager::removeModelView(CCNode* view) {
    if (!view)
        return;
    if (view == m_pCurrentView)
        return removeCurrentModelView();
    m_pQueue->removeObject(view);
}

void HLModelViewDisplayManager::showNextModelView() {
    if (m_pQueue->count() == 0)
        return;
    if (CCNode* current = m_pCurrentView) {
        m_pCurrentView = nullptr;
        current->retain(); // the queue's reference may be the last one
        m_pQueue->removeObject(current);
        current->removeFromParentAndCleanup(true);
        current->release();
    }
    if (m_pQueue->count() == 0)
        return;
    m_pCurrentView = m_pQueue->getObjectAtIndex(0);
    scheduleShow();
}

void HLModelViewDisplayManager::scheduleShow() {
    m_bShowScheduled = true;
    CCScheduler::sharedScheduler()->scheduleSelector(
        schedule_selector(HLModelViewDisplayManager::onShowTimer), this, kShowDelaySeconds, false);
}

void HLModelViewDisplayManager::onShowTimer(float) {
    CCScene* scene = CCDirector::sharedDirector()->getRunningScene();
    // During a scene change the box would leave with the transition: the timer
    // keeps running and the box comes up on the scene that follows.
    if (!scene || scene->isTransition())
        return;
    CCScheduler::sharedScheduler()->unscheduleSelector(
        schedule_selector(HLModelViewDisplayManager::onShowTimer), this);
    m_bShowScheduled = false;
    CCNode* view = m_pCurrentView;
    if (!view || isOnScreen(view))
        return;
    if (view->getParent()) // still held by a scene that has been replaced
        view->removeFromParentAndCleanup(true);
    scene->addChild(view, view->getZOrder(), view->getTag());
}
