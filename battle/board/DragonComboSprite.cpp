/*
 * Times the life of one combo label with engine actions: a delayed drop-in that starts at
 * creation, then a pop whose timing comes from the node's tag. The pop is a single sequence that
 * ends by reporting to DItemLogicManager and removing the label, so each pop() must reach finish()
 * for the manager's two calls to stay paired. The tag is read from the node and not from
 * m_comboIndex, so it has to be set before pop() runs.
 */
#include "battle/board/DragonComboSprite.h"

#include <cstdio>

#include "battle/board/DBoardBattle.h"
#include "battle/board/DItemLogicManager.h"
#include "battle/labels/DComboLabel.h"
#include "common/SoundManager.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/director/CCDirector.h"

namespace {

constexpr float kPopStep = 0.46f;
constexpr float kDropSeconds = 0.31f;

} // namespace

// Keeps two digits at most: index 8 gives "<9", index 11 gives "<12", and number 105 would give
// "<05".
std::string DragonComboSprite::numberText(int comboIndex) {
    const int number = comboIndex + 1;
    char text[16];
    if (number > 9)
        std::snprintf(text, sizeof text, "<%d%d", (number / 10) % 10, number % 10);
    else
        std::snprintf(text, sizeof text, "<%d", number);
    return text;
}

DragonComboSprite* DragonComboSprite::create(int comboIndex, float delay, CCTexture2D* digits) {
    auto* label = new DragonComboSprite();
    if (!label->initWithIndex(comboIndex, delay, digits)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool DragonComboSprite::initWithIndex(int comboIndex, float delay, CCTexture2D* digits) {
    if (!init())
        return false;
    m_comboIndex = comboIndex;
    // The first label is hidden, yet its actions still run, so it plays its landing sounds and
    // keeps its place in the pop timing.
    if (comboIndex == 0)
        setIsVisible(false);
    setScale(2.5f);
    DComboLabel* word = DComboLabel::create(kWordText, digits);
    if (word) {
        word->setOpacity(0);
        word->setScale(0.7f);
        word->setPosition(CCPoint(0, -15));
        addChild(word);
    }
    // The number draws with the word's digits: one picture lookup per label.
    DComboLabel* number =
        DComboLabel::create(numberText(comboIndex).c_str(), word ? word->getTexture() : digits);
    if (number) {
        number->setOpacity(0);
        number->setPosition(CCPoint(0, 15));
        addChild(number);
    }
    // Either pointer may be null when its text could not be made. The other methods check for
    // that, and the label still drops, pops and reports.
    m_word = word;
    m_number = number;
    const float toPoints = 1.f / CC_CONTENT_SCALE_FACTOR();
    // Up for 0.155 s and back for 0.155 s, which together match the 0.31 s of the scaling from 2.5
    // to 1. The move is in points: at a content scale of 2 the 25 design units become 12.5.
    CCActionInterval* rise = CCMoveBy::actionWithDuration(kDropSeconds * 0.5f, CCPoint(0, 25 * toPoints));
    CCActionInterval* bounce = CCSequence::actionOneTwo(CCEaseOut::actionWithAction(rise, 2.f),
                                                        CCEaseIn::actionWithAction(rise->reverse(), 2.f));
    // showTexts is instant, so the texts, at opacity 0 until then, start to appear when the delay
    // ends and the drop begins.
    runAction(CCSequence::actions(
        CCDelayTime::actionWithDuration(delay),
        CCSpawn::actions(bounce, CCScaleTo::actionWithDuration(kDropSeconds, 1.f),
                         CCCallFunc::actionWithTarget(this, callfunc_selector(DragonComboSprite::showTexts)),
                         nullptr),
        CCCallFunc::actionWithTarget(this, callfunc_selector(DragonComboSprite::onLanded)), nullptr));
    return true;
}

CCTexture2D* DragonComboSprite::digits() const {
    DComboLabel* text = m_word ? m_word : m_number;
    return text ? text->getTexture() : nullptr;
}

void DragonComboSprite::showTexts() {
    if (m_number)
        m_number->appear(this);
    if (m_word)
        m_word->appear(this);
}

void DragonComboSprite::onLanded() {
    SoundManager::instance()->playIndexedEffect(m_comboIndex);
    SoundManager::instance()->playEffect22();
}

void DragonComboSprite::pop() {
    DItemLogicManager::sharedManager()->onComboPopStarted();
    const int tag = getTag();
    CCNode* parent = getParent();
    // With one label in the layer the turn had a single group: it waits 0.1 s and finishes without
    // a bonus.
    if (tag == 0 && parent && parent->getChildrenCount() == 1) {
        runAction(CCSequence::actionOneTwo(
            CCDelayTime::actionWithDuration(0.1f),
            CCCallFunc::actionWithTarget(this, callfunc_selector(DragonComboSprite::finish))));
        return;
    }
    // Bonuses come 0.46 s apart. Tag 0 gives its bonus at once, tag 1 swells first and gives it at
    // 0.46 s, tag 2 waits 0.46 s, swells and gives it at 0.92 s. Each label then stays another
    // 0.46 s, so tag 2 finishes at 1.38 s.
    CCFiniteTimeAction* swell =
        tag == 0 ? static_cast<CCFiniteTimeAction*>(CCDelayTime::actionWithDuration(0))
                 : CCSpawn::actionOneTwo(
                       CCEaseIn::actionWithAction(CCScaleTo::actionWithDuration(kPopStep, 3.f), 3.f),
                       CCCallFunc::actionWithTarget(this, callfunc_selector(DragonComboSprite::fadeTexts)));
    runAction(CCSequence::actions(
        CCDelayTime::actionWithDuration(tag > 1 ? static_cast<float>(tag - 1) * kPopStep : 0.f), swell,
        CCCallFunc::actionWithTarget(this, callfunc_selector(DragonComboSprite::giveBonus)),
        CCDelayTime::actionWithDuration(kPopStep),
        CCCallFunc::actionWithTarget(this, callfunc_selector(DragonComboSprite::finish)), nullptr));
}

void DragonComboSprite::fadeTexts() {
    if (m_number)
        m_number->fadeOut(this);
    if (m_word)
        m_word->fadeOut(this);
}

void DragonComboSprite::giveBonus() {
    if (DBoardBattle* battle = DItemLogicManager::sharedManager()->getBattle())
        battle->addComboBonus();
}

void DragonComboSprite::finish() {
    retain(); // the manager's step may reach the combo layer; stay alive to the end
    DItemLogicManager::sharedManager()->onComboPopped();
    // The report comes before the removal, so the label is still in its layer while the manager
    // runs. Using autorelease() and not release() keeps the label until the pool drains, after
    // this call has returned.
    removeFromParentAndCleanup(true);
    autorelease();
}
