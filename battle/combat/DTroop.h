#pragma once
// DTroop: the base of every battle fighter: each enemy, each card of the
// player's team, the team's HP bar and the team as a whole. A touchable sprite
// bound to one fighter record (SoldierInfo), reading its numbers from that
// fighter's card attributes, keeping hit points, a turn counter and the
// running skills, and writing back into the record what a resumed battle needs
// (hit points, rounds lived, the start round of every running skill).
//
// Never created itself: a subclass constructs it, sets `soldier` (not
// retained: the mission owns it) and calls initTroop. The troop retains its
// skill list; its buff node is a child.
//
// Bad card values never stop a troop: a missing or non-numeric value reads 0,
// huge values saturate, negative HP, ATK and RESTORE read 0, and periods are
// at least 1. Main thread only.
#include <string>

#include "common/CardAttributes.h"
#include "common/pages/CCSprite_BaseTouch.h"

class CCNode;
class DTroopSkillList;
class SoldierInfo;

class DTroop : public CCSprite_BaseTouch {
public:
    ~DTroop() override;

    // The card picture: "1_<cardImage>.pvr" (246 or less; "1_1.pvr" above;
    // a placeholder when the art lacks it).
    virtual bool loadImage();
    // loadImage, then the numbers from the card attributes.
    virtual bool loadStats();
    // Touch off, a new skill list for this troop, the buff node.
    virtual void build();
    virtual void createBuffNode();
    // loadStats, then build; false when the picture could not be made.
    virtual bool initTroop();
    virtual void toggleTouch(CCObject* sender = nullptr);
    // Records the skill in the fighter record (current total rounds) and adds
    // it to the skill list.
    virtual void addSkillEffect(int skillId);
    virtual void removeSkillEffect(int skillId);
    // hp and the fighter record's current hit points.
    virtual void setHP(int value);
    // The skill list's round, then the record's total rounds + 1.
    virtual void onRoundPassed();
    // Running skills back from the fighter record, their rounds lowered by the
    // rounds lived since.
    virtual void restoreSkillEffects();
    virtual void applyPassiveSkill();
    // Keeps a passive skill in the list and runs the list's passive skills
    // (unless the team has no HP left).
    virtual void updateSkill(int skillId);
    // applyPassiveSkill, then restoreSkillEffects.
    virtual void resumeSkills();
    // The icon of a running skill on the buff node; null when none is drawn.
    virtual CCNode* showBuffIcon(int value, int skillId);
    // Scales to the width of the card size: 0 -> 98, 2 -> 160, 3 -> 210,
    // 4 -> 310, 10 -> 640, other -> 128.
    virtual void scaleBySize();
    // turnPeriod from "FIX_SKILLTURN" (at least 1); turnCounter = rounds lived.
    virtual void initSkillCharge();
    // turnPeriod from "turn" (at least 1); turnCounter = rounds lived mod period.
    virtual void initAttackCounter();
    virtual DTroopSkillList* getSkillList() { return skillList; }
    virtual void setSkillList(DTroopSkillList* list);

    // The card attribute as an integer (missing or non-numeric: 0; saturated).
    int attributeInt(const char* key) const;
    // The card attribute's text ("" when missing).
    std::string attributeText(const char* key) const;

    static float widthForCardSize(int cardSize);

    int attackValue = 0;
    int baseTotal = 0;
    int rarityNo = 0;
    int cardSize = 0;
    bool touchEnabled = false;
    int passiveSkill = 0;
    int skill = 0;
    int isEnemy = 0;
    int element = -1;
    float baseAttack = 0.f;
    float attack = 0.f;
    float baseRecover = 0.f;
    float recover = 0.f;
    float maxHP = 0.f;
    float hp = 0.f;
    float turnPeriod = 1.f;
    float turnCounter = 0.f;
    float baseMultiHit = 0.f;
    float multiHit = 0.f;
    CCNode* buffNode = nullptr;
    SoldierInfo* soldier = nullptr;
    DTroopSkillList* skillList = nullptr;

protected:
    DTroop() = default;
    // A card attribute that must not be negative (logged when it is).
    float nonNegativeAttribute(const char* key) const;
    // period at least 1 from the attribute.
    int periodAttribute(const char* key) const;

private:
    // The fighter's card attributes, read once (retained).
    CardAttributes* attributes() const;
    mutable CardAttributes* m_attributes = nullptr;
};
