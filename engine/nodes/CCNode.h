#pragma once
// The scene-graph node: the base of everything drawn. A node has a position,
// anchor, size, rotation, scales and skews (in points, mirrored in pixels at the
// director's content scale), an ordered list of children it retains, and fronts
// the action manager and the scheduler for itself.
//
// Ownership: children are retained by their parent's children array; the parent
// pointer is not retained. Factories (node()) return autoreleased nodes.
// Caller limits: a child is added to one parent at a time; adding null, a node
// that already has a parent, the node itself or one of its ancestors is refused
// with a logged error.
//
// Lifecycle: onEnter when the node joins a running tree (it and its children
// become running and their timers and actions resume), onExit when it leaves
// (paused), cleanup when it is removed for good (actions and timers dropped).
// Main thread only.
#include "engine/support/CCAffineTransform.h"
#include "engine/support/CCGeometry.h"
#include "engine/support/CCObject.h"

class CCAction;
class CCArray;
class CCCamera;
class CCGridBase;
class CCTouch;

// Tag of a node or action that has none.
inline constexpr int kCCNodeTagInvalid = -1;

class CCNode : public CCObject {
public:
    CCNode();
    ~CCNode() override;

    // A new plain node, autoreleased.
    static CCNode* node();
    virtual bool init() { return true; }

    virtual int getZOrder() const { return m_nZOrder; }
    // Depth in points (stored in pixels); applied on every visit.
    virtual float getVertexZ() const;
    virtual void setVertexZ(float z);
    // Degrees; positive turns clockwise on screen.
    virtual float getRotation() const { return m_fRotation; }
    virtual void setRotation(float degrees);
    virtual float getScaleX() const { return m_fScaleX; }
    virtual void setScaleX(float scale);
    virtual float getScaleY() const { return m_fScaleY; }
    virtual void setScaleY(float scale);
    // In the parent's space, points.
    virtual const CCPoint& getPosition() const { return m_tPosition; }
    virtual void setPosition(const CCPoint& position);
    virtual const CCPoint& getPositionInPixels() const { return m_tPositionInPixels; }
    virtual void setPositionInPixels(const CCPoint& position);
    // Degrees.
    virtual float getSkewX() const { return m_fSkewX; }
    virtual void setSkewX(float degrees);
    virtual float getSkewY() const { return m_fSkewY; }
    virtual void setSkewY(float degrees);
    // Null before the first child is added.
    virtual CCArray* getChildren() const { return m_pChildren; }
    // Made on first use.
    virtual CCCamera* getCamera();
    virtual CCGridBase* getGrid() const { return m_pGrid; }
    // Retains the new grid, releases the old one.
    virtual void setGrid(CCGridBase* grid);
    virtual bool getIsVisible() const { return m_bIsVisible; }
    virtual void setIsVisible(bool visible) { m_bIsVisible = visible; }
    // Fraction of the content size; (0.5, 0.5) is the centre.
    virtual const CCPoint& getAnchorPoint() const { return m_tAnchorPoint; }
    virtual void setAnchorPoint(const CCPoint& point);
    virtual const CCPoint& getAnchorPointInPixels() const { return m_tAnchorPointInPixels; }
    virtual const CCSize& getContentSize() const { return m_tContentSize; }
    virtual void setContentSize(const CCSize& size);
    virtual const CCSize& getContentSizeInPixels() const { return m_tContentSizeInPixels; }
    virtual void setContentSizeInPixels(const CCSize& size);
    virtual bool getIsRunning() const { return m_bIsRunning; }
    virtual CCNode* getParent() const { return m_pParent; }
    virtual void setParent(CCNode* parent) { m_pParent = parent; }
    // When false the anchor does not move the node (layers and scenes).
    virtual bool getIsRelativeAnchorPoint() const { return m_bIsRelativeAnchorPoint; }
    virtual void setIsRelativeAnchorPoint(bool relative);
    virtual int getTag() const { return m_nTag; }
    virtual void setTag(int tag) { m_nTag = tag; }
    // The caller's data; the engine never touches it.
    virtual void* getUserData() const { return m_pUserData; }
    virtual void setUserData(void* data) { m_pUserData = data; }

    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    // A script binding's handler id; nothing in the game registers one.
    virtual void registerScriptHandler(int handler) { m_nScriptHandler = handler; }
    virtual void unregisterScriptHandler() { m_nScriptHandler = 0; }

