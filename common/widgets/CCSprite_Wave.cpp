/*
 * Lays sprites out in a row and sends a wave through it, each sprite growing and hopping a little
 * later than the one before. initWithSprites tags the sprites with their array index, waveOnce
 * turns that index into a start delay, and startWave repeats waveOnce at the interval wavePeriod
 * works out. The spacing is read during init, so it has to be set by then.
 */
#include "common/widgets/CCSprite_Wave.h"

#include <climits>

#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/director/CCDirector.h"
#include "engine/support/CCArray.h"

CCSprite_Wave* CCSprite_Wave::create(CCArray* sprites) {
    CCSprite_Wave* wave = new CCSprite_Wave();
    if (!wave->initWithSprites(sprites)) {
        delete wave;
        return nullptr;
    }
    wave->autorelease();
    return wave;
}

bool CCSprite_Wave::initWithSprites(CCArray* sprites) {
    m_innerNode = CCNode::node();
    addChild(m_innerNode);
    int total = 0;
    float firstHalfWidth = 0.f;
    bool first = true;
    const unsigned int count = sprites ? sprites->count() : 0;
    for (unsigned int i = 0; i < count; ++i) {
        CCNode* sprite = static_cast<CCNode*>(sprites->objectAtIndex(i));
        if (!sprite)
            continue;
        const int width = static_cast<int>(sprite->getContentSizeInPixels().width);
        if (first) {
            firstHalfWidth = width / 2.f;
            first = false;
        }
        // The x is the sprite's middle. With widths 40 and 60 and a spacing of 5, the first sits
        // at 20 and the second at 45 + 30 = 75.
        sprite->setPositionInPixels(CCPoint(total + width / 2.f, 0));
        // The z order falls as the index rises, so an earlier sprite is drawn over a later one
        // where they overlap.
        m_innerNode->addChild(sprite, INT_MAX - 1 - static_cast<int>(i), static_cast<int>(i));
        total = static_cast<int>(total + width + spacing);
    }
    m_innerNode->setPositionInPixels(CCPoint((firstHalfWidth - total) / 2, 0));
    return true;
}

void CCSprite_Wave::waveOnce() {
    const float half = pulse / 2;
    // CCMoveBy works in points, so a jump of 20 pixels at a content scale of 2 becomes 10.
    const float jump = jumpHeight / CC_CONTENT_SCALE_FACTOR();
    const int count = static_cast<int>(m_innerNode->getChildrenCount());
    for (int i = 0; i < count; ++i) {
        CCNode* sprite = m_innerNode->getChildByTag(i);
        if (!sprite)
            continue;
        CCFiniteTimeAction* grow = CCSequence::actionOneTwo(CCScaleTo::actionWithDuration(half, peakScale),
                                                            CCScaleTo::actionWithDuration(half, 1.0f));
        CCFiniteTimeAction* hop =
            CCSequence::actionOneTwo(CCMoveBy::actionWithDuration(half, CCPoint(0, jump)),
                                     CCMoveBy::actionWithDuration(half, CCPoint(0, -jump)));
        // With a step of 0.1 the third sprite waits 0.2 s, then grows and hops at the same time.
        sprite->runAction(CCSequence::actionOneTwo(CCDelayTime::actionWithDuration(i * step),
                                                   CCSpawn::actionOneTwo(grow, hop)));
    }
}

float CCSprite_Wave::wavePeriod() const {
    // A negative pause lets waves overlap: the next starts after one pulse, just as each sprite
    // has finished its own.
    if (pause < 0)
        return pulse;
    const int count = static_cast<int>(m_innerNode->getChildrenCount());
    // Five sprites with pulse 0.4, step 0.1 and pause 1 give 1.8 s: the last sprite ends at 0.8,
    // then the row rests for 1 s.
    return pause + pulse + step * (count - 1);
}

void CCSprite_Wave::startWave() {
    // The period is worked out once here, so later changes to the timing fields or the number of
    // sprites leave the running repeat's interval as it was.
    CCFiniteTimeAction* once = CCSequence::actionOneTwo(
        CCCallFunc::actionWithTarget(this, callfunc_selector(CCSprite_Wave::waveOnce)),
        CCDelayTime::actionWithDuration(wavePeriod()));
    runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(once)));
}
