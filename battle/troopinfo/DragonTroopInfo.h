#pragma once
// DragonTroopInfo: the small panel that shows a card of the player's team
// while the player holds a finger on it: the card's name, its current attack,
// its active skill and the rounds the skill still needs to charge.
//
// The battle layer creates one when it builds the screen (at (320, 784) in its
// root node, z-order and tag 15) and forwards a held troop to showFor and the
// release to hide. Both stop whatever fade runs, so a press during a fade-out
// fades in with the new texts.
//
// The five labels are children (one line is never shown). Main thread only.
#include "engine/sprites/CCSprite.h"

class CCLabelTTF;
class DTroop;

class DragonTroopInfo : public CCSprite {
public:
    // The panel, transparent; null when its picture cannot be had.
    static DragonTroopInfo* create();

    // Fills the texts from the troop, then the panel and its labels fade in
    // over 0.3 s. Null: nothing.
    void showFor(DTroop* troop);
    // The panel and its labels fade out over 0.3 s.
    void hide();
    // The four texts from the troop (name, attack, skill, rounds left).
    void setTexts(DTroop* troop);

    CCLabelTTF* getNameLabel() const { return m_nameLabel; }
    CCLabelTTF* getAttackLabel() const { return m_attackLabel; }
    CCLabelTTF* getSkillLabel() const { return m_skillLabel; }
    CCLabelTTF* getRoundsLabel() const { return m_roundsLabel; }

private:
    bool build();
    CCLabelTTF* addLine(const CCPoint& at, const ccColor3B& colour);
    // Stops every fade of the panel and its children, then fades them all to opacity.
    void fadeAllTo(uint8_t opacity);

    CCLabelTTF* m_nameLabel = nullptr;
    CCLabelTTF* m_hiddenLine = nullptr;
    CCLabelTTF* m_attackLabel = nullptr;
    CCLabelTTF* m_skillLabel = nullptr;
    CCLabelTTF* m_roundsLabel = nullptr;
};
