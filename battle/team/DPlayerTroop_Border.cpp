/*
 * Makes a transparent sprite from a card's own texture and lays a glow child of the same texture
 * on it, which startPulse and stopPulse switch on and off.
 */
#include "battle/team/DPlayerTroop_Border.h"

#include "battle/combat/DTroop.h"
#include "battle/effects/CCSprite_Spark.h"

DPlayerTroop_Border* DPlayerTroop_Border::createFor(DTroop* card) {
    if (!card || !card->getTexture())
        return nullptr;
    return makeAutoreleased<DPlayerTroop_Border>([&](DPlayerTroop_Border* frame) {
        if (!frame->initWithTexture(card->getTexture()))
            return false;
        // Hides only the copy; the glow has its own opacity and can still be seen.
        frame->setOpacity(0);
        frame->m_glow = CCSprite_Spark::createWithTexture(card->getTexture());
        // A missing glow is tolerated: the frame is still made, and the pulse calls then do
        // nothing.
        if (frame->m_glow) {
            frame->m_glow->setAnchorPoint(CCPoint(0, 0));
            frame->m_glow->pulseTime = 1.1f;
            frame->m_glow->peak = 200.f;
            frame->addChild(frame->m_glow);
        }
        return true;
    });
}

void DPlayerTroop_Border::startPulse() {
    if (m_glow)
        m_glow->pulseForever();
}

void DPlayerTroop_Border::stopPulse() {
    if (m_glow)
        m_glow->stopPulse();
}
