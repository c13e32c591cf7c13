#include "engine/platform/CCTextStyles.h"

#include <algorithm>
#include <cmath>

namespace {

// One box pass of radius r along lines of the mask: count lines of length
// `length`, step between neighbours `step`, step between lines `lineStep`.
void boxPass(std::vector<unsigned char>& mask, unsigned int count, unsigned int length, size_t step,
             size_t lineStep, int radius, std::vector<unsigned int>& line) {
    const unsigned int window = 2 * static_cast<unsigned int>(radius) + 1;
    line.resize(length);
    for (unsigned int l = 0; l < count; ++l) {
        unsigned char* at = mask.data() + l * lineStep;
        for (unsigned int i = 0; i < length; ++i)
            line[i] = at[i * step];
        unsigned int sum = 0;
        // Sum over [i - radius, i + radius], clipped to the line.
        for (int i = 0; i <= radius && i < static_cast<int>(length); ++i)
            sum += line[i];
        for (unsigned int i = 0; i < length; ++i) {
            at[i * step] = static_cast<unsigned char>((sum + window / 2) / window);
            int enter = static_cast<int>(i) + radius + 1;
            int leave = static_cast<int>(i) - radius;
            if (enter < static_cast<int>(length))
                sum += line[enter];
            if (leave >= 0)
                sum -= line[leave];
        }
    }
}

unsigned char toByte(float value) {
    return static_cast<unsigned char>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

} // namespace

void ccBlurMask(std::vector<unsigned char>& mask, unsigned int width, unsigned int height, int blur) {
    if (blur <= 0 || width == 0 || height == 0)
        return;
    // Three box passes of width w approach a Gaussian when 3 (w^2 - 1) / 12 = sigma^2.
    float sigma = blur / 2.0f;
    int radius = static_cast<int>(std::lround((std::sqrt(4.0f * sigma * sigma + 1.0f) - 1.0f) / 2.0f));
    if (radius < 1)
        return;
    std::vector<unsigned int> line;
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(mask, height, width, 1, width, radius, line);
        boxPass(mask, width, height, width, 1, radius, line);
    }
}

void ccPaintTextStyle(const std::vector<unsigned char>& coverage, unsigned int width, unsigned int height,
                      int style, unsigned char* rgba) {
    const size_t count = static_cast<size_t>(width) * height;
    if (style == 0 || style == 3) {
        // One colour with the coverage as alpha (premultiplied white or
        // black): no arithmetic a pixel, as a label's bitmap may be a screen.
        const bool white = style == 0;
        for (size_t i = 0; i < count; ++i) {
            const unsigned char m = coverage[i];
            unsigned char* pixel = rgba + i * 4;
            pixel[0] = pixel[1] = pixel[2] = white ? m : 0;
            pixel[3] = m;
        }
        return;
    }
    std::vector<unsigned char> spread;
    if (style == 1 || style == 2) {
        spread = coverage;
        ccBlurMask(spread, width, height, style == 1 ? kGlowBlur : kShadowBlur);
    }
    const float darkGrey = 1.0f / 3.0f;
    const float top[3] = {157 / 255.0f, 113 / 255.0f, 25 / 255.0f};
    const float bottom[3] = {240 / 255.0f, 230 / 255.0f, 184 / 255.0f};
    for (size_t i = 0; i < count; ++i) {
        const float m = coverage[i] / 255.0f;
        float colour[3] = {m, m, m}; // premultiplied white
        float alpha = m;
        if (style == 2) {
            // White glyphs over a black shadow: the shadow only adds alpha.
            alpha = m + spread[i] / 255.0f * (1.0f - m);
        } else if (style == 1) {
            const float glow = spread[i] / 255.0f;
            // Glow, then the white glyphs, then the gradient through the glyph mask.
            const float under = m + darkGrey * glow * (1.0f - m);
            const float underAlpha = m + glow * (1.0f - m);
            alpha = m + underAlpha * (1.0f - m);
            // Pixel centre measured from the bottom of the bitmap, 0 to 1.
            const float t = (height - static_cast<float>(i / width) - 0.5f) / height;
            for (int c = 0; c < 3; ++c) {
                const float gradient = bottom[c] + (top[c] - bottom[c]) * t;
                colour[c] = gradient * m + under * (1.0f - m);
            }
        }
        unsigned char* pixel = rgba + i * 4;
        for (int c = 0; c < 3; ++c)
            pixel[c] = toByte(colour[c]);
        pixel[3] = toByte(alpha);
    }
}
