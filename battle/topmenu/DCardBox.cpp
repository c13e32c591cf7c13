/*
 * Shows one of two stacked chest pictures and runs an endless action that shakes the node and
 * swaps them. build leaves the closed one visible and swapChests only toggles, so exactly one
 * shows as long as both exist and nothing else changes their visibility. The running action, found
 * by its tag, is the only record that the jiggle has started.
 */
#include "battle/topmenu/DCardBox.h"

#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "engine/director/CCDirector.h"
#include "engine/sprites/CCSprite.h"

namespace {
CCSprite* chest(const char* frameName) {
    CCSpriteFrame* frame = getSpriteFrameWithPlist(frameName, "DragonItems.plist");
    if (!frame)
        return nullptr;
    CCSprite* sprite = CCSprite::spriteWithSpriteFrame(frame);
    sprite->setAnchorPoint(CCPoint(0.5f, 0));
    sprite->setScale(0.45f);
    return sprite;
}
} // namespace

DCardBox* DCardBox::create() {
    DCardBox* box = new DCardBox();
    if (!box->build()) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

bool DCardBox::build() {
    if (!init())
        return false;
    m_closed = chest("treasure_chests_icon.png");
    m_open = chest("treasure_chests__open_icon.png");
    if (m_closed)
        addChild(m_closed);
    if (m_open) {
        m_open->setIsVisible(false);
        addChild(m_open);
    }
    return true;
}

bool DCardBox::isJiggling() {
    return getActionByTag(kJiggleTag) != nullptr;
}

void DCardBox::swapChests() {
    if (m_closed)
        m_closed->setIsVisible(!m_closed->getIsVisible());
    if (m_open)
        m_open->setIsVisible(!m_open->getIsVisible());
}

void DCardBox::startJiggle() {
    if (isJiggling())
        return;
    const float s = CC_CONTENT_SCALE_FACTOR();
    auto move = [s](float duration, float x, float y) {
        return CCMoveBy::actionWithDuration(duration, CCPoint(x / s, y / s));
    };
    // Builds a new action per call, because one action object cannot hold two places in the same
    // sequence.
    auto swap = [this] {
        return CCCallFunc::actionWithTarget(this, callfunc_selector(DCardBox::swapChests));
    };
    CCFiniteTimeAction* shiver =
        CCRepeat::actionWithAction(CCSequence::actionOneTwo(move(0.08f, 3.5f, 0), move(0.08f, -3.5f, 0)), 3);
    // One round lasts 3.78 s: 0.48 shaking, 0.2 rest, 0.3 hop, 1.5 open, 0.3 hop, 1.0 rest. The
    // swap falls at the top of each hop. Every move has its opposite and there are two swaps, so a
    // round ends with the place and picture it began with and repeats without drift.
    CCFiniteTimeAction* round =
        CCSequence::actions(shiver, CCDelayTime::actionWithDuration(0.2f), move(0.15f, 0, 3), swap(),
                            move(0.15f, 0, -3), CCDelayTime::actionWithDuration(1.5f), move(0.15f, 0, 3),
                            swap(), move(0.15f, 0, -3), CCDelayTime::actionWithDuration(1.0f), nullptr);
    CCAction* jiggle = CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(round));
    jiggle->setTag(kJiggleTag);
    runAction(jiggle);
}
