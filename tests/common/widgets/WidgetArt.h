/*
 * Draws small pictures in memory and writes them as PNG, PVR and plist files. Shapes are lambdas
 * that Picture::place evaluates pixel by pixel: the box and digit helpers hand back a Picture for
 * the caller to save, while the card helper builds raw bytes and saves them itself. The last
 * function calls all three helpers and draws two shapes of its own. No state is shared between the
 * pictures, so the order of the writes is free.
 */
#pragma once
// Test pictures under the names the widgets load, drawn by code so the tests
// and their golden frames do not depend on the game's art: simple shapes in
// distinct colours that show where each piece lands and how it stretches.
#include <cmath>
#include <string>

#include "tests/engine/TestFiles.h"
#include "tests/engine/sprites/SpriteSheetFiles.h"
#include "tests/engine/textures/TextureFileBytes.h"

namespace widgetart {

using sheetfiles::Picture;
using sheetfiles::RGBA;

// A w x h rounded box: fill inside, a 2-pixel edge, transparent corners.
inline Picture roundedBox(unsigned w, unsigned h, RGBA fill, RGBA edge, float radius) {
    Picture p(w, h, {0, 0, 0, 0});
    p.place(0, 0, w, h, false, [&](unsigned x, unsigned y) -> RGBA {
        // cx and cy measure how far the pixel's centre lies outside the rectangle inset by radius,
        // and are 0 within it. With w = 40 and radius = 18, columns 0 and 39 both give 17.5 and
        // column 20 gives 0. Pixel (0, 0) then has d of about 24.7, beyond 18, so it is cut off as
        // a corner.
        float cx = std::fmax(radius - x - 0.5f, std::fmax(x + 0.5f - (w - radius), 0.f));
        float cy = std::fmax(radius - y - 0.5f, std::fmax(y + 0.5f - (h - radius), 0.f));
        float d = std::sqrt(cx * cx + cy * cy);
        if (d > radius)
            return {0, 0, 0, 0};
        // The ring d > radius - 2 follows the arcs. A radius below 2 would turn every pixel into
        // edge, because d is never negative.
        return d > radius - 2 || x < 2 || y < 2 || x >= w - 2 || y >= h - 2 ? edge : fill;
    });
    return p;
}

// A digit of seven segments on a transparent 14 x 20 picture.
inline Picture digit(int n, RGBA colour) {
    // Indexed by digit. As lit below, a, g and d are the top, middle and bottom bars, f and b the
    // upper left and right strokes, e and c the lower ones.
    static const char* kSegments[10] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                        "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
    // Only the last decimal digit counts, so 12 draws a 2. n must not be negative: % keeps the
    // sign and would index before the table.
    const std::string on = kSegments[n % 10];
    Picture p(14, 20, {0, 0, 0, 0});
    auto lit = [&](char s) { return on.find(s) != std::string::npos; };
    p.place(0, 0, 14, 20, false, [&](unsigned x, unsigned y) -> RGBA {
        // The ranges share columns 3 and 10, and top ends at row 9 where bottom starts at 10, so
        // neighbouring segments join without a gap: a 1 is one unbroken stroke from row 2 to 17.
        bool h = x >= 3 && x <= 10, left = x >= 1 && x <= 3, right = x >= 10 && x <= 12;
        bool top = y >= 2 && y <= 9, bottom = y >= 10 && y <= 17;
        if ((lit('a') && h && y <= 2 && y >= 1) || (lit('g') && h && y >= 9 && y <= 10) ||
            (lit('d') && h && y >= 17 && y <= 18) || (lit('f') && left && top) ||
            (lit('b') && right && top) || (lit('e') && left && bottom) || (lit('c') && right && bottom))
            return colour;
        return {0, 0, 0, 0};
    });
    return p;
}

// A size x size card picture as an RGBA8888 PVR file: coloured diagonals.
inline void writeCardPVR(const std::string& path, uint8_t r, uint8_t g, uint8_t b, uint32_t size = 128) {
    texturefixtures::Bytes pixels;
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            // Bands are size / 8 wide along x + y: 16 for a size of 128, so a sum of 15 is full
            // colour and 16 is halved. A size below 8 would divide by zero.
            bool stripe = (x + y) / (size / 8) % 2 == 0;
            pixels.insert(pixels.end(), {uint8_t(stripe ? r : r / 2), uint8_t(stripe ? g : g / 2),
                                         uint8_t(stripe ? b : b / 2), 255});
        }
    texturefixtures::Bytes file = texturefixtures::pvrFile(size, size, texturefixtures::kPVRRGBA8888, pixels);
    file[16] = texturefixtures::kPVRRGBA8888; // one level, no mipmap flag
    file[17] = 0;
    // Built from iterators because the bytes contain zeros, at which a C string would end.
    testfiles::writeFile(path, std::string(file.begin(), file.end()));
}

