#pragma once
// Colours and blending values shared by every drawable node.
#include <cstdint>

struct ccColor3B {
    uint8_t r, g, b;
};
struct ccColor4B {
    uint8_t r, g, b, a; // a is the opacity
};
struct ccColor4F {
    float r, g, b, a;
};

inline ccColor3B ccc3(uint8_t r, uint8_t g, uint8_t b) {
    return {r, g, b};
}
inline ccColor4B ccc4(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return {r, g, b, a};
}
inline bool ccc3BEqual(ccColor3B a, ccColor3B b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

inline constexpr ccColor3B ccWHITE{255, 255, 255};
inline constexpr ccColor3B ccBLACK{0, 0, 0};
inline constexpr ccColor3B ccRED{255, 0, 0};
inline constexpr ccColor3B ccGREEN{0, 255, 0};
inline constexpr ccColor3B ccBLUE{0, 0, 255};
inline constexpr ccColor3B ccYELLOW{255, 255, 0};
inline constexpr ccColor3B ccGRAY{166, 166, 166};

// Source and destination GL blend factors (GLenum values).
struct ccBlendFunc {
    uint32_t src;
    uint32_t dst;
};

// Engine default: one, one minus source alpha (premultiplied alpha).
inline constexpr uint32_t CC_BLEND_SRC = 1;   // GL_ONE
inline constexpr uint32_t CC_BLEND_DST = 771; // GL_ONE_MINUS_SRC_ALPHA
