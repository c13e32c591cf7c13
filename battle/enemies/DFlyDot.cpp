/*
 * Launches a one-shot dot that needs no owner: its parent holds it, and one action sequence waits,
 * shows it, moves it, reports and removes it. Once the flight is over the returned pointer may
 * dangle, so callers must not keep it.
 */
#include "battle/enemies/DFlyDot.h"

#include <algorithm>

#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "engine/director/CCDirector.h"

DFlyDot* DFlyDot::launch(const CCPoint& from, const CCPoint& to, const ccColor3B& colour, float duration,
                         float delay, CCNode* parent, CCObject* target, SEL_CallFunc selector) {
    CCSpriteFrame* frame = getSpriteFrameWithPlist("dragon_attackDot.png", "DragonItems.plist");
    if (!frame || !parent)
        return nullptr;
    DFlyDot* dot = makeAutoreleased<DFlyDot>([&](DFlyDot* d) { return d->initWithSpriteFrame(frame); });
    if (!dot)
        return nullptr;
    dot->setOpacity(0);
    dot->setPositionInPixels(from);
    dot->setColor(colour);
    parent->addChild(dot);
    // from and to are in pixels but move actions work in points, hence the division for the
    // target.
    const float s = CC_CONTENT_SCALE_FACTOR();
    // Without a callback the removal takes its slot and the null after it ends the list early.
    CCFiniteTimeAction* call =
        target && selector ? static_cast<CCFiniteTimeAction*>(CCCallFunc::actionWithTarget(target, selector))
                           : nullptr;
    dot->runAction(CCSequence::actions(
        CCDelayTime::actionWithDuration(std::max(delay, 0.f)), CCFadeTo::actionWithDuration(0, 190),
        CCMoveTo::actionWithDuration(duration, CCPoint(to.x / s, to.y / s)),
        // The call before the removal: removing cleans up the dot's actions.
        call ? call : CCCallFunc::actionWithTarget(dot, callfunc_selector(CCNode::removeFromParent)),
        call ? CCCallFunc::actionWithTarget(dot, callfunc_selector(CCNode::removeFromParent)) : nullptr,
        nullptr));
    return dot;
}
