#pragma once
// The looks of the label styles, painted from the glyphs' coverage mask. Pure
// pixel work, kept apart from the font code so it can be checked on its own.
#include <vector>

// Shadow and glow spread in pixels (the blur of a shadow).
constexpr int kShadowBlur = 5; // style 2
constexpr int kGlowBlur = 30;  // style 1

// Blurs an 8-bit mask (width x height, rows packed) in place with three box
// passes, close to a Gaussian of sigma blur / 2; outside the mask counts as empty.
void ccBlurMask(std::vector<unsigned char>& mask, unsigned int width, unsigned int height, int blur);

// Paints style 0 to 3 from coverage (one byte a pixel, the glyphs where the text
// goes) into rgba (4 bytes a pixel, premultiplied R, G, B, A):
//  0 white; 3 black;
//  2 white over a black shadow (the coverage blurred by kShadowBlur);
//  1 a dark-grey glow (the coverage blurred by kGlowBlur) under the glyphs,
//    which are filled with a vertical gradient from dark gold (157, 113, 25) at
//    the top to pale gold (240, 230, 184) at the bottom of the bitmap.
void ccPaintTextStyle(const std::vector<unsigned char>& coverage, unsigned int width, unsigned int height,
                      int style, unsigned char* rgba);
