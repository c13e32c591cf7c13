/*
 * Gives a result state its transparent layer, a busy flag that gates taps, a list of buttons and
 * one exit. A state without data leaves through finish() from start(); otherwise a tap reaching
 * onTouch() while not busy ends it. scheduleUnlock() and onUnlock() work as a pair to clear the
 * busy flag later, and the button queries serve the result view's hit test.
 */
#include "missions/result/TaskCompletedSubViewState.h"

#include "engine/director/CCDirector.h"
#include "engine/director/CCScheduler.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/menus/CCMenuItem.h"
#include "engine/support/CCArray.h"
#include "game/missions/MissionResultInfo.h"
#include "missions/result/TaskCompletedSubViewStateDelegate.h"

namespace {
// The state's drawing area in design units, the result view's content size.
constexpr float kStateWidth = 640.f;
constexpr float kStateHeight = 500.f;
constexpr int kButtonZOrder = 1000;
} // namespace

TaskCompletedSubViewState::TaskCompletedSubViewState(MissionResultInfo* result, CCNode* parent,
                                                     TaskCompletedSubViewStateDelegate* delegate) {
    setResult(result);
    // Design units become points here: at a scale of 2 the layer is 320 x 250.
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    CCLayerColor* layer =
        CCLayerColor::layerWithColorWidthHeight(ccc4(0, 0, 0, 0), kStateWidth / scale, kStateHeight / scale);
    if (layer) {
        layer->setAnchorPoint(CCPointZero);
        layer->setPosition(CCPointZero);
        layer->setIsRelativeAnchorPoint(true);
        setLayer(layer);
        if (parent)
            parent->addChild(layer);
    }
    setDelegate(delegate);
    setButtons(CCArray::array());
    setBusy(false);
}

TaskCompletedSubViewState::~TaskCompletedSubViewState() {
    CCScheduler::sharedScheduler()->unscheduleSelector(schedule_selector(TaskCompletedSubViewState::onUnlock),
                                                       this);
    setResult(nullptr);
    setLayer(nullptr);
    setButtons(nullptr);
}

// finish() can run inside this call, so the delegate may already have replaced the state when
// start() returns.
void TaskCompletedSubViewState::start() {
    if (!hasData())
        finish();
}

// The delay is passed as the interval of a repeating timer; onUnlock() makes it a one-shot by
// unscheduling itself on the first tick.
void TaskCompletedSubViewState::scheduleUnlock(float delay, float /*seconds*/) {
    CCScheduler::sharedScheduler()->scheduleSelector(schedule_selector(TaskCompletedSubViewState::onUnlock),
                                                     this, delay, false);
}

void TaskCompletedSubViewState::onUnlock(float /*dt*/) {
    CCScheduler::sharedScheduler()->unscheduleSelector(schedule_selector(TaskCompletedSubViewState::onUnlock),
                                                       this);
    setBusy(false);
}

bool TaskCompletedSubViewState::hasData() {
    return true;
}

// A tap during busy is dropped, not remembered for later.
void TaskCompletedSubViewState::onTouch() {
    if (isBusy())
        return;
    finish();
}

void TaskCompletedSubViewState::finish() {
    if (m_layer)
        m_layer->removeFromParentAndCleanup(true);
    // Comes last because the delegate may build the next state and give this one up within the
    // call; no member may be used after it.
    if (m_delegate)
        m_delegate->onStateViewFinished();
}

void TaskCompletedSubViewState::setResult(MissionResultInfo* result) {
    // Retain before release: setting the same object again could otherwise destroy it when this
    // held the last reference.
    CC_SAFE_RETAIN(result);
    CC_SAFE_RELEASE(m_result);
    m_result = result;
}

void TaskCompletedSubViewState::setLayer(CCLayerColor* layer) {
    CC_SAFE_RETAIN(layer);
    CC_SAFE_RELEASE(m_layer);
    m_layer = layer;
}

void TaskCompletedSubViewState::addButton(CCMenuItem* item) {
    if (!item)
        return;
    if (m_layer)
        m_layer->addChild(item, kButtonZOrder);
    if (m_buttons)
        m_buttons->addObject(item);
}

void TaskCompletedSubViewState::setButtons(CCArray* buttons) {
    CC_SAFE_RETAIN(buttons);
    CC_SAFE_RELEASE(m_buttons);
    m_buttons = buttons;
}

std::vector<CCNode*> TaskCompletedSubViewState::shownButtons() {
    std::vector<CCNode*> shown;
    if (!m_buttons)
        return shown;
    for (CCObject* object : *m_buttons) {
        auto* item = dynamic_cast<CCMenuItem*>(object);
        // Read afresh on each call, so an item hidden or disabled since the last tap no longer
        // counts.
        if (item && item->getIsVisible() && item->getIsEnabled())
            shown.push_back(item);
    }
    return shown;
}

// Where buttons overlap, the one added first wins. The static_cast holds because shownButtons()
// lists only items that passed its dynamic_cast.
CCMenuItem* TaskCompletedSubViewState::buttonFor(CCTouch* touch) {
    for (CCNode* node : shownButtons()) {
        auto* item = static_cast<CCMenuItem*>(node);
        if (item->containsTouch(touch))
            return item;
    }
    return nullptr;
}
