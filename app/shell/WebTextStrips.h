#pragma once
// A page's text as the web view shows it when the page cannot be drawn as
// HTML. The text is wrapped here to the view's width, each character
// measured once at the labels' own size, so that no label is handed a line
// wider than the view. It is shown up to kMostLines lines, with a last line
// of kCutMark past them, in labels of at most kStripLines lines each (fewer
// where the GL's textures are short), so that no label is taller than a
// texture. The labels are made one strip a call: the view makes one a frame,
// and no frame waits on more than one strip's lines and pixels. A strip
// measures at most kMostMeasures characters not measured before (it ends
// early past them), and what is measured is kept for every page after.
//
// Each run is a block of its own (a link in the link colour, a rectangle in
// links() for each of its strips), blocks kBlockGap points apart. Main
// thread only.
#include <string>
#include <vector>

#include "app/shell/WebPageContent.h"
#include "app/shell/WebPageText.h"

class CCNode;

class WebTextStrips {
public:
    static constexpr size_t kMostLines = 600;
    static constexpr size_t kStripLines = 12;
    static constexpr size_t kMostMeasures = 48;
    static constexpr float kBlockGap = 6;
    static constexpr float kFontPixels = 24;
    static const char* const kCutMark;

    // runs: the page's text (htmlToRuns); width: points a line may take.
    WebTextStrips(const std::vector<WebTextRun>& runs, float width);

    // Makes the next strip's label and adds it under content, below those
    // made before (the content's top left corner is the page's); false once
    // every strip is made.
    bool addNext(CCNode* content);
    bool done() const { return m_done; }
    // Points the strips made so far take, top to bottom.
    float height() const { return m_height > 0 ? m_height - m_pendingGap : 0; }
    const std::vector<WebLink>& links() const { return m_links; }
    // Lines made so far, the cut mark's included.
    size_t lineCount() const { return m_lines; }

private:
    struct Block {
        std::string text;
        std::string href;
    };
    // The next line of the current block, from m_at; false at its end.
    // lineWidth: the line's characters' widths added up (points).
    bool nextLine(std::string* line, float* lineWidth);
    float charWidth(char32_t code, const std::string& bytes);
    float fontPoints() const;
    void addLabel(CCNode* content, const std::string& text, const std::string& href, size_t lines,
                  float width, bool endsBlock);

    std::vector<Block> m_blocks;
    size_t m_block = 0, m_at = 0; // where the next line starts
    float m_width;
    size_t m_linesPerStrip;
    size_t m_lines = 0;
    float m_height = 0, m_pendingGap = 0;
    bool m_done = false;
    bool m_cut = false; // the mark is the next strip
    std::vector<WebLink> m_links;
    size_t m_measures = 0; // characters measured for the strip being made
};
