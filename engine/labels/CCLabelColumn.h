#pragma once
// A text longer than one label holds (a help page, a long notice) as a column
// of labels for a view that scrolls it: every label a box of the same width,
// left to right as one label of the whole text would draw it, each holding
// whole lines of it, as many as a label keeps (engine/support/CCTextRoom.h)
// and the GL's largest texture holds, so nothing is cut and no texture is
// too tall. The view states how many lines it shows at most; a longer text
// ends in a line of "…" (logged). The column is laid out once, and each
// label's place and size are known before it is made: a view makes the
// labels as they come into sight.
//
// Sizes are points, as the labels' factories take them. Main thread only.
#include <cstddef>
#include <string>
#include <vector>

class CCLabelTTF;

class CCLabelColumn {
public:
    CCLabelColumn() = default;
    // The text wrapped to width (points) in the font; alignment a
    // CCTextAlignment. No labels (logged) for an empty or invalid text or a
    // width or size that is not positive.
    CCLabelColumn(const char* text, float width, int alignment, const char* fontName, float fontSize,
                  size_t mostLines);

    size_t labelCount() const { return m_texts.size(); }
    // The width of every label: the widest line's, the column's width where
    // a line wraps.
    float width() const { return m_width; }
    // The height of label i, as it will be made.
    float labelHeight(size_t i) const { return i < m_heights.size() ? m_heights[i] : 0.f; }
    // Label i (autoreleased): its lines in the column's box, font and
    // alignment; null past the last.
    CCLabelTTF* makeLabel(size_t i) const;
    // Lines shown, the mark's included; whether the text was cut.
    size_t lines() const { return m_lines; }
    bool cut() const { return m_cut; }

private:
    std::vector<std::string> m_texts;
    std::vector<float> m_heights;
    float m_width = 0;
    int m_alignment = 0;
    std::string m_fontName;
    float m_fontSize = 0;
    size_t m_lines = 0;
    bool m_cut = false;
};