// Every picture the widgets name, in the bundle folder given (ending in "/").
inline void writeAll(const std::string& bundle) {
    roundedBox(40, 40, {220, 30, 40, 255}, {255, 255, 255, 255}, 18).writePNG(bundle + "public_pop_icon.png");
    roundedBox(8, 40, {240, 240, 240, 255}, {150, 150, 150, 255}, 4).writePNG(bundle + "side_bar.png");
    roundedBox(12, 40, {60, 60, 70, 255}, {30, 30, 30, 255}, 6).writePNG(bundle + "side_bar_bg.png");
    roundedBox(24, 60, {200, 150, 40, 255}, {120, 80, 10, 255}, 6).writePNG(bundle + "public_frame1.png");
    roundedBox(24, 40, {160, 110, 30, 255}, {90, 60, 10, 255}, 6).writePNG(bundle + "public_frame2.png");
    roundedBox(180, 70, {40, 160, 60, 255}, {20, 90, 30, 255}, 14).writePNG(bundle + "btn_180X70_green.png");
    roundedBox(160, 60, {60, 90, 200, 255}, {20, 40, 120, 255}, 10).writePNG(bundle + "button_blue.png");
    roundedBox(240, 36, {20, 30, 60, 255}, {90, 110, 160, 255}, 8).writePNG(bundle + "tips_bg.png");
    // Twice the size and radius of tips_bg.png, but the edge stays 2 pixels wide.
    roundedBox(480, 72, {20, 30, 60, 255}, {90, 110, 160, 255}, 16).writePNG(bundle + "tips_bg-hd.png");
    roundedBox(400, 500, {40, 35, 60, 255}, {150, 120, 60, 255}, 20).writePNG(bundle + "bg_Main.png");
    roundedBox(300, 50, {235, 235, 225, 255}, {120, 120, 120, 255}, 8)
        .writePNG(bundle + "mainpage_note_input_box.png");
    // The firework's spark: a soft white dot in a small sheet.
    Picture spark(16, 16, {0, 0, 0, 0});
    spark.place(0, 0, 16, 16, false, [](unsigned x, unsigned y) -> RGBA {
        // 7.5 is the middle of columns 0 to 15. Alpha falls from 232 at (7, 7) to 15 at (0, 7),
        // and the d < 8 test keeps it from going negative before the cast.
        float d = std::hypot(x - 7.5f, y - 7.5f);
        return d < 8 ? RGBA{255, 255, 255, uint8_t(255 * (1 - d / 8))} : RGBA{0, 0, 0, 0};
    });
    spark.writePNG(bundle + "DragonItems.png");
    // The single frame covers the whole picture, untrimmed and unrotated. It is looked up by the
    // frame's name, which differs from the PNG's.
    testfiles::writeFile(bundle + "DragonItems.plist",
                         sheetfiles::sheet({{"ParticleFirework.png",
                                             sheetfiles::dict({{"frame", sheetfiles::str("{{0,0},{16,16}}")},
                                                               {"offset", sheetfiles::str("{0,0}")},
                                                               {"rotated", sheetfiles::boolean(false)},
                                                               {"sourceSize", sheetfiles::str("{16,16}")}})}},
                                           2));
    // Card pictures and their decorations.
    roundedBox(110, 110, {30, 25, 20, 255}, {200, 180, 120, 255}, 10)
        .writePNG(bundle + "public_card_shadow.png");
    roundedBox(100, 100, {70, 70, 80, 255}, {110, 110, 120, 255}, 10).writePNG(bundle + "empty_card_bg.png");
    // The low alpha of the fill lets whatever is drawn beneath show through, in this and the next
    // four pictures.
    roundedBox(130, 130, {120, 200, 255, 90}, {160, 230, 255, 200}, 30)
        .writePNG(bundle + "rare_low_graphic.png");
    roundedBox(130, 130, {200, 120, 255, 90}, {220, 160, 255, 200}, 30)
        .writePNG(bundle + "rare_middle_graphic.png");
    roundedBox(130, 130, {255, 200, 60, 90}, {255, 230, 120, 200}, 30)
        .writePNG(bundle + "rare_high_graphic.png");
    roundedBox(150, 150, {255, 255, 255, 60}, {255, 255, 255, 120}, 40)
        .writePNG(bundle + "rare_middle_effict.png");
    roundedBox(150, 150, {255, 240, 160, 60}, {255, 240, 160, 120}, 40)
        .writePNG(bundle + "rare_high_effict.png");
    roundedBox(30, 20, {20, 120, 220, 255}, {255, 255, 255, 255}, 4)
        .writePNG(bundle + "cardview_status_levelmark.png");
    roundedBox(50, 20, {220, 60, 20, 255}, {255, 255, 255, 255}, 4)
        .writePNG(bundle + "cardview_status_levelmax.png");
    roundedBox(30, 20, {20, 160, 90, 255}, {255, 255, 255, 255}, 4)
        .writePNG(bundle + "cardview_status_viewnumber.png");
    for (int n = 0; n < 10; ++n)
        digit(n, {255, 255, 255, 255}).writePNG(bundle + "cardview_status_num" + std::to_string(n) + ".png");
    Picture star(48, 49, {0, 0, 0, 0});
    star.place(0, 0, 48, 49, false, [](unsigned x, unsigned y) -> RGBA {
        // Half-pixel centre for 48 columns, whole for 49 rows, which keeps the star symmetric. A
        // diamond is joined by an upright arm (columns 20 to 27, rows 2 to 46) and a level one
        // (columns 2 to 45, rows 21 to 27).
        float dx = std::fabs(x - 23.5f), dy = std::fabs(y - 24.f);
        return dx + dy < 20 || (dx < 4 && dy < 23) || (dy < 4 && dx < 22) ? RGBA{250, 200, 30, 255}
                                                                          : RGBA{0, 0, 0, 0};
    });
    star.writePNG(bundle + "stargolden.png");
    writeCardPVR(bundle + "1_1.pvr", 200, 60, 60);
    writeCardPVR(bundle + "1_7.pvr", 60, 160, 220);
    writeCardPVR(bundle + "1_246.pvr", 240, 200, 60);
    // Coloured differently from 1_7.pvr and 1_246.pvr, so a frame shows which of the two files was
    // loaded.
    writeCardPVR(bundle + "7.pvr", 60, 200, 120, 512); // large pictures
    writeCardPVR(bundle + "246.pvr", 180, 80, 200, 512);
}

} // namespace widgetart
