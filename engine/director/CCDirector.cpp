/*
 * Runs the game frame by frame and decides which scene is on the screen. mainLoop handles worker
 * replies, then drawScene steps the clock, ticks the scheduler, makes a pending scene switch and
 * draws, and the autorelease pool is popped last. The scene calls only edit the stack and note
 * m_pNextScene; setNextScene makes the switch inside drawScene. Changes asked for while a
 * transition runs are kept in m_waitingChanges until it hands over. Window points times the
 * content scale give the pixels on which the projection is built, so a change of either has to
 * apply the projection again.
 */
#include "engine/director/CCDirector.h"

#include <GLES/gl.h>

#include "engine/actions/CCActionManager.h"
#include "engine/director/CCScheduler.h"
#include "engine/nodes/CCScene.h"
#include "engine/platform/CCLargeBuffers.h"
#include "engine/platform/CCFrameDriver.h"
#include "engine/platform/CCGLU.h"
#include "engine/platform/CCMessageBox.h"
#include "engine/platform/CCMessageBoxLayer.h"
#include "engine/platform/CCGLViewBridge.h"
#include "engine/platform/CCGLView.h"
#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/support/CCAutoreleasePool.h"
#include "engine/support/CCContentScale.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCMainThreadQueue.h"
#include "engine/support/CCNotificationCenter.h"
#include "engine/support/CCUserSettings.h"
#include "engine/textures/CCTextureCache.h"
#include "engine/textures/CCTexturePage.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "engine/support/CCWorldReset.h"

namespace {
// Frames come four times a second while the game is paused.
constexpr double kPausedAnimationInterval = 0.25;
// Eye distance factor that makes a 60-degree field of view show the whole window.
constexpr float kZEyeDivisor = 1.1566f;
} // namespace

CCDirector* CCDirector::sharedDirector() {
    // Never destroyed: scenes it may still hold at exit would otherwise be
    // released after the pool manager they were autoreleased into is gone.
    static CCDisplayLinkDirector* s_director = [] {
        // The object is the display-link class although callers see the base: the base versions of
        // mainLoop, startAnimation and stopAnimation are empty.
        CCDisplayLinkDirector* director = new CCDisplayLinkDirector();
        director->init();
        // Message boxes are drawn only where there is a director to draw them.
        ccSetMessageBoxPresenter(
            [](const char* message, const char* title) { CCMessageBoxLayer::show(message, title); });
        ccRegisterWorldPurge("CCDirector scenes", kCCPurgeScenes + 10,
                             &CCDirector::purgeSharedDirectorScenes);
        ccRegisterWorldPurge("CCDirector", kCCPurgeDirector, &CCDirector::purgeSharedDirectorSettings);
        return director;
    }();
    return s_director;
}

bool CCDirector::init() {
    m_bPurgeDirectorInNextLoop = false;
    m_dAnimationInterval = m_dOldAnimationInterval = 1.0 / 60;
    m_bDisplayFPS = false;
    m_bPaused = false;
    m_uTotalFrames = m_uFrames = 0;
    m_pRunningScene = m_pNextScene = nullptr;
    if (!m_pobScenesStack)
        m_pobScenesStack = new CCMutableArray<CCScene*>(10);
    // Only a placeholder: startAnimation takes a real reading before the first frame.
    m_tLastUpdate = cc_timeval();
    m_fDeltaTime = 0.f;
    m_bNextDeltaTimeZero = false;
    m_eProjection = kCCDirectorProjectionDefault;
    m_obWinSizeInPoints = m_obWinSizeInPixels = CCSizeZero;
    m_fContentScaleFactor = 1.f;
    CCContentScale::setFactor(1.f);
    m_bIsContentScaleSupported = false;
    m_bRetinaDisplay = false;
    // This is the pool that the pop at the end of the first drawn frame empties.
    CCPoolManager::sharedPoolManager()->push();
    return true;
}

// ---- surface ----

