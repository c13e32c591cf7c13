/*
 * Drives a banner's life with two action sequences running side by side on the banner itself. One
 * starts the fade at 1.3 s and removes the node at 1.6 s, while the other calls onShown at 0.3 s.
 * Both callbacks are virtual, so a derived banner changes its fade or sounds without touching the
 * timing.
 */
#include "battle/banners/DWaveEffect.h"

#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "engine/director/CCDirector.h"
#include "engine/support/CCArray.h"
#include "engine/nodes/CCProtocols.h"

void DWaveEffect::scheduleEnd() {
    runAction(CCSequence::actions(
        CCDelayTime::actionWithDuration(kFadeStart),
        CCCallFunc::actionWithTarget(this, callfunc_selector(DWaveEffect::fadeOutParts)),
        CCDelayTime::actionWithDuration(kFadeSeconds),
        CCCallFunc::actionWithTarget(this, callfunc_selector(CCNode::removeFromParent)), nullptr));
    runAction(CCSequence::actionOneTwo(
        CCDelayTime::actionWithDuration(kShownDelay),
        CCCallFunc::actionWithTarget(this, callfunc_selector(DWaveEffect::onShown))));
}

void DWaveEffect::fadeOutParts() {
    CCArray* children = getChildren();
    for (unsigned i = 0; children && i < children->count(); ++i) {
        auto* child = static_cast<CCNode*>(children->objectAtIndex(i));
        // A plain group node has no opacity; its parts fade on their own.
        if (dynamic_cast<CCRGBAProtocol*>(child))
            child->runAction(CCFadeTo::actionWithDuration(kFadeSeconds, 0));
    }
}

// Returns a new action per call, since one action cannot drive two nodes. The height is in points:
// at scale factor 2, 20 pixels become 10.
CCFiniteTimeAction* DWaveEffect::jumpInPlace() {
    return CCJumpBy::actionWithDuration(0.3f, CCPoint(0, 0), 20.f / CC_CONTENT_SCALE_FACTOR(), 1);
}
