#pragma once
// A clipped line of scrolling text (tips in the header bar): the texts, joined
// by wide gaps, slide in from the right edge, rest a second, then scroll out to
// the left at a steady speed (the marquee's width every 25 s), and again, for
// ever. Positions here are points.
#include <string>
#include <vector>

#include "engine/nodes/CCNode.h"

class CCLabelTTF;
class TrimSprite;

class ZTMarquee : public CCNode {
public:
    ~ZTMarquee() override;
    // Autoreleased, the background picture's size; null (logged) when the
    // picture cannot be loaded.
    static ZTMarquee* create(const char* backgroundFile);
    bool initWithBackground(const char* backgroundFile);

    virtual const std::vector<std::string>& getTexts() { return m_texts; }
    // Shows the texts and (start) begins a pass; an empty list shows nothing
    // and does not scroll.
    virtual void setTexts(const std::vector<std::string>& texts) { setTexts(texts, true); }
    void setTexts(const std::vector<std::string>& texts, bool start);
    virtual CCLabelTTF* getLabel() { return m_label; }
    virtual void setLabel(CCLabelTTF* label);

    // Starts a pass from the right edge (stopping the current one).
    void startPass();

private:
    void passEnded();

    std::vector<std::string> m_texts;
    CCLabelTTF* m_label = nullptr;
};
