/*
 * Turns the text values of a sheet's property list into numbers and gives all four layouts the
 * same CCSpriteSheetFrame shape. The format read from the sheet decides which keys
 * ccSpriteSheetReadFrame looks up in each frame dictionary. Single values go through
 * ccPropertyText, so an absent or mistyped one becomes empty text, which the number helpers read
 * as 0 instead of failing.
 */
#include "engine/sprites/CCSpriteSheetFormat.h"

#include <cmath>
#include <cstdlib>

#include "engine/support/CCGeometryText.h"
#include "engine/support/CCMutableArray.h"
#include "engine/support/CCString.h"

const char* ccPropertyText(const char* key, CCPropertyDictionary* dict) {
    if (!dict || !key)
        return "";
    // Values are of mixed types; the cast makes a nested dictionary or array under this key read
    // as "" too.
    CCString* text = dynamic_cast<CCString*>(dict->objectForKey(key));
    return text ? text->getCString() : "";
}

int ccSpriteSheetFormat(CCPropertyDictionary* sheet) {
    CCPropertyDictionary* metadata =
        sheet ? dynamic_cast<CCPropertyDictionary*>(sheet->objectForKey("metadata")) : nullptr;
    // Text that does not start with a number also gives 0, so such a sheet is read as format 0.
    return std::atoi(ccPropertyText("format", metadata));
}

namespace {

float number(const char* key, CCPropertyDictionary* dict) {
    return static_cast<float>(std::atof(ccPropertyText(key, dict)));
}

// The integer part's size, whatever its sign (never overflows, unlike abs(atoi)).
float magnitude(const char* key, CCPropertyDictionary* dict) {
    // Parsing stops at the decimal point, so "-32.7" gives 32. strtol clamps values too large for
    // a long.
    return std::fabs(static_cast<float>(std::strtol(ccPropertyText(key, dict), nullptr, 10)));
}

bool flag(const char* key, CCPropertyDictionary* dict) {
    // Needs digits: "1" is true, while "true" parses to 0 and reads as false.
    return std::atoi(ccPropertyText(key, dict)) != 0;
}

std::vector<std::string> aliasNames(CCPropertyDictionary* dict) {
    std::vector<std::string> names;
    // dict must not be null here; ccSpriteSheetReadFrame has checked it. A missing or mistyped
    // list gives no aliases.
    auto* list = dynamic_cast<CCMutableArray<CCObject*>*>(dict->objectForKey("aliases"));
    if (!list)
        return names;
    for (CCObject* item : *list)
        if (CCString* name = dynamic_cast<CCString*>(item))
            names.push_back(name->str());
    return names;
}

} // namespace

// A null dictionary leaves out untouched. Otherwise out is reset before the format is examined, so
// a reused frame keeps no rotation or aliases from an earlier picture, and an unknown format
// leaves it blank.
bool ccSpriteSheetReadFrame(int format, CCPropertyDictionary* d, CCSpriteSheetFrame* out) {
    if (!d || !out)
        return false;
    *out = CCSpriteSheetFrame();
    switch (format) {
    case 0:
        out->rectInPixels = CCRect(number("x", d), number("y", d), number("width", d), number("height", d));
        out->offsetInPixels = CCPoint(number("offsetX", d), number("offsetY", d));
        // Some tools wrote negative original sizes; the size is their magnitude.
        out->originalSizeInPixels = CCSize(magnitude("originalWidth", d), magnitude("originalHeight", d));
        return true;
    case 1:
    case 2:
        out->rectInPixels = ccRectFromString(ccPropertyText("frame", d));
        // Formats 1 and 2 share their keys, but a "rotated" entry has no effect in format 1.
        out->rotated = format == 2 && flag("rotated", d);
        out->offsetInPixels = ccPointFromString(ccPropertyText("offset", d));
        out->originalSizeInPixels = ccSizeFromString(ccPropertyText("sourceSize", d));
        return true;
    case 3: {
        const CCRect textureRect = ccRectFromString(ccPropertyText("textureRect", d));
        // Only the origin of textureRect counts; the size comes from spriteSize.
        out->rectInPixels = CCRect(textureRect.origin.x, textureRect.origin.y, 0.f, 0.f);
        out->rectInPixels.size = ccSizeFromString(ccPropertyText("spriteSize", d));
        out->rotated = flag("textureRotated", d);
        out->offsetInPixels = ccPointFromString(ccPropertyText("spriteOffset", d));
        out->originalSizeInPixels = ccSizeFromString(ccPropertyText("spriteSourceSize", d));
        out->aliases = aliasNames(d);
        return true;
    }
    default:
        return false;
    }
}
