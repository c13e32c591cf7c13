#pragma once
// Test pictures under the names the popups load, drawn by code so the tests
// and their golden frames do not depend on the game's art: rounded boxes in
// distinct colours (each button image in its own colour and at the size its
// name gives) and a small "Loading.plist" sheet for the waiting indicator.
#include <cmath>
#include <string>
#include <vector>

#include "tests/engine/TestFiles.h"
#include "tests/engine/sprites/SpriteSheetFiles.h"

namespace popupart {

using sheetfiles::Picture;
using sheetfiles::RGBA;

// A w x h rounded box: fill inside, a 3-pixel edge, transparent corners.
inline RGBA roundedBoxPixel(unsigned x, unsigned y, unsigned w, unsigned h, RGBA fill, RGBA edge,
                            float radius) {
    float cx = std::fmax(radius - x - 0.5f, std::fmax(x + 0.5f - (w - radius), 0.f));
    float cy = std::fmax(radius - y - 0.5f, std::fmax(y + 0.5f - (h - radius), 0.f));
    float d = std::sqrt(cx * cx + cy * cy);
    if (d > radius)
        return {0, 0, 0, 0};
    return d > radius - 3 || x < 3 || y < 3 || x + 3 >= w || y + 3 >= h ? edge : fill;
}

inline Picture roundedBox(unsigned w, unsigned h, RGBA fill, RGBA edge, float radius) {
    Picture p(w, h, {0, 0, 0, 0});
    p.place(0, 0, w, h, false,
            [&](unsigned x, unsigned y) { return roundedBoxPixel(x, y, w, h, fill, edge, radius); });
    return p;
}

struct Frame {
    std::string name;
    unsigned x, y, w, h;
};

inline std::string frameEntry(const Frame& f) {
    using namespace sheetfiles;
    return dict({{"frame", str("{{" + std::to_string(f.x) + "," + std::to_string(f.y) + "},{" +
                               std::to_string(f.w) + "," + std::to_string(f.h) + "}}")},
                 {"offset", str("{0,0}")},
                 {"rotated", boolean(false)},
                 {"sourceSize", str("{" + std::to_string(f.w) + "," + std::to_string(f.h) + "}")}});
}

// "Loading.plist" / "Loading.png": the left half of the indicator's box
// (240 x 200, mirrored by the box), seven 22 x 28 letter tiles and a dot.
inline void writeLoadingSheet(const std::string& bundle) {
    Picture sheet(512, 256, {0, 0, 0, 0});
    std::vector<Frame> frames;
    Frame box{"loading_boxbg.png", 0, 0, 240, 200};
    sheet.place(box.x, box.y, box.w, box.h, false, [&](unsigned x, unsigned y) {
        // The right half: only its right corners are rounded, its mirror
        // image makes the left half.
        return roundedBoxPixel(x + 40, y, box.w + 40, box.h, {25, 30, 55, 235}, {210, 170, 70, 255}, 24);
    });
    frames.push_back(box);
    const char* letters = "LOADING";
    for (int i = 0; i < 7; ++i) {
        Frame f{std::string("loading_text_") + letters[i] + ".png", 250u + 24u * i, 0, 22, 28};
        sheet.place(f.x, f.y, f.w, f.h, false, [&](unsigned x, unsigned y) {
            return roundedBoxPixel(x, y, 22, 28, {250, 200, 40, 255}, {140, 90, 10, 255}, 6);
        });
        frames.push_back(f);
    }
    Frame dot{"loading_text_Point.png", 250, 40, 8, 8};
    sheet.place(dot.x, dot.y, dot.w, dot.h, false, [&](unsigned x, unsigned y) -> RGBA {
        return std::hypot(x - 3.5f, y - 3.5f) < 4 ? RGBA{255, 255, 255, 255} : RGBA{0, 0, 0, 0};
    });
    frames.push_back(dot);
    sheet.writePNG(bundle + "Loading.png");
    sheetfiles::Entries entries;
    for (const Frame& f : frames)
        entries.push_back({f.name, frameEntry(f)});
    testfiles::writeFile(bundle + "Loading.plist", sheetfiles::sheet(entries, 2));
}

// Every picture the popups name, in the bundle folder given (ending in "/").
inline void writeAll(const std::string& bundle) {
    const RGBA gold{210, 170, 70, 255};
    roundedBox(560, 600, {35, 40, 70, 255}, gold, 24).writePNG(bundle + "bg_Main.png");
    roundedBox(540, 460, {45, 35, 60, 255}, gold, 20).writePNG(bundle + "Alert_Bg_Small.png");
    roundedBox(210, 84, {40, 160, 60, 255}, {20, 90, 30, 255}, 16).writePNG(bundle + "btn_210X84_green.png");
    roundedBox(210, 84, {190, 50, 50, 255}, {110, 20, 20, 255}, 16).writePNG(bundle + "btn_210X84_red.png");
    roundedBox(210, 84, {50, 110, 210, 255}, {20, 50, 120, 255}, 16).writePNG(bundle + "btn_210X84_blue.png");
    roundedBox(300, 84, {60, 170, 80, 255}, {20, 90, 30, 255}, 16).writePNG(bundle + "btn_300X84_green.png");
    roundedBox(180, 70, {40, 160, 60, 255}, {20, 90, 30, 255}, 14).writePNG(bundle + "btn_180X70_green.png");
    roundedBox(180, 70, {190, 50, 50, 255}, {110, 20, 20, 255}, 14).writePNG(bundle + "btn_180X70_red.png");
    writeLoadingSheet(bundle);
}

} // namespace popupart
