/*
 * Fills a picture panel with text lines and fades the whole of it in or out. The panel is built at
 * opacity 0; showFor writes the texts and then fades up, while hide fades down and leaves the
 * texts in place. Panel and labels each run a fade action of their own, so a line added later must
 * be a child to fade with the rest.
 */
#include "battle/troopinfo/DragonTroopInfo.h"

#include <algorithm>
#include <string>

#include "battle/combat/DTroop.h"
#include "engine/actions/CCActionColor.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/support/CCArray.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"

namespace {
constexpr float kFadeSeconds = 0.3f;
} // namespace

DragonTroopInfo* DragonTroopInfo::create() {
    return makeAutoreleased<DragonTroopInfo>([](DragonTroopInfo* panel) { return panel->build(); });
}

bool DragonTroopInfo::build() {
    if (!initWithFile(getResourcePath("Attack_DetailLab.png").c_str()))
        return false;
    setOpacity(0);
    const ccColor3B white = ccc3(255, 255, 255);
    m_nameLabel = addLine(CCPoint(25, 128), ccc3(255, 186, 0));
    // A line the panel keeps under the attack text but never shows.
    m_hiddenLine = addLine(CCPoint(25, 96), white);
    if (m_hiddenLine)
        m_hiddenLine->setIsVisible(false);
    m_attackLabel = addLine(CCPoint(25, 96), white);
    m_skillLabel = addLine(CCPoint(25, 64), white);
    m_roundsLabel = addLine(CCPoint(25, 32), white);
    return true;
}

CCLabelTTF* DragonTroopInfo::addLine(const CCPoint& at, const ccColor3B& colour) {
    CCLabelTTF* label = CCLabelTTF::labelWithString("", "Helvetica-Bold", 23.f / CC_CONTENT_SCALE_FACTOR());
    if (!label)
        return nullptr;
    label->setAnchorPoint(CCPoint(0, 0));
    label->setPositionInPixels(at);
    label->setColor(colour);
    label->setOpacity(0);
    addChild(label);
    return label;
}

// The attack is cut to a whole number for display, so 123.9 shows as 123. Rounds left is period
// minus counter, floored at 0: period 5 and counter 3 give 2, counter 7 gives 0. Without a skill
// the rounds line is emptied, or the previous card's text would remain.
void DragonTroopInfo::setTexts(DTroop* troop) {
    if (!troop)
        return;
    auto set = [](CCLabelTTF* label, const std::string& text) {
        if (label)
            label->setString(text.c_str());
    };
    set(m_nameLabel, troop->attributeText("cardName"));
    set(m_attackLabel, getLocalizedString("攻击:") + std::to_string(static_cast<int>(troop->attack)));
    if (troop->skill > 0) {
        set(m_skillLabel, getLocalizedString("技能:") + troop->attributeText("skillName"));
        // A charged skill may have counted past its period: it needs 0, not less.
        const int left = std::max(0, static_cast<int>(troop->turnPeriod - troop->turnCounter));
        set(m_roundsLabel, getLocalizedString("还需回合数:") + std::to_string(left));
    } else {
        set(m_skillLabel, getLocalizedString("技能:无"));
        set(m_roundsLabel, "");
    }
}

// Old fades are stopped first, or two would set the opacity against each other. CCFadeTo starts
// from the current opacity, so turning back half-way does not jump.
void DragonTroopInfo::fadeAllTo(uint8_t opacity) {
    stopAllActions();
    runAction(CCFadeTo::actionWithDuration(kFadeSeconds, opacity));
    CCArray* children = getChildren();
    for (unsigned i = 0; children && i < children->count(); ++i) {
        // The unchecked cast holds because addLine adds only labels, which are sprites; a child of
        // another kind would break it.
        auto* child = static_cast<CCSprite*>(children->objectAtIndex(i));
        child->stopAllActions();
        child->runAction(CCFadeTo::actionWithDuration(kFadeSeconds, opacity));
    }
}

void DragonTroopInfo::showFor(DTroop* troop) {
    if (!troop)
        return;
    setTexts(troop);
    fadeAllTo(255);
}

void DragonTroopInfo::hide() {
    fadeAllTo(0);
}
