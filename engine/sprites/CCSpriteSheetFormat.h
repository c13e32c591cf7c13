#pragma once
// How a sprite sheet's property list describes one picture, in the four
// layouts the sheet tools have written over time (format 0 to 3; 3 adds alias
// names). Values arrive as text from the property-list reader; every number is
// in pixels.
#include <string>
#include <vector>

#include "engine/support/CCGeometry.h"
#include "engine/support/CCMutableDictionary.h"

struct CCSpriteSheetFrame {
    CCRect rectInPixels;
    bool rotated = false;
    CCPoint offsetInPixels;
    CCSize originalSizeInPixels;
    std::vector<std::string> aliases; // format 3 only
};

using CCPropertyDictionary = CCMutableDictionary<std::string, CCObject*>;

// The sheet's format: "metadata"/"format" as an integer, 0 when either is missing.
int ccSpriteSheetFormat(CCPropertyDictionary* sheet);

// Reads one frame dictionary of the given format. A missing key reads as empty
// text (zero). False for a format outside 0 to 3 or a null dictionary.
bool ccSpriteSheetReadFrame(int format, CCPropertyDictionary* frameDict, CCSpriteSheetFrame* out);

// The text of a CCString value under key; "" when dict is null, the key is
// missing or the value is not text.
const char* ccPropertyText(const char* key, CCPropertyDictionary* dict);
