#pragma once
// Texture files made by the tests themselves: solid PNGs, and PVR files and
// their wrappers (TextureFileBytes.h) written out.
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/engine/TestFiles.h"
#include "tests/engine/textures/TextureFileBytes.h"

namespace texturefixtures {

inline void writeFileBytes(const std::string& path, const Bytes& bytes) {
    testfiles::writeFile(path, std::string(bytes.begin(), bytes.end()));
}

// A w x h PNG of one straight-alpha RGBA colour.
inline void writeSolidPNG(const std::string& path, unsigned w, unsigned h, uint32_t rgba) {
    std::vector<unsigned char> rows(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < rows.size(); i += 4)
        for (int c = 0; c < 4; ++c)
            rows[i + c] = static_cast<unsigned char>(rgba >> (24 - 8 * c));
    testfiles::writeFile(path, testfiles::encodePNG(w, h, PNG_COLOR_TYPE_RGBA, 8, rows));
}

} // namespace texturefixtures