void CCDirector::setOpenGLView(CCGLView* view) {
    if (view == m_pobOpenGLView)
        return;
    // The new view is retained before the old one is released, and null is allowed: the old view
    // is then let go and the stored window size stays as it was.
    CC_SAFE_RETAIN(view);
    CC_SAFE_RELEASE(m_pobOpenGLView);
    m_pobOpenGLView = view;
    if (!view)
        return;
    // Pictures packed so far live in the old view's GL context.
    CCTexturePage::closePages();
    // Textures are made from here on: keep their large buffers out of the heap.
    ccKeepLargeBuffersOutOfHeap();

    // The size must be known before setGLDefaultValues, whose projection is computed from it.
    m_obWinSizeInPoints = view->getFrameSize();
    m_obWinSizeInPixels = CCSize(m_obWinSizeInPoints.width * m_fContentScaleFactor,
                                 m_obWinSizeInPoints.height * m_fContentScaleFactor);
    setGLDefaultValues();
    if (m_fContentScaleFactor != 1.f)
        updateContentScaleFactor();

    // Touches from the window go to the dispatcher from now on; whether they
    // flow is for the holds taken on it, not for the view.
    CCGLViewBridge::sharedOpenGLView()->setTouchDelegate(CCTouchDispatcher::sharedDispatcher());
}

void CCDirector::setGLDefaultValues() {
    setAlphaBlending(true);
    setDepthTest(true);
    setProjection(m_eProjection);
    glClearColor(0.f, 0.f, 0.f, 1.f);
}

