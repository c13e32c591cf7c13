/*
 * Draws a glow whose visibility is driven purely by opacity actions. Both factories set the blend
 * and opacity once the picture is loaded, and one action tag is shared by single and endless
 * pulses, so at most one runs at a time. Timing and peak are read when a pulse starts; later
 * changes wait for the next call.
 */
#include "battle/effects/CCSprite_Spark.h"

#include <GLES/gl.h>

#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"

CCSprite_Spark* CCSprite_Spark::createWithSpriteFrame(CCSpriteFrame* frame) {
    return makeAutoreleased<CCSprite_Spark>([&](CCSprite_Spark* s) {
        if (!s->initWithSpriteFrame(frame))
            return false;
        s->setUpGlow();
        return true;
    });
}

CCSprite_Spark* CCSprite_Spark::createWithTexture(CCTexture2D* texture) {
    return makeAutoreleased<CCSprite_Spark>([&](CCSprite_Spark* s) {
        if (!texture || !s->initWithTexture(texture))
            return false;
        s->setUpGlow();
        return true;
    });
}

void CCSprite_Spark::setUpGlow() {
    setBlendFunc(ccBlendFunc{GL_SRC_ALPHA, GL_DST_ALPHA});
    setOpacity(0);
}

namespace {
CCFiniteTimeAction* pulseAction(float time, float peak) {
    // Clamped before the cast, since a float outside 0 to 255 has no defined uint8_t value; 300
    // becomes 255.
    const auto top = static_cast<uint8_t>(peak < 0.f ? 0.f : (peak > 255.f ? 255.f : peak));
    return CCSequence::actionOneTwo(CCFadeTo::actionWithDuration(time * 0.5f, top),
                                    CCFadeTo::actionWithDuration(time * 0.5f, 0));
}
} // namespace

void CCSprite_Spark::pulse() {
    // Two pulses at once would both write the opacity. The new one fades from whatever opacity the
    // old one left.
    stopActionByTag(kPulseTag);
    CCAction* action = pulseAction(pulseTime, peak);
    action->setTag(kPulseTag);
    runAction(action);
}

void CCSprite_Spark::pulseForever() {
    stopActionByTag(kPulseTag);
    CCAction* action = CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(
        CCSequence::actionOneTwo(pulseAction(pulseTime, peak), CCDelayTime::actionWithDuration(pause))));
    action->setTag(kPulseTag);
    runAction(action);
}

void CCSprite_Spark::stopPulse() {
    stopActionByTag(kPulseTag);
    // Stopping in mid-fade would otherwise leave the glow partly visible.
    setOpacity(0);
}
