/*
 * Runs a timed white layer as two chained action sequences, start and then onTimeUp, ending in its
 * own removal. Each blend change happens at opacity 255, at the peak of a flash. The caller adds
 * the layer to a parent and then calls start.
 */
#include "battle/effects/CCLayer_BulletTime.h"

#include <GLES/gl.h>

#include <algorithm>

#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/director/CCDirector.h"

CCLayer_BulletTime* CCLayer_BulletTime::create(float seconds, const CCSize& size) {
    CCLayer_BulletTime* band = new CCLayer_BulletTime();
    const float s = CC_CONTENT_SCALE_FACTOR();
    if (!band->initWithColor(ccc4(255, 255, 255, 0), size.width / s, size.height / s)) {
        // Not autoreleased yet, so a failed layer must be deleted here.
        delete band;
        return nullptr;
    }
    band->m_seconds = seconds;
    band->autorelease();
    return band;
}

void CCLayer_BulletTime::start() {
    // For 5 seconds the delay is 4.8; periods under 0.2 would make it negative without the max.
    runAction(CCSequence::actions(
        CCFadeTo::actionWithDuration(m_fadeTime, 255),
        CCCallFunc::actionWithTarget(this, callfunc_selector(CCLayer_BulletTime::invert)),
        CCFadeTo::actionWithDuration(m_fadeTime, 100),
        CCDelayTime::actionWithDuration(std::max(0.f, m_seconds - 0.2f)),
        CCCallFunc::actionWithTarget(this, callfunc_selector(CCLayer_BulletTime::onTimeUp)), nullptr));
}

void CCLayer_BulletTime::invert() {
    // The white source adds one minus the colour below: at opacity 100 black turns white and white
    // drops to about 0.39.
    setBlendFunc(ccBlendFunc{GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA});
}

void CCLayer_BulletTime::restoreBlend() {
    // The result is the colour below times (1 + opacity), so fading to 0 ends at the unchanged
    // picture and removal shows no jump.
    setBlendFunc(ccBlendFunc{GL_DST_COLOR, GL_SRC_ALPHA});
}

void CCLayer_BulletTime::onTimeUp() {
    runAction(CCSequence::actions(
        CCFadeTo::actionWithDuration(m_fadeTime, 255),
        CCCallFunc::actionWithTarget(this, callfunc_selector(CCLayer_BulletTime::restoreBlend)),
        CCFadeTo::actionWithDuration(m_fadeTime, 0),
        CCCallFunc::actionWithTarget(this, callfunc_selector(CCLayer_BulletTime::removeSelf)), nullptr));
}

void CCLayer_BulletTime::removeSelf() {
    removeFromParentAndCleanup(true);
}
