#include "engine/labels/CCLabelColumn.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/director/CCConfiguration.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/platform/CCTextRasterizer.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCTextRoom.h"

namespace {

// The lines a label of the column holds whole: one fewer than its room
// counts (a strip laid out alone may wrap a line more than the whole did),
// no more characters than the room keeps, and no taller than the largest
// texture (a line takes less than twice the font's pixels).
size_t linesALabel(int widthPixels, int fontPixels) {
    const CCTextRoom room = ccTextRoom(widthPixels, 0, fontPixels);
    size_t lines = std::min(room.lines - 1, room.characters / room.charactersPerLine);
    const int glMax = CCConfiguration::sharedConfiguration()->getMaxTextureSize();
    if (glMax > 0)
        lines = std::min(lines, static_cast<size_t>(glMax / (2 * fontPixels)));
    return std::max<size_t>(lines, 1);
}

} // namespace

CCLabelColumn::CCLabelColumn(const char* text, float width, int alignment, const char* fontName,
                             float fontSize, size_t mostLines)
    : m_alignment(alignment), m_fontName(fontName ? fontName : ""), m_fontSize(fontSize) {
    if (!text || !*text)
        return;
    const float scale = CC_CONTENT_SCALE_FACTOR();
    const int widthPixels = static_cast<int>(width * scale);
    const int fontPixels = static_cast<int>(fontSize * scale);
    if (widthPixels <= 0 || fontPixels <= 0) {
        CCLOGERROR("label column: a width of %g and a font size of %g hold no text", width, fontSize);
        return;
    }
    // Read no further than the lines shown can hold.
    const size_t readable = ccTextRoomBytes(ccTextRoomOfLines(widthPixels, mostLines + 1, fontPixels)) + 1;
    CCTextStrips strips;
    if (!ccSplitTextIntoStrips(std::string_view(text, strnlen(text, readable)), widthPixels,
                               m_fontName.c_str(), fontPixels, linesALabel(widthPixels, fontPixels),
                               mostLines, strips))
        return;
    if (strips.cut)
        CCLOGWARN("label column: a text longer than %zu lines is shown up to the mark", mostLines);
    // Every label as wide as the widest line: their lines start where one
    // label's would.
    m_width = std::ceil(std::max(strips.width, 1) / scale);
    m_texts = std::move(strips.strips);
    for (int height : strips.heights)
        m_heights.push_back(height / scale);
    m_lines = strips.lines;
    m_cut = strips.cut;
}

CCLabelTTF* CCLabelColumn::makeLabel(size_t i) const {
    if (i >= m_texts.size())
        return nullptr;
    return CCLabelTTF::labelWithString(m_texts[i].c_str(), CCSize(m_width, 0), m_alignment,
                                       m_fontName.c_str(), m_fontSize);
}
