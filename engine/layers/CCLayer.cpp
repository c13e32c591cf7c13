/*
 * Keeps a layer's touch, accelerometer and keypad registrations in step with three flags. The
 * setters record a flag and reach the service at once only while the layer runs; otherwise onEnter
 * registers whatever is on by then, and onExit undoes it. Touch registration goes through the
 * virtual registerWithTouchDispatcher, so a subclass can change how the layer joins without
 * changing when.
 */
#include "engine/layers/CCLayer.h"

#include "engine/director/CCDirector.h"
#include "engine/platform/CCAccelerometer.h"
#include "engine/touch/CCKeypadDispatcher.h"
#include "engine/touch/CCTouchDispatcher.h"

CCLayer::CCLayer() {
    m_tAnchorPoint = CCPoint(0.5f, 0.5f);
    m_bIsRelativeAnchorPoint = false;
}

CCLayer* CCLayer::node() {
    CCLayer* layer = new CCLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool CCLayer::init() {
    setContentSize(CCDirector::sharedDirector()->getWinSize());
    m_bIsTouchEnabled = false;
    m_bIsAccelerometerEnabled = false;
    return true;
}

void CCLayer::registerWithTouchDispatcher() {
    CCTouchDispatcher::sharedDispatcher()->addStandardDelegate(this, 0);
}

void CCLayer::setIsTouchEnabled(bool enabled) {
    if (enabled == m_bIsTouchEnabled)
        return;
    m_bIsTouchEnabled = enabled;
    if (!m_bIsRunning)
        return;
    if (enabled)
        registerWithTouchDispatcher();
    else
        CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
}

void CCLayer::setIsAccelerometerEnabled(bool enabled) {
    if (enabled == m_bIsAccelerometerEnabled)
        return;
    m_bIsAccelerometerEnabled = enabled;
    if (m_bIsRunning)
        CCAccelerometer::sharedAccelerometer()->setDelegate(enabled ? this : nullptr);
}

void CCLayer::setIsKeypadEnabled(bool enabled) {
    if (enabled == m_bIsKeypadEnabled)
        return;
    m_bIsKeypadEnabled = enabled;
    if (!m_bIsRunning)
        return;
    if (enabled)
        CCKeypadDispatcher::sharedDispatcher()->addDelegate(this);
    else
        CCKeypadDispatcher::sharedDispatcher()->removeDelegate(this);
}

void CCLayer::onEnter() {
    // Registered before CCNode::onEnter enters the children, so the layer joins the dispatcher
    // ahead of them.
    if (m_bIsTouchEnabled)
        registerWithTouchDispatcher();
    CCNode::onEnter();
    if (m_bIsAccelerometerEnabled)
        CCAccelerometer::sharedAccelerometer()->setDelegate(this);
    if (m_bIsKeypadEnabled)
        CCKeypadDispatcher::sharedDispatcher()->addDelegate(this);
}

void CCLayer::onEnterTransitionDidFinish() {
    // Set again because there is a single delegate: in a CCTransitionScene the incoming layer's
    // onEnter can run before the outgoing layer's onExit, which sets the delegate to null.
    if (m_bIsAccelerometerEnabled)
        CCAccelerometer::sharedAccelerometer()->setDelegate(this);
    CCNode::onEnterTransitionDidFinish();
}

// The flags stay as they are, so a layer that enters again registers again for the same inputs.
void CCLayer::onExit() {
    if (m_bIsTouchEnabled)
        CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
    if (m_bIsAccelerometerEnabled)
        CCAccelerometer::sharedAccelerometer()->setDelegate(nullptr);
    if (m_bIsKeypadEnabled)
        CCKeypadDispatcher::sharedDispatcher()->removeDelegate(this);
    CCNode::onExit();
}
