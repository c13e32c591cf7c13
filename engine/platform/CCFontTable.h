#pragma once
// The one table from the font names the game asks for (the names of its
// original platform) to fonts installed on this machine, and the lookup that
// labels' text rendering goes through.
#include <cstddef>
#include <string>

struct CCFontMapping {
    const char* name;   // as the game passes it to labels
    const char* family; // fontconfig family installed by tools/setup-deps.sh
    bool bold;
};

// The mapped names, for tests and tools.
const CCFontMapping* ccFontTable(size_t* count);

// Fonts every face falls back to, in order, for characters its own font lacks
// (Chinese: "WenQuanYi Micro Hei" from fonts-wqy-microhei).
extern const char* const kFallbackFamilies;

// The face a font name renders in, found in this order:
//  1. the table;
//  2. a font file shipped in the bundle (a name ending in .ttf, .otf or .ttc that
//     resolves to a bundle file), registered with fontconfig on first use;
//  3. a family installed on this machine with exactly that name;
//  4. the table's "MarkerFelt-Wide", the stand-in for every unknown name.
// families is a pango family list (the face's family, then kFallbackFamilies).
struct CCFontFace {
    std::string families;
    bool bold = false;
};
CCFontFace ccResolveFont(const char* name);
