/*
 * Builds the skill icons and hangs them on a troop's buff node. Both addToBuffNode functions turn
 * away ids without a picture before making a node, then hand over to the shared attach, which
 * fills the icon, adds it as a child and calls the virtual placeAt. That last call is where the
 * two classes part: one stacks by index, the other searches its siblings for a place.
 */
#include "battle/skills/DSkillDisplay.h"

#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCArray.h"

namespace {
constexpr int kFlashTag = 12;
}

DSkillDisplay* DSkillDisplay::create() {
    auto* icon = new DSkillDisplay();
    icon->autorelease();
    return icon;
}

const char* DSkillDisplay::iconNameForSkill(int id) {
    if (id >= 100 && id <= 199)
        return "buff_poisoning.png";
    if (id >= 200 && id <= 299)
        return "buff_add_df.png";
    if (id >= 300 && id <= 399)
        return "buff_time.png";
    if (id >= 400 && id <= 499)
        return "buff_gb.png";
    return nullptr;
}

void DSkillDisplay::setIcon(int id) {
    m_skillId = id;
    const char* name = iconNameForSkill(id);
    if (!name)
        return;
    CCSpriteFrame* frame = getSpriteFrameWithPlist(name, "DragonItems.plist");
    if (!frame)
        return; // logged by the lookup; the icon keeps its place
    // The old picture goes only once the new frame is found, so a failed lookup leaves the icon
    // looking as it did.
    if (m_picture)
        m_picture->removeFromParentAndCleanup(true);
    m_picture = CCSprite::spriteWithSpriteFrame(frame);
    if (m_picture)
        addChild(m_picture);
}

void DSkillDisplay::attach(DSkillDisplay* icon, CCNode* buffNode, int value, int id) {
    icon->m_value = value;
    icon->setIcon(id);
    // Adding comes before placing: the child count then includes this icon (the first gets 1, so y
    // = 40), and the NPC placeAt needs the parent to reach its siblings.
    buffNode->addChild(icon);
    icon->placeAt(buffNode->getChildrenCount());
}

DSkillDisplay* DSkillDisplay::addToBuffNode(CCNode* buffNode, int value, int id) {
    if (!buffNode || !iconNameForSkill(id))
        return nullptr;
    DSkillDisplay* icon = create();
    attach(icon, buffNode, value, id);
    return icon;
}

void DSkillDisplay::placeAt(unsigned int index) {
    setPositionInPixels(0, static_cast<float>(index) * kIconSpacing);
}

void DSkillDisplay::flash() {
    // Stops a pulse still running, so two sequences never fight over the scale; the new one still
    // ends at 1.0.
    stopActionByTag(kFlashTag);
    CCAction* pulse = CCSequence::actionOneTwo(CCScaleTo::actionWithDuration(0.3f, 2.0f),
                                               CCScaleTo::actionWithDuration(0.3f, 1.0f));
    pulse->setTag(kFlashTag);
    runAction(pulse);
}

DSkillDisplay_NPC* DSkillDisplay_NPC::create() {
    auto* icon = new DSkillDisplay_NPC();
    icon->autorelease();
    return icon;
}

DSkillDisplay_NPC* DSkillDisplay_NPC::addToBuffNode(CCNode* buffNode, int value, int id) {
    if (!buffNode || !iconNameForSkill(id))
        return nullptr;
    DSkillDisplay_NPC* icon = create();
    attach(icon, buffNode, value, id);
    return icon;
}

void DSkillDisplay_NPC::placeAt(unsigned int) {
    unsigned int slot = 0;
    if (CCArray* siblings = getParent() ? getParent()->getChildren() : nullptr) {
        for (unsigned int i = 0; i < siblings->count(); ++i) {
            auto* sibling = static_cast<CCNode*>(siblings->objectAtIndex(i));
            // The icon is already a child here and must not count itself.
            if (sibling == this)
                continue;
            // With siblings at x = 0 and 80, the second fails the test against 40, so the loop
            // stops at slot 1.
            if (sibling->getPositionInPixels().x != static_cast<float>(slot) * kIconSpacing)
                break;
            ++slot;
        }
    }
    setPositionInPixels(static_cast<float>(slot) * kIconSpacing, 0);
}
