#pragma once
// Test art for sprites, made by code: property-list text in the sprite-sheet
// layouts, and the pictures the GL tests draw (written as PNG files).
#include <png.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/TestFiles.h"

namespace sheetfiles {

// ---- property-list text ----
inline std::string str(const std::string& text) {
    return "<string>" + text + "</string>";
}
inline std::string integer(long value) {
    return "<integer>" + std::to_string(value) + "</integer>";
}
inline std::string real(double value) {
    return "<real>" + std::to_string(value) + "</real>";
}
inline std::string boolean(bool value) {
    return value ? "<true/>" : "<false/>";
}
inline std::string array(std::initializer_list<std::string> items) {
    std::string xml = "<array>";
    for (const std::string& item : items)
        xml += item;
    return xml + "</array>";
}
using Entries = std::vector<std::pair<std::string, std::string>>;
inline std::string dict(const Entries& entries) {
    std::string xml = "<dict>";
    for (const auto& [key, value] : entries)
        xml += "<key>" + key + "</key>" + value;
    return xml + "</dict>";
}
// A whole property-list file whose root is the dictionary given.
inline std::string plist(const std::string& rootDict) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">)" +
           rootDict + "</plist>\n";
}
// A sheet: "frames" and, when format >= 0, "metadata" with that format (and a
// texture name when one is given).
inline std::string sheet(const Entries& frames, int format, const std::string& textureFileName = "") {
    Entries root = {{"frames", dict(frames)}};
    if (format >= 0) {
        Entries metadata = {{"format", integer(format)}};
        if (!textureFileName.empty())
            metadata.push_back({"textureFileName", str(textureFileName)});
        root.push_back({"metadata", dict(metadata)});
    }
    return plist(dict(root));
}

// ---- pictures ----
struct RGBA {
    uint8_t r, g, b, a;
};

// Straight-alpha RGBA pixels, rows from the top.
struct Picture {
    Picture(unsigned w, unsigned h, RGBA fill) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    RGBA& at(unsigned x, unsigned y) { return pixels[size_t(y) * width + x]; }
    // Draws a w x h picture (paint(x, yFromTop)) at (left, top); turned a
    // quarter clockwise when rotated, as sheet tools store rotated frames.
    void place(unsigned left, unsigned top, unsigned w, unsigned h, bool rotated,
               const std::function<RGBA(unsigned, unsigned)>& paint) {
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x)
                rotated ? at(left + (h - 1 - y), top + x) = paint(x, y) : at(left + x, top + y) = paint(x, y);
    }
    void writePNG(const std::string& path) const {
        std::vector<unsigned char> rows;
        for (const RGBA& p : pixels)
            rows.insert(rows.end(), {p.r, p.g, p.b, p.a});
        testfiles::writeFile(path, testfiles::encodePNG(width, height, PNG_COLOR_TYPE_RGBA, 8, rows));
    }
    unsigned width, height;
    std::vector<RGBA> pixels;
};

// 100 x 60: red grows to the right, green downwards, a white bar along the top
// and the left edge, and a half-transparent bottom band; shows flips and alpha.
inline Picture gradientPicture() {
    Picture p(100, 60, {0, 0, 0, 255});
    p.place(0, 0, 100, 60, false, [](unsigned x, unsigned y) -> RGBA {
        if (y < 6 || x < 6)
            return {255, 255, 255, 255};
        RGBA c{uint8_t(x * 255 / 99), uint8_t(y * 255 / 59), 96, 255};
        if (y >= 48)
            c.a = 128;
        return c;
    });
    return p;
}

// A 64 x 64 sheet, magenta wherever no picture is (so any sampling outside a
// frame shows), with:
//  - "gem.png": a 20 x 28 picture at (2, 2), trimmed out of 32 x 32 with offset (3, -1):
//    red with a white top band and a green left band;
//  - "arrow.png": a 24 x 16 picture stored rotated at (30, 2) (16 wide, 24 high in the
//    sheet): dark blue with a yellow bar near its right end and a red top band.
inline Picture framesSheet() {
    Picture p(64, 64, {255, 0, 255, 255});
    p.place(2, 2, 20, 28, false, [](unsigned x, unsigned y) -> RGBA {
        if (y < 4)
            return {255, 255, 255, 255};
        if (x < 4)
            return {0, 200, 0, 255};
        return {220, 30, 30, 255};
    });
    p.place(30, 2, 24, 16, true, [](unsigned x, unsigned y) -> RGBA {
        if (y < 3)
            return {230, 40, 40, 255};
        if (x >= 18 && x < 22)
            return {250, 220, 0, 255};
        return {20, 30, 120, 255};
    });
    return p;
}

// The frames of framesSheet in format 2.
inline std::string framesSheetPlist(const std::string& textureFileName = "") {
    return sheet({{"gem.png", dict({{"frame", str("{{2,2},{20,28}}")},
                                    {"offset", str("{3,-1}")},
                                    {"rotated", boolean(false)},
                                    {"sourceSize", str("{32,32}")}})},
                  {"arrow.png", dict({{"frame", str("{{30,2},{24,16}}")},
                                      {"offset", str("{0,0}")},
                                      {"rotated", boolean(true)},
                                      {"sourceSize", str("{24,16}")}})}},
                 2, textureFileName);
}

} // namespace sheetfiles
