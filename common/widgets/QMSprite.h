#pragma once
// A counter badge (the count of new cards on the tab bar): the picture
// "public_pop_icon.png" with a number on it, stretched sideways when the number
// is wider than the picture. The badge shows only while its text reads as a
// non-zero integer.
//
// A missing picture is logged; the badge then draws only its number.
#include <string>

#include "common/widgets/StretchStrip.h"
#include "engine/nodes/CCNode.h"

class CCLabelTTF;
class CCTexture2D;

class QMSprite : public CCNode {
public:
    ~QMSprite() override;
    // An autoreleased, hidden badge of the picture's size.
    static QMSprite* create();
    bool init() override;

    virtual CCLabelTTF* getLabel() { return m_label; }
    // Retains the new label, releases the old one (not added as a child).
    virtual void setLabel(CCLabelTTF* label);
    virtual CCTexture2D* getTexture() { return m_texture; }
    virtual void setTexture(CCTexture2D* texture);
    virtual int getNumber() { return m_number; }
    virtual void setNumber(int number);
    virtual std::string getText();
    virtual float getSplitU() { return m_splitU; }
    virtual void setSplitU(float u);

    // Shows text; visible exactly when it reads as a non-zero integer; width
    // max(label width + 35, picture width) design units.
    void setText(const std::string& text);
    // Nothing for 0, else setNumber(number + delta).
    void addNumber(int delta);

    void draw() override;
    const StretchStrip& getStrip() const { return m_strip; }

private:
    void updateStrip();

    CCLabelTTF* m_label = nullptr;
    CCTexture2D* m_texture = nullptr;
    int m_number = 0;
    float m_splitU = 0.48f;
    StretchStrip m_strip;
};
