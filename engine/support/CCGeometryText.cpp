/*
 * Parses brace text in two layers: ccSplitWithForm checks one flat pair and yields its two texts,
 * and the point and size parsers convert those to floats. The rectangle parser cuts its text at
 * the comma between the two pairs and sends each half through the same splitter.
 */
#include "engine/support/CCGeometryText.h"

#include <cstdlib>

namespace {

// strtod reads the leading number and ignores what follows; text with no number gives 0, so a bad
// number is not reported.
float toFloat(const std::string& text) {
    return static_cast<float>(std::strtod(text.c_str(), nullptr));
}

} // namespace

bool ccSplitWithForm(const char* text, std::vector<std::string>& parts) {
    parts.clear();
    if (!text || !*text)
        return false;
    std::string content(text);
    size_t open = content.find('{');
    size_t close = content.find('}');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    std::string inner = content.substr(open + 1, close - open - 1);
    // A brace left inside means nesting: "{{1,2}" has the inner text "{1,2" and is refused.
    if (inner.empty() || inner.find('{') != std::string::npos || inner.find('}') != std::string::npos)
        return false;

    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        size_t comma = inner.find(',', start);
        pieces.push_back(inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // "1,2,3" makes three pieces and "1," an empty second one; both are refused with parts still
    // empty.
    if (pieces.size() != 2 || pieces[0].empty() || pieces[1].empty())
        return false;
    parts = std::move(pieces);
    return true;
}

CCPoint ccPointFromString(const char* text) {
    std::vector<std::string> parts;
    if (!ccSplitWithForm(text, parts))
        return CCPointZero;
    return CCPoint(toFloat(parts[0]), toFloat(parts[1]));
}

CCSize ccSizeFromString(const char* text) {
    std::vector<std::string> parts;
    if (!ccSplitWithForm(text, parts))
        return CCSizeZero;
    return CCSize(toFloat(parts[0]), toFloat(parts[1]));
}

CCRect ccRectFromString(const char* text) {
    if (!text)
        return CCRectZero;
    std::string content(text);
    size_t open = content.find('{');
    size_t close = content.find('}');
    // Steps on to the third closing brace, the outer one in "{{1,2},{3,4}}"; with fewer than
    // three, close ends as npos.
    for (int i = 1; i < 3 && close != std::string::npos; ++i)
        close = content.find('}', close + 1);
    if (open == std::string::npos || close == std::string::npos || close < open)
        return CCRectZero;

    std::string inner = content.substr(open + 1, close - open - 1);
    size_t pointEnd = inner.find('}');
    if (pointEnd == std::string::npos)
        return CCRectZero;
    // Searching from the point's closing brace skips the comma inside the point: in "{1,2},{3,4}"
    // it finds index 5, not 2.
    size_t comma = inner.find(',', pointEnd);
    if (comma == std::string::npos)
        return CCRectZero;

    std::vector<std::string> point, size;
    if (!ccSplitWithForm(inner.substr(0, comma).c_str(), point))
        return CCRectZero;
    if (!ccSplitWithForm(inner.substr(comma + 1).c_str(), size))
        return CCRectZero;
    return CCRect(toFloat(point[0]), toFloat(point[1]), toFloat(size[0]), toFloat(size[1]));
}
