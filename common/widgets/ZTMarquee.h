#pragma once
// A clipped line of scrolling text (tips in the header bar, welcome texts on
// the home page): the texts, joined by wide gaps, slide in from the right
// edge, rest a second, then scroll out to the left at a steady speed (the
// marquee's width every 25 s), and again, for ever. The line is as long as
// its texts: where it is longer than one label's texture may be, the label
// carries the rest in labels of its own, children of it in a row, made in
// the label's font and colour. Positions here are points.
#include <cstddef>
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

    // Texts shown at most, and their characters in all, shared so that each
    // shows: a text longer than its share (the most when it is alone, else
    // an even share of what the shorter ones leave) ends in "…". A welcome
    // text is a sentence or two, and a pass over the most already takes
    // more than half an hour.
    static constexpr size_t kMostTexts = 12;
    static constexpr size_t kMostCharacters = 1440;

    virtual const std::vector<std::string>& getTexts() { return m_texts; }
    // Shows the texts (every one given is kept here) and (start) begins a
    // pass; an empty list shows nothing and does not scroll.
    virtual void setTexts(const std::vector<std::string>& texts) { setTexts(texts, true); }
    void setTexts(const std::vector<std::string>& texts, bool start);
    virtual CCLabelTTF* getLabel() { return m_label; }
    virtual void setLabel(CCLabelTTF* label);

    // Starts a pass from the right edge (stopping the current one).
    void startPass();
    // The line's width: the label's and those of the labels it carries.
    float getLineWidth() const { return m_lineWidth; }

private:
    void passEnded();
    void showLine(const std::string& line);

    std::vector<std::string> m_texts;
    CCLabelTTF* m_label = nullptr;
    float m_lineWidth = 0;
};
