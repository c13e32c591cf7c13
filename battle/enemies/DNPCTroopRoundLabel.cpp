/*
 * Shows the countdown as a plate with digits to its right, either of which may be absent if its
 * picture cannot be loaded. Each new number goes through setRounds, which restarts the pulse and
 * decides whether the blink timer runs. Pulse and fades are actions on the digits while the blink
 * is a scheduled call on the label, so each has to be stopped in its own way.
 */
#include "battle/enemies/DNPCTroopRoundLabel.h"

#include <algorithm>
#include <string>

#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/labels/CCLabelAtlas.h"
#include "engine/sprites/CCSprite.h"
#include "net/resources/ResourceUpdate.h"

DNPCTroopRoundLabel* DNPCTroopRoundLabel::create(int rounds) {
    DNPCTroopRoundLabel* label = new DNPCTroopRoundLabel();
    label->autorelease();
    // Stays 0 without a plate, which puts the digits' middle at x = 30.
    float backWidth = 0.f;
    if (CCSpriteFrame* frame = getSpriteFrameWithPlist("battle_roundcount.png", "DragonItems.plist")) {
        label->m_background = CCSprite::spriteWithSpriteFrame(frame);
        label->m_background->setAnchorPoint(CCPoint(0, 0.5f));
        label->m_background->setPosition(CCPoint(0, 0));
        label->addChild(label->m_background);
        backWidth = label->m_background->getContentSizeInPixels().width;
    }
    label->m_digits =
        CCLabelAtlas::labelWithString("", getResourcePath("att_num_3.png").c_str(), 25, 30, '+');
    if (label->m_digits) {
        label->m_digits->setAnchorPoint(CCPoint(0.5f, 0.5f));
        label->m_digits->setPositionInPixels(CCPoint(backWidth + 30.f, 1));
        label->m_digits->setScale(0.7f);
        label->addChild(label->m_digits);
    }
    label->setRounds(rounds);
    return label;
}

void DNPCTroopRoundLabel::setRounds(int n) {
    const int m = std::max(0, n);
    if (!m_digits)
        return;
    m_digits->setString(std::to_string(m).c_str());
    // A pulse cut short leaves the digits at an odd scale, and the two CCScaleBy steps only
    // multiply what they find: from 0.7 they go to 1.225 and back. The closing CCScaleTo sets 0.7
    // outright, so quick changes cannot make the digits grow for good. Stopping all actions also
    // ends a fade on the digits, so fadeInAfter has to come after setRounds.
    m_digits->stopAllActions();
    m_digits->runAction(CCSequence::actions(
        CCEaseOut::actionWithAction(CCScaleBy::actionWithDuration(0.165f, 1.75f), 1.5f),
        CCEaseIn::actionWithAction(CCScaleBy::actionWithDuration(0.165f, 1.0f / 1.75f), 1.5f),
        CCScaleTo::actionWithDuration(0, 0.7f), nullptr));
    if (m < 4) {
        // Removing the timer first restarts its 0.15 s interval and keeps a single one registered.
        unschedule(schedule_selector(DNPCTroopRoundLabel::blink));
        schedule(schedule_selector(DNPCTroopRoundLabel::blink), 0.15f);
        m_blinking = true;
    } else {
        unschedule(schedule_selector(DNPCTroopRoundLabel::blink));
        m_blinking = false;
        // The blink may have stopped on red, so white is put back.
        m_digits->setColor(ccc3(255, 255, 255));
    }
}

void DNPCTroopRoundLabel::blink(float) {
    if (!m_digits)
        return;
    const ccColor3B now = m_digits->getColor();
    m_digits->setColor(ccc3BEqual(now, ccc3(255, 255, 255)) ? ccc3(255, 0, 0) : ccc3(255, 255, 255));
}

void DNPCTroopRoundLabel::hide() {
    if (m_digits)
        m_digits->setOpacity(0);
    if (m_background)
        m_background->setOpacity(0);
}

void DNPCTroopRoundLabel::fadeInAfter(float delay) {
    auto fadeIn = [delay](CCNode* node) {
        // The zero-length fade hides the part before the wait, otherwise it would stay visible
        // until the fade-in starts.
        node->runAction(CCSequence::actions(CCFadeTo::actionWithDuration(0, 0),
                                            CCDelayTime::actionWithDuration(delay),
                                            CCFadeIn::actionWithDuration(0.3f), nullptr));
    };
    if (m_digits)
        fadeIn(m_digits);
    if (m_background)
        fadeIn(m_background);
}

void DNPCTroopRoundLabel::fadeOut(float duration) {
    // Without this the timer would go on changing the digits' colour while they fade.
    unschedule(schedule_selector(DNPCTroopRoundLabel::blink));
    if (m_digits) {
        m_digits->stopAllActions();
        m_digits->runAction(CCFadeOut::actionWithDuration(duration));
    }
    if (m_background)
        m_background->runAction(CCFadeOut::actionWithDuration(duration));
}
