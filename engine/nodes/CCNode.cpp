/*
 * Keeps each node's children sorted by z, carries lifecycle calls down the tree and turns a node's
 * placement into matrices. Position and size setters store points and pixels side by side and mark
 * the cached transform dirty; it is rebuilt when drawing or a space conversion next asks for it.
 * Lifecycle callbacks may alter the tree, so those walks use a retained snapshot of the children.
 * Actions and timers live in two shared services, and the running flag decides whether they start
 * paused.
 */
#include "engine/nodes/CCNode.h"

#include <GLES/gl.h>

#include <cmath>
#include <vector>

#include "engine/actions/CCAction.h"
#include "engine/actions/CCActionManager.h"
#include "engine/director/CCDirector.h"
#include "engine/director/CCScheduler.h"
#include "engine/nodes/CCCamera.h"
#include "engine/nodes/CCGridBase.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCLog.h"
#include "engine/touch/CCTouch.h"

namespace {
constexpr float kDegreesToRadians = 0.017453292f;

float contentScale() {
    return CCDirector::sharedDirector()->getContentScaleFactor();
}
} // namespace

CCNode::CCNode() = default;

// Children may outlive this node when something else retains them, so their parent pointers are
// cleared before the array lets go.
CCNode::~CCNode() {
    CC_SAFE_RELEASE(m_pCamera);
    CC_SAFE_RELEASE(m_pGrid);
    if (m_pChildren) {
        for (CCObject* object : *m_pChildren)
            static_cast<CCNode*>(object)->m_pParent = nullptr;
        m_pChildren->release();
    }
}