    // Adds with the child's own z order and tag / with z and its own tag / with
    // z and tag. A running parent enters the child at once.
    virtual void addChild(CCNode* child);
    virtual void addChild(CCNode* child, int zOrder);
    virtual void addChild(CCNode* child, int zOrder, int tag);
    // Nothing when child is not a child of this node.
    virtual void removeChild(CCNode* child, bool cleanup);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Moves child among its siblings as if added again with z.
    virtual void reorderChild(CCNode* child, int zOrder);
    // Drops this node's actions and timers and those of its subtree.
    virtual void cleanup();
    // Draws the node itself; nothing for a plain node.
    virtual void draw() {}
    // Draws the node and its subtree: children with negative z under it, the
    // others over it in child order.
    virtual void visit();

    // Both scales; getScale answers scale x.
    void setScale(float scale);
    float getScale() const { return m_fScaleX; }
    void setPosition(float x, float y) { setPosition(CCPoint(x, y)); }
    void setPositionInPixels(float x, float y) { setPositionInPixels(CCPoint(x, y)); }

    unsigned int getChildrenCount() const;
    // The first child in child order with the tag, else null.
    CCNode* getChildByTag(int tag) const;
    void removeChildByTag(int tag, bool cleanup);
    void removeFromParentAndCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }

    // Node-to-parent transform in pixels, rebuilt only after a setter changed it.
    CCAffineTransform nodeToParentTransform();
    // Node to the root's space, in pixels.
    CCAffineTransform nodeToWorldTransform();
    // Points in, points out; node space is relative to the node's lower-left
    // corner whatever its anchor.
    CCPoint convertToNodeSpace(const CCPoint& worldPoint);
    CCPoint convertToWorldSpace(const CCPoint& nodePoint);
    // A touch's location (view points, top-left origin) in this node's space.
    CCPoint convertTouchToNodeSpace(CCTouch* touch);
    // Applies the node's transform to the current GL model-view matrix.
    void transform();

    // Actions on this node through the shared action manager. runAction starts
    // the action at once (paused while the node is not running) and returns it.
    CCAction* runAction(CCAction* action);
    void stopAllActions();
    void stopActionByTag(int tag);
    CCAction* getActionByTag(int tag);
    unsigned int numberOfRunningActions();

    // Timers on this node through the shared scheduler, paused while the node
    // is not running. A null selector is ignored.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, float interval);
    void unschedule(SEL_SCHEDULE selector);
    // All timers and the update of this node.
    void unscheduleAllSelectors();
    void resumeSchedulerAndActions();
    void pauseSchedulerAndActions();

protected:
    // Marks the transform, its inverse and its GL matrix for rebuilding.
    void setDirty() { m_bIsTransformDirty = m_bIsInverseDirty = m_bIsTransformGLDirty = true; }
    void setZOrder(int z) { m_nZOrder = z; }
    // Anchor times the content size in pixels.
    void updateAnchorPointInPixels();

    int m_nZOrder = 0;
    float m_fVertexZ = 0.f; // pixels
    float m_fRotation = 0.f;
    float m_fScaleX = 1.f;
    float m_fScaleY = 1.f;
    CCPoint m_tPosition;
    CCPoint m_tPositionInPixels;
    float m_fSkewX = 0.f;
    float m_fSkewY = 0.f;
    CCArray* m_pChildren = nullptr;
    CCCamera* m_pCamera = nullptr;
    CCGridBase* m_pGrid = nullptr;
    bool m_bIsVisible = true;
    CCPoint m_tAnchorPoint;
    CCPoint m_tAnchorPointInPixels;
    CCSize m_tContentSize;
    CCSize m_tContentSizeInPixels;
    bool m_bIsRunning = false;
    // Set while a parent is taking this node out (exit, cleanup, unlink).
    bool m_bBeingDetached = false;
    CCNode* m_pParent = nullptr;
    bool m_bIsRelativeAnchorPoint = true;
    int m_nTag = kCCNodeTagInvalid;
    void* m_pUserData = nullptr;
    CCAffineTransform m_tTransform = CCAffineTransformIdentity;
    CCAffineTransform m_tInverse = CCAffineTransformIdentity;
    float m_pTransformGL[16] = {};
    bool m_bIsTransformDirty = true;
    bool m_bIsInverseDirty = true;
    bool m_bIsTransformGLDirty = true;
    int m_nScriptHandler = 0;

private:
    // Places child by z (equal z keeps the order of adding) and retains it.
    void insertChild(CCNode* child, int z);
    void detachChild(CCNode* child, bool cleanup);
    bool canAdopt(CCNode* child) const;
    // Calls fn on each child present when the walk starts and still a child of
    // this node when its turn comes; children are kept alive during the walk.
    template <class Fn> void forEachChild(Fn fn);
};