void CCDirector::setAlphaBlending(bool on) {
    if (on) {
        glEnable(GL_BLEND);
        // These factors expect colours already multiplied by alpha. Half-transparent red stored as
        // 0.5 with alpha 0.5 over a red of 1.0 gives 0.5 + 1.0 * (1 - 0.5) = 1.0.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
}

void CCDirector::setDepthTest(bool on) {
    if (on) {
        glClearDepthf(1.f);
        glEnable(GL_DEPTH_TEST);
        // Less-or-equal lets a later node at the same depth cover an earlier one, so the drawing
        // order decides within a plane; with a strict less the later node would be hidden.
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

void CCDirector::setProjection(ccDirectorProjection projection) {
    // The kind is stored after it is applied, so a custom delegate that asks getProjection during
    // its update still sees the previous one.
    applyProjectionKind(projection);
    m_eProjection = projection;
}

void CCDirector::applyProjectionKind(ccDirectorProjection projection) {
    CCSize size = getWinSizeInPixels();
    float w = size.width, h = size.height;
    switch (projection) {
    case kCCDirectorProjection2D:
        if (m_pobOpenGLView)
            m_pobOpenGLView->setViewPortInPoints(0, 0, w, h);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit is one pixel with the origin at the bottom left; the depth range grows with the
        // content scale as the pixel sizes do.
        glOrthof(0, w, 0, h, -1024 * m_fContentScaleFactor, 1024 * m_fContentScaleFactor);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        break;
    case kCCDirectorProjection3D:
        if (m_pobOpenGLView)
            m_pobOpenGLView->setViewPortInPoints(0, 0, w, h);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Without a view the window has no size yet; avoid a 0/0 aspect.
        gluPerspective(60, h != 0.f ? w / h : 1.f, 0.5f, 1500.0f);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The eye stands over the middle of the window and looks straight at the z = 0 plane, with
        // y up. That plane must lie between the near and far distances above: a height of 960
        // pixels puts the eye at about 830, inside 1500.
        gluLookAt(w / 2, h / 2, getZEye(), w / 2, h / 2, 0, 0, 1, 0);
        break;
    case kCCDirectorProjectionCustom:
        // Without a delegate the matrices and the viewport stay as the last projection left them.
        if (m_pProjectionDelegate)
            m_pProjectionDelegate->updateProjection();
        break;
    default:
        break;
    }
}

void CCDirector::reshapeProjection() {
    // Without a view the last known size is used again.
    if (m_pobOpenGLView)
        m_obWinSizeInPoints = m_pobOpenGLView->getFrameSize();
    m_obWinSizeInPixels = CCSize(m_obWinSizeInPoints.width * m_fContentScaleFactor,
                                 m_obWinSizeInPoints.height * m_fContentScaleFactor);
    setProjection(m_eProjection);
}

void CCDirector::setProjectionDelegate(CCProjectionProtocol* delegate) {
    // Setting a delegate does not call it; it runs at the next setProjection with the custom kind.
    // Retaining first keeps the object alive when the same one is given again.
    CC_SAFE_RETAIN(delegate);
    CC_SAFE_RELEASE(m_pProjectionDelegate);
    m_pProjectionDelegate = delegate;
}

// ---- time ----

bool CCDirector::readClock(cc_timeval* out) {
    CCClock* clock = m_pClock ? m_pClock : CCWallClock::sharedClock();
    return clock->now(out);
}

void CCDirector::setClock(CCClock* clock) {
    m_pClock = clock;
    // Readings of two clocks have nothing in common: count from now.
    readClock(&m_tLastUpdate);
}

void CCDirector::calculateDeltaTime() {
    cc_timeval now;
    // When the clock cannot be read, the last reading and the zero request are both kept, so the
    // next good reading covers the gap or uses up the request.
    if (!readClock(&now)) {
        m_fDeltaTime = 0.f;
        return;
    }
    if (m_bNextDeltaTimeZero) {
        m_fDeltaTime = 0.f;
        m_bNextDeltaTimeZero = false;
    } else {
        // The microsecond part may be negative: from 10 s 900000 to 11 s 100000 it is 1 - 0.8 =
        // 0.2 s.
        double dt = double(now.tv_sec - m_tLastUpdate.tv_sec) +
                    double(now.tv_usec - m_tLastUpdate.tv_usec) / 1000000.0;
        // A clock that steps backwards gives a frame of no time.
        m_fDeltaTime = dt > 0 ? static_cast<float>(dt) : 0.f;
    }
    // Also stored after a forced zero step, so the time left out there does not turn up in the
    // next frame.
    m_tLastUpdate = now;
}

// ---- size, scale and coordinates ----

CCSize CCDirector::getWinSizeInPixels() const {
    return CCSize(m_obWinSizeInPoints.width * m_fContentScaleFactor,
                  m_obWinSizeInPoints.height * m_fContentScaleFactor);
}

void CCDirector::setContentScaleFactor(float scale) {
    if (scale == m_fContentScaleFactor)
        return;
    m_fContentScaleFactor = scale;
    CCContentScale::setFactor(scale);
    m_obWinSizeInPixels = CCSize(m_obWinSizeInPoints.width * scale, m_obWinSizeInPoints.height * scale);
    if (m_pobOpenGLView)
        updateContentScaleFactor();
    // The projection is built from pixel sizes, so it comes after the new scale is stored, and it
    // is applied with or without a view.
    setProjection(m_eProjection);
}

void CCDirector::updateContentScaleFactor() {
    // A view that cannot scale is left alone; the director keeps the factor for its own sizes.
    if (m_pobOpenGLView && m_pobOpenGLView->canSetContentScaleFactor()) {
        m_pobOpenGLView->setContentScaleFactor(m_fContentScaleFactor);
        m_bIsContentScaleSupported = true;
    }
}

bool CCDirector::enableRetinaDisplay(bool on) {
    // The result is not the state of the display: asking for on at scale 2 gives true, off at
    // scale 1 gives false, and an actual switch gives true in either direction.
    if (on && m_fContentScaleFactor == 2.f)
        return true;
    if (!on && m_fContentScaleFactor == 1.f)
        return false;
    if (!m_pobOpenGLView || !m_pobOpenGLView->canSetContentScaleFactor())
        return false;
    if (m_pobOpenGLView->getMainScreenScale() == 1.f)
        return false;

    setContentScaleFactor(on ? 2.f : 1.f);
    // Textures loaded at the old scale are loaded again at the new one.
    CCTextureCache::purgeSharedTextureCache();
    m_bRetinaDisplay = m_fContentScaleFactor == 2.f;
    return true;
}

float CCDirector::getZEye() const {
    // With a height of 480 the eye is at about 415, and 2 * 415 * tan(30 degrees) is about 479,
    // nearly the whole window.
    return getWinSizeInPixels().height / kZEyeDivisor;
}

CCPoint CCDirector::convertToGL(const CCPoint& point) const {
    // The flip is its own inverse, so convertToUI has the same formula: at height 480, y 100
    // becomes 380 and 380 becomes 100 again. The height is in points, not pixels.
    return CCPoint(point.x, m_obWinSizeInPoints.height - point.y);
}

CCPoint CCDirector::convertToUI(const CCPoint& point) const {
    return CCPoint(point.x, m_obWinSizeInPoints.height - point.y);
}

// ---- scenes ----

void CCDirector::runWithScene(CCScene* scene) {
    if (!scene) {
        CCLOGERROR("CCDirector::runWithScene: no scene given");
        return;
    }
    if (m_pRunningScene) {
        CCLOGERROR("CCDirector::runWithScene: a scene is already running; use replaceScene");
        return;
    }
    // Nothing is entered yet: the scene waits as the next scene until the first drawScene.
    pushScene(scene);
    startAnimation();
}

void CCDirector::pushScene(CCScene* scene) {
    if (!scene) {
        CCLOGERROR("CCDirector::pushScene: no scene given");
        return;
    }
    if (waitsForTransition(SceneChange::Push, scene))
        return;
    // The covered scene must keep its actions and timers for the return, so the coming switch
    // exits it without cleanup.
    m_bSendCleanupToScene = false;
    m_pobScenesStack->addObject(scene);
    m_pNextScene = scene;
}

void CCDirector::replaceScene(CCScene* scene) {
    if (!scene) {
        CCLOGERROR("CCDirector::replaceScene: no scene given");
        return;
    }
    unsigned int count = m_pobScenesStack->count();
    if (count == 0) {
        CCLOGERROR("CCDirector::replaceScene: no scene to replace; use runWithScene");
        return;
    }
    if (waitsForTransition(SceneChange::Replace, scene))
        return;
    m_bSendCleanupToScene = true;
    // When the running scene is the one replaced, the stack lets go of it here, but
    // m_pRunningScene still holds a reference until setNextScene has exited it.
    m_pobScenesStack->replaceObjectAtIndex(count - 1, scene);
    m_pNextScene = scene;
}

void CCDirector::replaceSceneStack(CCScene* scene) {
    if (!scene) {
        CCLOGERROR("CCDirector::replaceSceneStack: no scene given");
        return;
    }
    if (m_pobScenesStack->count() == 0) {
        CCLOGERROR("CCDirector::replaceSceneStack: no scene to replace; use runWithScene");
        return;
    }
    if (waitsForTransition(SceneChange::ReplaceStack, scene))
        return;
    // The covered scenes were exited when they were covered; only their
    // cleanup is left.
    while (m_pobScenesStack->count() > 1) {
        CCScene* below = m_pobScenesStack->getObjectAtIndex(0);
        // Cleanup comes before the removal, which may drop the last reference. With A, B and C on
        // the stack, A and B go from the bottom up and C is left for replaceScene.
        below->cleanup();
        m_pobScenesStack->removeObjectAtIndex(0);
    }
    replaceScene(scene);
}

void CCDirector::popScene() {
    if (!m_pRunningScene || m_pobScenesStack->count() == 0) {
        CCLOGERROR("CCDirector::popScene: no scene to pop");
        return;
    }
    if (waitsForTransition(SceneChange::Pop, nullptr))
        return;
    // The popped scene is still held by m_pRunningScene, so it can be exited later, at the switch
    // or in purgeDirector.
    m_pobScenesStack->removeLastObject();
    if (m_pobScenesStack->count() == 0) {
        m_bPurgeDirectorInNextLoop = true;
    } else {
        m_bSendCleanupToScene = true;
        m_pNextScene = m_pobScenesStack->getLastObject();
    }
}

void CCDirector::endTransition(CCScene* incoming) {
    if (!incoming || !m_pRunningScene || !m_pRunningScene->isTransition() || m_pobScenesStack->count() == 0) {
        CCLOGERROR("CCDirector::endTransition: no transition runs to hand over");
        return;
    }
    // Works on the stack directly, because replaceScene would put the hand-over itself among the
    // waiting changes. Cleanup is asked for so that the finished transition scene gets it at the
    // switch.
    m_bSendCleanupToScene = true;
    m_pobScenesStack->replaceObjectAtIndex(m_pobScenesStack->count() - 1, incoming);
    m_pNextScene = incoming;
}

bool CCDirector::waitsForTransition(SceneChange change, CCScene* scene) {
    if (!m_pRunningScene || !m_pRunningScene->isTransition())
        return false;
    // The caller may give up its reference as soon as the call returns, so the queue holds its
    // own; a pop carries null, which is skipped.
    CC_SAFE_RETAIN(scene);
    m_waitingChanges.emplace_back(change, scene);
    return true;
}

void CCDirector::makeWaitingChanges() {
    std::vector<std::pair<SceneChange, CCScene*>> changes;
    // The list is emptied before the changes are made, so the nested setNextScene that follows
    // does not make them a second time.
    changes.swap(m_waitingChanges);
    for (auto& [change, scene] : changes) {
        switch (change) {
        case SceneChange::Push:
            pushScene(scene);
            break;
        case SceneChange::Replace:
            replaceScene(scene);
            break;
        case SceneChange::ReplaceStack:
            replaceSceneStack(scene);
            break;
        case SceneChange::Pop:
            popScene();
            break;
        }
        // By now the stack holds its own reference to any scene that was accepted, so the one
        // taken in waitsForTransition can go.
        CC_SAFE_RELEASE(scene);
    }
}

void CCDirector::dropWaitingChanges() {
    std::vector<std::pair<SceneChange, CCScene*>> changes;
    // Gives back the references taken in waitsForTransition without making the changes.
    changes.swap(m_waitingChanges);
    for (auto& entry : changes)
        CC_SAFE_RELEASE(entry.second);
}

void CCDirector::setNotificationNode(CCNode* node) {
    CC_SAFE_RETAIN(node);
    CC_SAFE_RELEASE(m_pNotificationNode);
    m_pNotificationNode = node;
}

void CCDirector::setNextScene() {
    // Both kinds are read before the pointers move. Plain to plain exits the old scene and enters
    // the new one; plain to transition leaves the old one running; transition to plain exits the
    // transition but does not enter the incoming scene again. m_pNextScene must not be null here,
    // which drawScene checks.
    bool runningIsTransition = m_pRunningScene && m_pRunningScene->isTransition();
    bool nextIsTransition = m_pNextScene->isTransition();

    // A transition holds the outgoing scene and exits it itself, later.
    if (!nextIsTransition && m_pRunningScene) {
        m_pRunningScene->onExit();
        if (m_bSendCleanupToScene)
            m_pRunningScene->cleanup();
    }
    // Retain first: the next scene may be the one running now.
    CCScene* outgoing = m_pRunningScene;
    m_pRunningScene = m_pNextScene;
    m_pRunningScene->retain();
    m_pNextScene = nullptr;
    CC_SAFE_RELEASE(outgoing);

    // A scene brought in by a transition was entered by the transition.
    if (!runningIsTransition) {
        m_pRunningScene->onEnter();
        m_pRunningScene->onEnterTransitionDidFinish();
    }

    // A transition has handed over: what was asked for meanwhile comes now,
    // in the same frame, before anything is drawn.
    if (!m_waitingChanges.empty() && !m_pRunningScene->isTransition()) {
        makeWaitingChanges();
        // The waiting changes may leave no next scene, for example when a pop emptied the stack.
        // The nested call ends because the list is now empty.
        if (m_pNextScene)
            setNextScene();
    }
}

// ---- frame ----

void CCDirector::drawScene() {
    calculateDeltaTime();
    if (!m_bPaused)
        CCScheduler::sharedScheduler()->tick(m_fDeltaTime);
    // Comes after the tick, so a change asked for by a timer or action shows in this very frame.
    // It is also made while the game is paused.
    if (m_pNextScene)
        setNextScene();
    // Counts frames that are stepped, including those not drawn on demand.
    m_uTotalFrames++;
    // A screenshot asked for takes this frame's picture: drawn now, as every frame would be.
    if (!m_bDrawsOnDemand) {
        drawFrameNow();
    } else if (m_pobOpenGLView && m_pobOpenGLView->isCapturePending()) {
        drawFrameNow();
        releaseDrawnFrame();
    }
}

void CCDirector::releaseDrawnFrame() {
    // The GL driver (llvmpipe) keeps every texture a frame drew until the next
    // frame begins, and those the last draw sampled until a draw samples
    // others; drawn on demand, the next frame may be many scenes later. A
    // frame of one untextured triangle without area, begun now, lets them go.
    static const GLfloat kNowhere[6] = {};
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    // The six zeros are three points at the origin, so no pixel of the finished picture changes.
    glVertexPointer(2, GL_FLOAT, 0, kNowhere);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDisableClientState(GL_VERTEX_ARRAY);
    // Waits until the driver has carried out the commands, so that the empty frame is not left in
    // a queue.
    glFinish();
}

void CCDirector::drawFrameNow() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Puts the scene's transforms on a copy of the modelview matrix; the pop below brings back the
    // camera set by the projection.
    glPushMatrix();
    // Portrait only: the device orientation adds nothing.
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);

    if (m_pRunningScene)
        m_pRunningScene->visit();
    // Visited after the scene so that it is drawn over it.
    if (m_pNotificationNode)
        m_pNotificationNode->visit();

    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopMatrix();

    if (m_pobOpenGLView)
        m_pobOpenGLView->swapBuffers();
}

bool CCDirector::readFrame(CCFramePixels* out) {
    if (!m_pobOpenGLView)
        return false;
    if (!m_bDrawsOnDemand)
        return m_pobOpenGLView->readPixels(out);
    // On demand the view may show an old picture or none, so the scene is drawn first. The pixels
    // must be read before releaseDrawnFrame begins another frame.
    drawFrameNow();
    const bool read = m_pobOpenGLView->readPixels(out);
    releaseDrawnFrame();
    return read;
}

void CCDirector::pause() {
    // A second pause must not get further: it would save the slow interval of 0.25 s as the one to
    // return to.
    if (m_bPaused)
        return;
    // Saved first, since setAnimationInterval overwrites m_dAnimationInterval.
    m_dOldAnimationInterval = m_dAnimationInterval;
    setAnimationInterval(kPausedAnimationInterval);
    m_bPaused = true;
}

void CCDirector::resume() {
    if (!m_bPaused)
        return;
    setAnimationInterval(m_dOldAnimationInterval);
    // Needed even though startAnimation reads the clock too: with the animation stopped,
    // setAnimationInterval does not start it, and the paused time would count in the next step.
    readClock(&m_tLastUpdate);
    m_bPaused = false;
    m_fDeltaTime = 0.f;
}

void CCDirector::purgeCachedData() {
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
}

void CCDirector::purgeDirector() {
    // Registrations retain their layers; let the screens go.
    CCTouchDispatcher::sharedDispatcher()->removeAllDelegates();
    // The running scene leaves while the scheduler, action manager and caches still exist, since
    // its exit and cleanup may use them; they are purged further down.
    if (m_pRunningScene) {
        m_pRunningScene->onExit();
        m_pRunningScene->cleanup();
        m_pRunningScene->release();
    }
    m_pRunningScene = nullptr;
    // Not released, because the field holds no reference; it is cleared before the stack lets its
    // scenes go.
    m_pNextScene = nullptr;
    m_pobScenesStack->removeAllObjects();
    dropWaitingChanges();

    stopAnimation();
    CC_SAFE_RELEASE_NULL(m_pProjectionDelegate);

    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    CCActionManager::purgeSharedManager();
    CCScheduler::purgeSharedScheduler();
    CCTextureCache::purgeSharedTextureCache();
    CCUserSettings::purgeSharedUserSettings();
    CCNotificationCenter::purgeNotificationCenter();

    // The view goes after the texture cache, because GL textures can be deleted only while their
    // context is current.
    if (m_pobOpenGLView) {
        m_pobOpenGLView->releaseView();
        CC_SAFE_RELEASE_NULL(m_pobOpenGLView);
    }
}

void CCDirector::purgeSharedDirectorScenes() {
    CCDirector* director = sharedDirector();
    // With no scene, view or waiting change there is nothing to end, and the full purge is left
    // out.
    if (director->m_pRunningScene || director->m_pobScenesStack->count() > 0 || director->m_pobOpenGLView ||
        !director->m_waitingChanges.empty())
        director->purgeDirector();
    // A request to end belongs to the old world; if it stayed, the next mainLoop would purge the
    // new one.
    director->m_bPurgeDirectorInNextLoop = false;
    if (CCNode* node = director->m_pNotificationNode) {
        // purgeDirector leaves this node alone, so it goes here. The field is cleared first, so
        // code run by its exit or cleanup finds no node on the director.
        director->m_pNotificationNode = nullptr;
        node->onExit();
        node->cleanup();
        node->release();
    }
}

void CCDirector::purgeSharedDirectorSettings() {
    CCDirector* director = sharedDirector();
    // Goes through the setter so that the last reading is taken again from the wall clock.
    director->setClock(nullptr);
    director->m_pFrameDriver = nullptr;
    director->m_bDisplayFPS = false;
    director->m_bPaused = false;
    director->m_bDrawsOnDemand = false;
    director->m_uTotalFrames = director->m_uFrames = 0;
    director->m_fDeltaTime = 0.f;
    director->m_bNextDeltaTimeZero = false;
    director->m_eProjection = kCCDirectorProjectionDefault;
    director->m_obWinSizeInPoints = director->m_obWinSizeInPixels = CCSizeZero;
    director->m_fContentScaleFactor = 1.f;
    CCContentScale::setFactor(1.f);
    director->m_bIsContentScaleSupported = false;
    director->m_bRetinaDisplay = false;
    // Written directly: setAnimationInterval could restart the animation as a side effect.
    director->m_dAnimationInterval = director->m_dOldAnimationInterval = 1.0 / 60;
    // purgeDirector stopped the animation; without this the next mainLoop would still return
    // before drawing.
    director->restartAnimationState();
}

// ---- CCDisplayLinkDirector ----

void CCDisplayLinkDirector::setAnimationInterval(double seconds) {
    m_dAnimationInterval = seconds;
    // A running animation is restarted so that the driver hears the new interval. A stopped one
    // stays stopped, and startAnimation passes the value on later.
    if (!m_bInvalid) {
        stopAnimation();
        startAnimation();
    }
}

void CCDisplayLinkDirector::restartAnimationState() {
    m_bInvalid = false;
}

void CCDisplayLinkDirector::stopAnimation() {
    // The driver is not told; its calls still reach mainLoop, which goes on handling worker
    // replies but draws nothing.
    m_bInvalid = true;
}

void CCDisplayLinkDirector::startAnimation() {
    // Time spent stopped must not arrive as one large step in the first frame.
    readClock(&m_tLastUpdate);
    m_bInvalid = false;
    if (m_pFrameDriver)
        m_pFrameDriver->setAnimationInterval(m_dAnimationInterval);
}

void CCDisplayLinkDirector::mainLoop() {
    // The purge waits for this point because popScene and end may be called from inside a scene's
    // own code, which must return before the scene is released.
    if (m_bPurgeDirectorInNextLoop) {
        purgeDirector();
        m_bPurgeDirectorInNextLoop = false;
        return;
    }
    // Replies from worker threads are handled even while the animation is stopped.
    CCMainThreadQueue::sharedQueue()->drain();
    if (m_bInvalid)
        return;
    drawScene();
    // Popped after drawing, so autoreleased objects last through the frame that made them. While
    // the animation is stopped this line is not reached, and they stay until the next drawn frame.
    CCPoolManager::sharedPoolManager()->pop();
}
