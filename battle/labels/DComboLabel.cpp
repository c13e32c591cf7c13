/*
 * Draws the combo digits and changes their colour through a ComboColourCycle action, which calls
 * back into nextColour. The label's current colour is the only record of where the cycle stands.
 */
#include "battle/labels/DComboLabel.h"

#include "battle/labels/ComboColourCycle.h"
#include "engine/actions/CCActionColor.h"
#include "net/resources/ResourceUpdate.h"

DComboLabel* DComboLabel::create(const char* text, CCTexture2D* digits) {
    DComboLabel* label = new DComboLabel();
    const bool made =
        digits ? label->initWithString(text, digits, 25, 30, '+')
               : label->initWithString(text, getResourcePath("att_num_3.png").c_str(), 25, 30, '+');
    if (!made) {
        // Not yet autoreleased at this point, so a failed label is deleted directly.
        delete label;
        return nullptr;
    }
    label->autorelease();
    label->initLabel();
    return label;
}

void DComboLabel::appear(CCNode*) {
    startColourCycle();
    setOpacity(255);
}

void DComboLabel::fadeOut(CCNode*) {
    runAction(CCFadeOut::actionWithDuration(0.46f));
}

void DComboLabel::startColourCycle() {
    runAction(ComboColourCycle::create(0.05f));
}

// Finds the current colour in the table and sets the one after it; blue, at index 5, wraps to
// white at (5 + 1) % 6 = 0. A colour not in the table matches nothing and stays, so the label must
// start on one of the six.
void DComboLabel::nextColour() {
    static const ccColor3B cycle[] = {{255, 255, 255}, {166, 166, 166}, {0, 255, 0},
                                      {255, 0, 0},     {255, 255, 0},   {0, 0, 255}};
    const ccColor3B now = getColor();
    for (int i = 0; i < 6; ++i) {
        if (ccc3BEqual(now, cycle[i])) {
            setColor(cycle[(i + 1) % 6]);
            return;
        }
    }
}