CCNode* CCNode::node() {
    CCNode* node = new CCNode();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

// ---- properties ----

float CCNode::getVertexZ() const {
    return m_fVertexZ / contentScale();
}

// No setDirty here: the depth is not part of the cached matrix, transform() applies it separately.
void CCNode::setVertexZ(float z) {
    m_fVertexZ = z * contentScale();
}

void CCNode::setRotation(float degrees) {
    m_fRotation = degrees;
    setDirty();
}

void CCNode::setScaleX(float scale) {
    m_fScaleX = scale;
    setDirty();
}

void CCNode::setScaleY(float scale) {
    m_fScaleY = scale;
    setDirty();
}

void CCNode::setScale(float scale) {
    m_fScaleX = m_fScaleY = scale;
    setDirty();
}

void CCNode::setSkewX(float degrees) {
    m_fSkewX = degrees;
    setDirty();
}

void CCNode::setSkewY(float degrees) {
    m_fSkewY = degrees;
    setDirty();
}

void CCNode::setPosition(const CCPoint& position) {
    m_tPosition = position;
    float scale = contentScale();
    // At scale 2, point (10, 20) is stored as pixel (20, 40).
    m_tPositionInPixels = scale == 1.f ? position : CCPoint(position.x * scale, position.y * scale);
    setDirty();
}

void CCNode::setPositionInPixels(const CCPoint& position) {
    m_tPositionInPixels = position;
    float scale = contentScale();
    m_tPosition = scale == 1.f ? position : CCPoint(position.x * (1.f / scale), position.y * (1.f / scale));
    setDirty();
}

// Must run after the anchor fraction or the pixel size changes. Anchor (0.5, 0.5) on a 100 by 40
// size gives (50, 20).
void CCNode::updateAnchorPointInPixels() {
    m_tAnchorPointInPixels = CCPoint(m_tAnchorPoint.x * m_tContentSizeInPixels.width,
                                     m_tAnchorPoint.y * m_tContentSizeInPixels.height);
}

void CCNode::setAnchorPoint(const CCPoint& point) {
    if (point.equalToPoint(m_tAnchorPoint))
        return;
    m_tAnchorPoint = point;
    updateAnchorPointInPixels();
    setDirty();
}

void CCNode::setContentSize(const CCSize& size) {
    if (size.equalToSize(m_tContentSize))
        return;
    m_tContentSize = size;
    float scale = contentScale();
    m_tContentSizeInPixels = scale == 1.f ? size : CCSize(size.width * scale, size.height * scale);
    updateAnchorPointInPixels();
    setDirty();
}

void CCNode::setContentSizeInPixels(const CCSize& size) {
    if (size.equalToSize(m_tContentSizeInPixels))
        return;
    m_tContentSizeInPixels = size;
    float scale = contentScale();
    m_tContentSize = scale == 1.f ? size : CCSize(size.width / scale, size.height / scale);
    updateAnchorPointInPixels();
    setDirty();
}

void CCNode::setIsRelativeAnchorPoint(bool relative) {
    m_bIsRelativeAnchorPoint = relative;
    setDirty();
}

CCCamera* CCNode::getCamera() {
    if (!m_pCamera)
        m_pCamera = new CCCamera();
    return m_pCamera;
}

void CCNode::setGrid(CCGridBase* grid) {
    // Retaining first matters when the same grid is set again: releasing first could destroy it.
    CC_SAFE_RETAIN(grid);
    CC_SAFE_RELEASE(m_pGrid);
    m_pGrid = grid;
}

unsigned int CCNode::getChildrenCount() const {
    return m_pChildren ? m_pChildren->count() : 0;
}

CCNode* CCNode::getChildByTag(int tag) const {
    if (!m_pChildren)
        return nullptr;
    for (CCObject* object : *m_pChildren) {
        CCNode* child = static_cast<CCNode*>(object);
        if (child->m_nTag == tag)
            return child;
    }
    return nullptr;
}

// ---- tree ----

template <class Fn> void CCNode::forEachChild(Fn fn) {
    if (!m_pChildren || m_pChildren->count() == 0)
        return;
    // A callback may add or remove siblings: walk the children present at the
    // start, skip any that left this node meanwhile, and keep them alive. Most
    // nodes have a few children: those are held on the stack, not the heap.
    constexpr unsigned int kOnStack = 8;
    CCNode* few[kOnStack];
    std::vector<CCNode*> many;
    const unsigned int count = m_pChildren->count();
    CCNode** children = few;
    if (count > kOnStack) {
        many.resize(count);
        children = many.data();
    }
    for (unsigned int i = 0; i < count; ++i) {
        children[i] = static_cast<CCNode*>(m_pChildren->objectAtIndex(i));
        children[i]->retain();
    }
    for (unsigned int i = 0; i < count; ++i)
        if (children[i]->m_pParent == this)
            fn(children[i]);
    // Uses the saved count and list, since the live array may have changed by now.
    for (unsigned int i = 0; i < count; ++i)
        children[i]->release();
}

bool CCNode::canAdopt(CCNode* child) const {
    if (!child) {
        CCLOGERROR("CCNode::addChild: a null child is ignored");
        return false;
    }
    if (child->m_pParent) {
        CCLOGERROR("CCNode::addChild: the child already has a parent; it is not added again");
        return false;
    }
    // A node among its own descendants would make visit and onEnter recurse forever.
    for (const CCNode* node = this; node; node = node->m_pParent) {
        // The child has no parent at this point, so a match can only be the root of this node's
        // tree, or this node itself when it has no parent.
        if (node == child) {
            CCLOGERROR("CCNode::addChild: a node cannot be added below itself");
            return false;
        }
    }
    return true;
}

void CCNode::addChild(CCNode* child) {
    if (!child) {
        canAdopt(child);
        return;
    }
    addChild(child, child->m_nZOrder, child->m_nTag);
}

void CCNode::addChild(CCNode* child, int zOrder) {
    if (!child) {
        canAdopt(child);
        return;
    }
    addChild(child, zOrder, child->m_nTag);
}

void CCNode::addChild(CCNode* child, int zOrder, int tag) {
    if (!canAdopt(child))
        return;
    if (!m_pChildren)
        m_pChildren = new CCArray(4);
    insertChild(child, zOrder);
    child->m_nTag = tag;
    // Linked both ways before onEnter, so the child's callbacks can already reach its parent and
    // siblings.
    child->setParent(this);
    if (m_bIsRunning) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

// Keeps the list sorted by ascending z, which visit() relies on. If the last child's z is not
// greater, the new one is appended; otherwise it goes before the first sibling with a greater z.
// Into z values 0, 0, 5 a new 0 lands at index 2, behind its equals.
void CCNode::insertChild(CCNode* child, int z) {
    CCNode* last = static_cast<CCNode*>(m_pChildren->lastObject());
    if (!last || last->getZOrder() <= z) {
        m_pChildren->addObject(child);
    } else {
        unsigned int index = 0;
        for (CCObject* object : *m_pChildren) {
            if (static_cast<CCNode*>(object)->getZOrder() > z)
                break;
            ++index;
        }
        m_pChildren->insertObject(child, index);
    }
    child->setZOrder(z);
}

void CCNode::reorderChild(CCNode* child, int zOrder) {
    if (!child || !m_pChildren || !m_pChildren->containsObject(child))
        return;
    // The array may hold the last reference, and removeObject would then destroy the child before
    // it is inserted again.
    child->retain();
    m_pChildren->removeObject(child);
    // With siblings at z 1, 2, 3, moving the first to 2 puts it behind the older 2. Parent and
    // running state stay the same, so no lifecycle callbacks run.
    insertChild(child, zOrder);
    child->release();
}

void CCNode::removeChild(CCNode* child, bool cleanup) {
    if (!child || !m_pChildren || !m_pChildren->containsObject(child))
        return;
    detachChild(child, cleanup);
}

void CCNode::removeChildByTag(int tag, bool cleanup) {
    if (CCNode* child = getChildByTag(tag))
        removeChild(child, cleanup);
}

void CCNode::removeFromParentAndCleanup(bool cleanup) {
    if (m_pParent)
        m_pParent->removeChild(this, cleanup);
}

void CCNode::detachChild(CCNode* child, bool cleanup) {
    // An exit or cleanup callback that removes this same child again (itself,
    // or a sibling removing it back) would recurse without end: the removal
    // already under way finishes the job.
    if (child->m_bBeingDetached)
        return;
    child->m_bBeingDetached = true;
    // The callbacks may drop other references to the child; keep it until it
    // is out of the list.
    child->retain();
    if (m_bIsRunning)
        child->onExit();
    // Without cleanup, actions and timers stay registered but paused, and resume if the child
    // enters a running tree again.
    if (cleanup)
        child->cleanup();
    child->setParent(nullptr);
    if (m_pChildren)
        m_pChildren->removeObject(child);
    child->m_bBeingDetached = false;
    child->release();
}

void CCNode::removeAllChildrenWithCleanup(bool cleanup) {
    if (!m_pChildren)
        return;
    // Repeat while children remain: an exit or cleanup callback may add some.
    while (m_pChildren->count() > 0) {
        forEachChild([&](CCNode* child) {
            if (child->m_bBeingDetached)
                return;
            child->m_bBeingDetached = true;
            if (m_bIsRunning)
                child->onExit();
            if (cleanup)
                child->cleanup();
            // A cleared parent marks the child for the sweep below, which takes it out of the
            // array.
            child->setParent(nullptr);
            child->m_bBeingDetached = false;
        });
        // Release only those that were let go; newcomers get their turn next pass.
        bool anyLeft = false;
        // Backwards, so a removal shifts only entries already checked.
        for (unsigned int i = m_pChildren->count(); i-- > 0;) {
            if (static_cast<CCNode*>(m_pChildren->objectAtIndex(i))->m_pParent != this)
                m_pChildren->removeObjectAtIndex(i);
            else
                anyLeft = true;
        }
        if (!anyLeft)
            break;
    }
}

// ---- lifecycle ----

void CCNode::onEnter() {
    // Set before the walk: a child added by a callback is then entered by addChild, and the walk,
    // which holds only the earlier children, does not enter it twice.
    m_bIsRunning = true;
    forEachChild([](CCNode* child) { child->onEnter(); });
    resumeSchedulerAndActions();
}

void CCNode::onEnterTransitionDidFinish() {
    forEachChild([](CCNode* child) { child->onEnterTransitionDidFinish(); });
}

void CCNode::onExit() {
    pauseSchedulerAndActions();
    // Cleared before the children exit, so a child added by their callbacks is not entered.
    m_bIsRunning = false;
    forEachChild([](CCNode* child) { child->onExit(); });
}

void CCNode::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    forEachChild([](CCNode* child) { child->cleanup(); });
}

// ---- drawing ----

void CCNode::visit() {
    if (!m_bIsVisible)
        return;
    // Saves the parent's matrix, so this node's transform reaches its own subtree but not its
    // siblings.
    glPushMatrix();
    // Read once, so a change of the active flag during drawing cannot split the beforeDraw and
    // afterDraw pair.
    bool gridActive = m_pGrid && m_pGrid->isActive();
    if (gridActive)
        m_pGrid->beforeDraw();
    transform();

    // Children are kept alive while drawn: a draw may remove its own node.
    unsigned int i = 0;
    // Sorted order lets one index serve both loops: with z values -1, 0, 3 the first loop visits
    // one child and stops at index 1, the node draws itself, and the second loop goes on from
    // there.
    if (m_pChildren) {
        for (; i < m_pChildren->count(); ++i) {
            CCNode* child = static_cast<CCNode*>(m_pChildren->objectAtIndex(i));
            if (child->m_nZOrder >= 0)
                break;
            child->retain();
            child->visit();
            child->release();
        }
    }
    draw();
    // The count is read again for every child: one appended meanwhile is drawn too.
    if (m_pChildren) {
        for (; i < m_pChildren->count(); ++i) {
            CCNode* child = static_cast<CCNode*>(m_pChildren->objectAtIndex(i));
            child->retain();
            child->visit();
            child->release();
        }
    }

    if (gridActive)
        m_pGrid->afterDraw(this);
    glPopMatrix();
}

void CCNode::transform() {
    // The GL copy has its own flag because a call to nodeToParentTransform() since the last draw
    // clears the affine flag while this copy is still old.
    if (m_bIsTransformGLDirty) {
        ccAffineTransformToGLMatrix(nodeToParentTransform(), m_pTransformGL);
        m_bIsTransformGLDirty = false;
    }
    glMultMatrixf(m_pTransformGL);
    if (m_fVertexZ != 0.f)
        glTranslatef(0.f, 0.f, m_fVertexZ);

    if (m_pCamera) {
        // The look-at works about the anchor rather than the lower-left corner: move there, look,
        // move back. While the camera is not dirty the two shifts cancel out.
        bool translate = m_tAnchorPointInPixels.x != 0.f || m_tAnchorPointInPixels.y != 0.f;
        if (translate)
            glTranslatef(m_tAnchorPointInPixels.x, m_tAnchorPointInPixels.y, 0.f);
        m_pCamera->locate();
        if (translate)
            glTranslatef(-m_tAnchorPointInPixels.x, -m_tAnchorPointInPixels.y, 0.f);
    }
}

// ---- space ----

CCAffineTransform CCNode::nodeToParentTransform() {
    // Each call puts its step in front of those already in t, so a point passes them from the
    // bottom up: minus the anchor, scale, skew, rotation, position. With anchor (50, 20), position
    // (200, 100) and scale 2, the corner (0, 0) becomes (-50, -20), then (-100, -40), then (100,
    // 60).
    if (m_bIsTransformDirty) {
        CCAffineTransform t = CCAffineTransformIdentity;
        const CCPoint& anchor = m_tAnchorPointInPixels;
        bool hasAnchor = anchor.x != 0.f || anchor.y != 0.f;
        // Adds the anchor back as a point's last step; the corner in the example above then ends
        // at (150, 80).
        if (!m_bIsRelativeAnchorPoint && hasAnchor)
            t = ccAffineTransformTranslate(t, anchor.x, anchor.y);
        if (m_tPositionInPixels.x != 0.f || m_tPositionInPixels.y != 0.f)
            t = ccAffineTransformTranslate(t, m_tPositionInPixels.x, m_tPositionInPixels.y);
        // Negated because a positive matrix angle turns counter-clockwise with y up; 90 degrees
        // passes about -1.5708.
        if (m_fRotation != 0.f)
            t = ccAffineTransformRotate(t, -m_fRotation * kDegreesToRadians);
        if (m_fSkewX != 0.f || m_fSkewY != 0.f) {
            // Skew x shifts x by y times the tangent: at 45 degrees, (0, 10) goes to (10, 10).
            CCAffineTransform skew =
                ccAffineTransformMake(1.f, std::tan(m_fSkewY * kDegreesToRadians),
                                      std::tan(m_fSkewX * kDegreesToRadians), 1.f, 0.f, 0.f);
            t = ccAffineTransformConcat(skew, t);
        }
        if (m_fScaleX != 1.f || m_fScaleY != 1.f)
            t = ccAffineTransformScale(t, m_fScaleX, m_fScaleY);
        if (hasAnchor)
            t = ccAffineTransformTranslate(t, -anchor.x, -anchor.y);
        m_tTransform = t;
        m_bIsTransformDirty = false;
    }
    return m_tTransform;
}

CCAffineTransform CCNode::nodeToWorldTransform() {
    CCAffineTransform t = nodeToParentTransform();
    // Works outwards, child before parent, and includes the root's own transform. Depth and camera
    // are left out, as they go only into the GL matrix.
    for (CCNode* p = m_pParent; p; p = p->m_pParent)
        t = ccAffineTransformConcat(t, p->nodeToParentTransform());
    return t;
}

CCPoint CCNode::convertToWorldSpace(const CCPoint& nodePoint) {
    float scale = contentScale();
    if (scale == 1.f)
        return ccPointApplyAffineTransform(nodePoint, nodeToWorldTransform());
    // The transform is in pixels, so points are scaled going in and coming out. At scale 2, with
    // an unrotated root node's corner at point (10, 20), (5, 5) becomes pixel (10, 10), moves to
    // (30, 50) and returns as (15, 25).
    CCPoint p = ccPointApplyAffineTransform(CCPoint(nodePoint.x * scale, nodePoint.y * scale),
                                            nodeToWorldTransform());
    return CCPoint(p.x / scale, p.y / scale);
}

CCPoint CCNode::convertToNodeSpace(const CCPoint& worldPoint) {
    // Needs a transform that can be inverted: a scale of 0 on the node or an ancestor has no
    // inverse.
    CCAffineTransform inverse = ccAffineTransformInvert(nodeToWorldTransform());
    float scale = contentScale();
    if (scale == 1.f)
        return ccPointApplyAffineTransform(worldPoint, inverse);
    CCPoint p = ccPointApplyAffineTransform(CCPoint(worldPoint.x * scale, worldPoint.y * scale), inverse);
    return CCPoint(p.x / scale, p.y / scale);
}

CCPoint CCNode::convertTouchToNodeSpace(CCTouch* touch) {
    return convertToNodeSpace(CCDirector::sharedDirector()->convertToGL(touch->locationInView()));
}

// ---- actions and timers ----

CCAction* CCNode::runAction(CCAction* action) {
    if (!action)
        return nullptr;
    // The last argument is the paused flag: an action given to a node that is not running waits
    // until onEnter resumes it.
    CCActionManager::sharedManager()->addAction(action, this, !m_bIsRunning);
    return action;
}

void CCNode::stopAllActions() {
    CCActionManager::sharedManager()->removeAllActionsFromTarget(this);
}

void CCNode::stopActionByTag(int tag) {
    CCActionManager::sharedManager()->removeActionByTag(tag, this);
}

CCAction* CCNode::getActionByTag(int tag) {
    return CCActionManager::sharedManager()->getActionByTag(tag, this);
}

unsigned int CCNode::numberOfRunningActions() {
    return CCActionManager::sharedManager()->numberOfRunningActionsInTarget(this);
}

void CCNode::scheduleUpdate(int priority) {
    CCScheduler::sharedScheduler()->scheduleUpdateForTarget(this, priority, !m_bIsRunning);
}

void CCNode::unscheduleUpdate() {
    CCScheduler::sharedScheduler()->unscheduleUpdateForTarget(this);
}

void CCNode::schedule(SEL_SCHEDULE selector) {
    schedule(selector, 0.f);
}

void CCNode::schedule(SEL_SCHEDULE selector, float interval) {
    if (!selector)
        return;
    CCScheduler::sharedScheduler()->scheduleSelector(selector, this, interval, !m_bIsRunning);
}

void CCNode::unschedule(SEL_SCHEDULE selector) {
    if (!selector)
        return;
    CCScheduler::sharedScheduler()->unscheduleSelector(selector, this);
}

void CCNode::unscheduleAllSelectors() {
    CCScheduler::sharedScheduler()->unscheduleAllSelectorsForTarget(this);
}

void CCNode::resumeSchedulerAndActions() {
    // onEnter comes through here, so entering also lifts a pause made by calling
    // pauseSchedulerAndActions() directly.
    CCScheduler::sharedScheduler()->resumeTarget(this);
    CCActionManager::sharedManager()->resumeTarget(this);
}

void CCNode::pauseSchedulerAndActions() {
    CCScheduler::sharedScheduler()->pauseTarget(this);
    CCActionManager::sharedManager()->pauseTarget(this);
}
