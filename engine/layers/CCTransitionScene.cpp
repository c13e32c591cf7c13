#include "engine/layers/CCTransitionScene.h"

#include "engine/director/CCDirector.h"
#include "engine/director/CCScheduler.h"
#include "engine/nodes/CCCamera.h"
#include "engine/support/CCLog.h"

namespace {
void resetScene(CCScene* scene, bool visible) {
    scene->setIsVisible(visible);
    scene->setPosition(CCPoint(0, 0));
    scene->setScale(1.f);
    scene->setRotation(0.f);
    scene->getCamera()->restore();
}
} // namespace

CCTransitionScene::~CCTransitionScene() {
    CC_SAFE_RELEASE(m_pInScene);
    CC_SAFE_RELEASE(m_pOutScene);
}

bool CCTransitionScene::initWithDuration(float duration, CCScene* scene) {
    CCDirector* director = CCDirector::sharedDirector();
    // Made while another transition runs, it starts from the scene that one
    // hands over to: the director makes it wait for that hand-over.
    CCScene* running = director->getRunningScene();
    if (running)
        running = running->getSceneAfterTransition();
    if (!scene || !running || scene == running || scene == director->getRunningScene()) {
        CCLOGERROR("CCTransitionScene: needs a running scene and a different incoming scene");
        return false;
    }
    if (!CCScene::init())
        return false;

    m_fDuration = duration;
    scene->retain();
    CC_SAFE_RELEASE(m_pInScene);
    m_pInScene = scene;
    running->retain();
    CC_SAFE_RELEASE(m_pOutScene);
    m_pOutScene = running;

    m_touchHold.take();
    sceneOrder();
    return true;
}

void CCTransitionScene::onEnter() {
    CCScene::onEnter();
    m_pInScene->onEnter();
    // The outgoing scene is still entered; it leaves when the transition does.
}

void CCTransitionScene::onExit() {
    CCScene::onExit();
    if (m_pOutScene)
        m_pOutScene->onExit();
    m_pInScene->onEnterTransitionDidFinish();
}

void CCTransitionScene::cleanup() {
    CCScene::cleanup();
    if (m_bIsSendCleanupToScene && m_pOutScene)
        m_pOutScene->cleanup();
}

void CCTransitionScene::draw() {
    CCScene::draw();
    CCScene* under = m_bIsInSceneOnTop ? m_pOutScene : m_pInScene;
    CCScene* over = m_bIsInSceneOnTop ? m_pInScene : m_pOutScene;
    if (under)
        under->visit();
    if (over)
        over->visit();
}

void CCTransitionScene::finish() {
    // A transition that never hid the outgoing scene on its way (no midpoint)
    // lets it leave now, so whenGone always runs.
    if (m_bOutgoingLeavesWhenHidden)
        leaveOutgoing(0);
    resetScene(m_pInScene, true);
    if (m_pOutScene)
        resetScene(m_pOutScene, false);
    schedule(schedule_selector(CCTransitionScene::setNewScene), 0.f);
}

void CCTransitionScene::setNewScene(float dt) {
    unschedule(schedule_selector(CCTransitionScene::setNewScene));
    CCDirector* director = CCDirector::sharedDirector();
    // Whether the push or replace that started the transition cleans up.
    m_bIsSendCleanupToScene = director->isSendCleanupToScene();
    director->endTransition(m_pInScene);
    m_touchHold.release();
    if (m_pOutScene)
        m_pOutScene->setIsVisible(true);
}

void CCTransitionScene::hideOutShowIn() {
    m_pInScene->setIsVisible(true);
    if (m_pOutScene)
        m_pOutScene->setIsVisible(false);
    // Not within the action that hid it: its nodes and their actions go.
    if (m_bOutgoingLeavesWhenHidden)
        schedule(schedule_selector(CCTransitionScene::leaveOutgoing), 0.f);
}

void CCTransitionScene::letOutgoingLeaveWhenHidden(std::function<void()> whenGone) {
    m_bOutgoingLeavesWhenHidden = true;
    m_whenOutgoingGone = std::move(whenGone);
}

void CCTransitionScene::leaveOutgoing(float) {
    unschedule(schedule_selector(CCTransitionScene::leaveOutgoing));
    m_bOutgoingLeavesWhenHidden = false;
    if (CCScene* out = m_pOutScene) {
        m_pOutScene = nullptr;
        out->onExit();
        if (CCDirector::sharedDirector()->isSendCleanupToScene())
            out->cleanup();
        out->release();
    }
    if (std::function<void()> whenGone = std::move(m_whenOutgoingGone))
        whenGone();
}
