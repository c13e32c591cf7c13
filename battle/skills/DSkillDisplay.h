#pragma once
// DSkillDisplay: the small buff icon of a running skill over a troop, a child
// of the troop's buff node. Only poison (100-199), damage reduction (200-299),
// delayed turns (300-399) and lowered defence (400-499) have an icon; the
// picture is a frame of "DragonItems.plist". Icons stack upwards, 40 pixels
// apart, and stay where they are when an earlier one goes.
//
// DSkillDisplay_NPC is the enemies' variant: a horizontal line whose new icon
// takes the first free 40-pixel slot. Main thread only.
#include "engine/nodes/CCNode.h"

class CCSprite;

class DSkillDisplay : public CCNode {
public:
    // A node without picture; autoreleased.
    static DSkillDisplay* create();
    // A new icon for the skill on the buff node, or null for ids without one
    // (or without a buff node).
    static DSkillDisplay* addToBuffNode(CCNode* buffNode, int value, int id);
    // Gives the icon its picture, adds it to the buff node and places it by
    // the buff node's child count.
    static void attach(DSkillDisplay* icon, CCNode* buffNode, int value, int id);
    // The frame for the skill id, or null.
    static const char* iconNameForSkill(int id);

    // Index 1 is the first place: 40 pixels above the buff node's origin.
    virtual void placeAt(unsigned int index);
    // Pulses once: scale 2.0 in 0.3 s, back to 1.0 in 0.3 s.
    void flash();

    void setIcon(int id);
    CCSprite* getPicture() const { return m_picture; }
    // The skill's remaining rounds when the icon was made.
    int getValue() const { return m_value; }
    int getSkillId() const { return m_skillId; }

    static constexpr float kIconSpacing = 40.0f;

protected:
    CCSprite* m_picture = nullptr; // child
    int m_value = 0;
    int m_skillId = 0;
};

class DSkillDisplay_NPC : public DSkillDisplay {
public:
    static DSkillDisplay_NPC* create();
    static DSkillDisplay_NPC* addToBuffNode(CCNode* buffNode, int value, int id);

    // The first slot x = 40 k (k = 0, 1, ...) that no earlier sibling holds in
    // order; y = 0. The index is not used.
    void placeAt(unsigned int index) override;
};
