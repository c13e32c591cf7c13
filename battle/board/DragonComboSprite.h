#pragma once
// DragonComboSprite: the label a cleared group leaves on the board, the combo
// art with the combo number. It drops in as its group fades and pops when the
// cascade is over; each pop of a turn with several groups gives every team
// member its combo bonus. The first group of a turn (combo index 0) shows no
// label but still takes part in the pops.
//
// Labels live in the battle's combo layer, tagged by combo index, from their
// group's removal to the end of their pop, when they remove themselves.
// Factories return autoreleased labels. Main thread only.
#include <string>

#include "engine/nodes/CCNode.h"

class CCTexture2D;
class DComboLabel;

class DragonComboSprite : public CCNode {
public:
    // The label of combo index, already running its drop-in after delay; its
    // texts draw with digits when given (else the digit picture is looked up).
    static DragonComboSprite* create(int comboIndex, float delay, CCTexture2D* digits = nullptr);

    // The end-of-cascade pop (the labels-pending count of the board rises now
    // and falls when the label is gone).
    void pop();

    int getComboIndex() const { return m_comboIndex; }
    // The texture the texts draw with; null without texts.
    CCTexture2D* digits() const;
    // The number's text: "<" and the combo number (index + 1) in the atlas's digits.
    static std::string numberText(int comboIndex);
    // The combo word in the atlas's glyphs.
    static constexpr const char* kWordText = ",.:;.";

private:
    DragonComboSprite() = default;
    bool initWithIndex(int comboIndex, float delay, CCTexture2D* digits);
    void showTexts();
    void onLanded();
    void giveBonus();
    void fadeTexts();
    void finish();

    int m_comboIndex = 0;
    DComboLabel* m_word = nullptr;   // a child
    DComboLabel* m_number = nullptr; // a child
};
