/*
 * Drives a thrown damage number through timed actions on the label itself. create() fills in the
 * fields, then calls setArc, which fixes the start and end points, and scheduleShow, which waits
 * for the hit. show() starts the flight and, beside it, a timer for countElementPart and fadeAway,
 * which ends in removal. The sign of elementPart decides the path, the flight time and the final
 * size.
 */
#include "battle/enemies/DNPCDamageLabel.h"

#include <algorithm>

#include "battle/Dragon.h"
#include "battle/enemies/DNPCTroop.h"
#include "common/GameRandom.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/director/CCDirector.h"
#include "net/resources/ResourceUpdate.h"

DNPCDamageLabel* DNPCDamageLabel::create(int base, float elementPart, int order, const ccColor3B& colour,
                                         const CCPoint& from, DNPCTroop* enemy, CCNode* parent) {
    DNPCDamageLabel* label = new DNPCDamageLabel();
    // The label is not autoreleased yet, so a failed one is deleted directly.
    if (!label->initWithString("", getResourcePath("att_num_3.png").c_str(), 25, 30, '+')) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    label->initLabel();
    label->setScale(0.7f);
    label->setColor(colour);
    label->setValue(base);
    label->elementPart = elementPart;
    label->order = order;
    if (parent)
        parent->addChild(label, elementPart > 0 ? 5 : 4);
    // setArc reads elementPart for the height and scheduleShow reads order, so both fields must be
    // set first.
    label->setArc(from, enemy);
    label->scheduleShow();
    return label;
}

void DNPCDamageLabel::setArc(const CCPoint& from, DNPCTroop* enemy) {
    setIsVisible(false);
    if (!enemy)
        return;
    GameRandomStream& looks = GameRandom::shared()->looks();
    const CCSize& size = enemy->getContentSizeInPixels();
    const float w = std::min(size.width, 200.f);
    const float h = std::min(size.height, 350.f);
    const CCPoint& at = enemy->getPositionInPixels();
    const CCPoint p(at.x, at.y + h * 0.5f - 180.f);
    const int left = static_cast<int>(p.x - w * 0.5f);
    const float far = w - static_cast<float>(looks.next() % 50 + 10);
    const float near = static_cast<float>(looks.next() % 10 + 10);
    float startX, endX;
    // With the attacker to the left the number flies left to right, otherwise right to left. For w
    // 200 and p.x 300, left is 200, so the start falls in 210 to 219 and the end in 341 to 390.
    if (p.x - from.x > 0) {
        startX = left + near;
        endX = left + far;
    } else {
        startX = left + far;
        endX = left + near;
    }
    // The end lies 54 to 107 above the start, or 72 to 143 with a bonus.
    const int lift = elementPart > 0 ? 72 : 54;
    const float endY = p.y + lift + static_cast<float>(looks.next() % lift);
    Dragon* dragon = Dragon::sharedDragon();
    start = CCPoint(startX, p.y);
    end = CCPoint(endX, endY);
    if (dragon) {
        start = dragon->enemyRowToRoot(start);
        end = dragon->enemyRowToRoot(end);
    }
    setPositionInPixels(start);
}

void DNPCDamageLabel::scheduleShow() {
    // Same formula as hitDelay in DNPCTroop.cpp, so in takeHit the number shows as the shaking
    // starts; change both together. Order 2 gives 0.566631 s.
    runAction(CCSequence::actionOneTwo(
        CCDelayTime::actionWithDuration(static_cast<float>(order * 0.03333 * 5.0 + 0.233331)),
        CCCallFunc::actionWithTarget(this, callfunc_selector(DNPCDamageLabel::show))));
}

void DNPCDamageLabel::show() {
    setIsVisible(true);
    throwAcross();
    // The two waits add up to 0.9999 s, so fadeAway starts as the longer flights end.
    runAction(CCSequence::actions(
        CCDelayTime::actionWithDuration(0.4339566f),
        CCCallFunc::actionWithTarget(this, callfunc_selector(DNPCDamageLabel::countElementPart)),
        CCDelayTime::actionWithDuration(0.5659434f),
        CCCallFunc::actionWithTarget(this, callfunc_selector(DNPCDamageLabel::fadeAway)), nullptr));
}

void DNPCDamageLabel::throwAcross() {
    const float s = CC_CONTENT_SCALE_FACTOR();
    const CCPoint to(end.x / s, end.y / s);
    if (elementPart > 0) {
        runAction(CCEaseOut::actionWithAction(CCMoveTo::actionWithDuration(0.9999f, to), 1.5f));
    } else if (elementPart == 0) {
        runAction(CCEaseOut::actionWithAction(CCMoveTo::actionWithDuration(0.69993f, to), 1.5f));
    } else {
        // A malus covers half the way and then falls back to its start, 0.49995 s each way.
        const CCPoint half((end.x - start.x) * 0.5f / s, (end.y - start.y) * 0.5f / s);
        runAction(CCSequence::actionOneTwo(
            CCMoveBy::actionWithDuration(0.49995f, half),
            CCEaseOut::actionWithAction(
                CCMoveTo::actionWithDuration(0.49995f, CCPoint(start.x / s, start.y / s)), 1.5f)));
    }
}

void DNPCDamageLabel::countElementPart() {
    if (elementPart == 0)
        return;
    // The size changes from 0.7 over the same time as the counting.
    runAction(CCScaleTo::actionWithDuration(0.5659434f, elementPart > 0 ? 1.3f : 0.55f));
    float duration = 0.5659434f;
    countBy(static_cast<int>(elementPart), &duration, nullptr, nullptr);
}

void DNPCDamageLabel::fadeAway() {
    runAction(CCSequence::actions(
        CCDelayTime::actionWithDuration(0.3333f), CCFadeOut::actionWithDuration(0.13332f),
        CCCallFunc::actionWithTarget(this, callfunc_selector(CCNode::removeFromParent)), nullptr));
}
