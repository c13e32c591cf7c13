#include "app/shell/WebTextStrips.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/director/CCConfiguration.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/support/CCImage.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCPointExtension.h"
#include "engine/support/Utf8Text.h"

const char* const WebTextStrips::kCutMark = "…";

namespace {

constexpr const char* kFont = "Helvetica";
const ccColor3B kLinkColor = {90, 200, 255};
constexpr const char* kReplacement = "\xEF\xBF\xBD"; // U+FFFD, for a byte that is no character

bool isSpace(char32_t code) {
    return code == ' ' || code == '\t' || code == '\r' || code == '\f' || code == '\v';
}

// Scripts written without spaces break between any two of their characters.
bool breaksAround(char32_t code) {
    return code >= 0x2E80;
}

std::string trimBreaks(const std::string& text) {
    const size_t first = text.find_first_not_of('\n');
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of('\n') - first + 1);
}

} // namespace

WebTextStrips::WebTextStrips(const std::vector<WebTextRun>& runs, float width) : m_width(width) {
    for (const WebTextRun& run : runs) {
        std::string text = trimBreaks(run.text);
        if (!text.empty())
            m_blocks.push_back({std::move(text), run.href});
    }
    // A strip's lines stay within the GL's largest texture (a line takes
    // less than twice the font's pixels).
    const int glMax = CCConfiguration::sharedConfiguration()->getMaxTextureSize();
    const size_t fitting = glMax > 0 ? static_cast<size_t>(glMax / (2 * kFontPixels)) : kStripLines;
    m_linesPerStrip = std::clamp<size_t>(fitting, 1, kStripLines);
    m_done = m_blocks.empty();
}

float WebTextStrips::fontPoints() const {
    return kFontPixels / CC_CONTENT_SCALE_FACTOR();
}

float WebTextStrips::charWidth(char32_t code, const std::string& bytes) {
    // Points at the content scale they were measured at; measured again at another.
    static std::unordered_map<char32_t, float> widths;
    static float measuredAt = 0;
    const float scale = CC_CONTENT_SCALE_FACTOR();
    if (scale != measuredAt) {
        widths.clear();
        measuredAt = scale;
    }
    const auto known = widths.find(code);
    if (known != widths.end())
        return known->second;
    ++m_measures;
    // Measured as a label draws it: at its size in pixels.
    CCImage image;
    const bool drawn =
        image.initWithString(bytes.c_str(), 0, 0, CCImage::kAlignLeft, kFont, static_cast<int>(kFontPixels));
    const float width = drawn ? image.getWidth() / scale : fontPoints();
    widths.emplace(code, width);
    return width;
}

bool WebTextStrips::nextLine(std::string* line, float* lineWidth) {
    const std::string& text = m_blocks[m_block].text;
    if (m_at >= text.size())
        return false;
    line->clear();
    float width = 0;
    float widthAtBreak = 0;
    size_t breakBytes = 0, breakAt = 0; // the line's length and the next line's start at its last break
    size_t i = m_at;
    while (i < text.size()) {
        const size_t start = i;
        char32_t code = 0;
        std::string bytes;
        if (nextUtf8CodePoint(text, i, code)) {
            bytes = text.substr(start, i - start);
        } else {
            code = 0xFFFD;
            bytes = kReplacement;
        }
        if (code == '\n') {
            m_at = i;
            *lineWidth = width;
            return true;
        }
        if (isSpace(code)) {
            code = ' ';
            bytes = " ";
        }
        const float w = charWidth(code, bytes);
        if (width + w > m_width && !line->empty() && code != ' ') {
            // Past the width: back to the last break, or cut the word here.
            if (breakBytes > 0) {
                line->resize(breakBytes);
                m_at = breakAt;
                width = widthAtBreak;
            } else {
                m_at = start;
            }
            *lineWidth = width;
            // The spaces a line breaks at are not carried to the next.
            while (m_at < text.size() && text[m_at] == ' ')
                ++m_at;
            while (!line->empty() && line->back() == ' ')
                line->pop_back();
            return true;
        }
        if (code == ' ' || (breaksAround(code) && !line->empty())) {
            breakBytes = line->size();
            breakAt = code == ' ' ? i : start;
            widthAtBreak = width;
        }
        *line += bytes;
        width += w;
        if (breaksAround(code)) {
            breakBytes = line->size();
            breakAt = i;
            widthAtBreak = width;
        }
    }
    m_at = text.size();
    *lineWidth = width;
    return true;
}

void WebTextStrips::addLabel(CCNode* content, const std::string& text, const std::string& href, size_t lines,
                             float width, bool endsBlock) {
    const float top = m_height;
    // A box as wide as the widest line (its characters' widths, each rounded
    // up, add up to at least the line's): nothing is wrapped again, and the
    // lines start at the left.
    const float scale = CC_CONTENT_SCALE_FACTOR();
    const float box = std::min(m_width, std::ceil(width * scale + 1) / scale);
    CCLabelTTF* label =
        CCLabelTTF::labelWithString(text.c_str(), CCSize(box, 0), CCTextAlignmentLeft, kFont, fontPoints());
    float height = static_cast<float>(lines) * fontPoints();
    if (label) {
        label->setAnchorPoint(ccp(0, 1));
        label->setPosition(ccp(0, -top));
        height = label->getContentSize().height;
        if (!href.empty()) {
            label->setColor(kLinkColor);
            m_links.push_back({CCRect(0, top, label->getContentSize().width, height), href});
        }
        content->addChild(label);
    } else {
        CCLOGERROR("web view: %zu lines of the page's text cannot be shown", lines);
    }
    m_lines += lines;
    m_height = top + height;
    m_pendingGap = endsBlock ? kBlockGap : 0;
    m_height += m_pendingGap;
}

bool WebTextStrips::addNext(CCNode* content) {
    if (m_done)
        return false;
    if (m_cut) {
        // The last line shown says that the text goes on.
        addLabel(content, kCutMark, "", 1, m_width, true);
        m_done = true;
        CCLOGWARN("web view: the page's text is shown up to %zu lines", kMostLines - 1);
        return false;
    }
    const Block& block = m_blocks[m_block];
    std::string strip, line;
    size_t lines = 0;
    float lineWidth = 0, widest = 0;
    m_measures = 0;
    while (lines < m_linesPerStrip && m_lines + lines < kMostLines - 1 && m_measures < kMostMeasures &&
           nextLine(&line, &lineWidth)) {
        widest = std::max(widest, lineWidth);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (lines > 0)
            strip += '\n';
        strip += line.empty() ? " " : line; // an empty line keeps its height
        ++lines;
    }
    const bool blockEnds = m_at >= block.text.size();
    const bool textEnds = blockEnds && m_block + 1 >= m_blocks.size();
    if (lines > 0)
        addLabel(content, strip, block.href, lines, widest, blockEnds);
    if (m_lines >= kMostLines - 1 && !textEnds) {
        m_cut = true;
    } else if (blockEnds) {
        ++m_block;
        m_at = 0;
        m_done = m_block >= m_blocks.size();
    }
    return !m_done;
}
