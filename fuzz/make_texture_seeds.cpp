// Writes the seed inputs of fuzz_texture_files: small PVR files of several
// formats with mipmaps, plain, in the CCZ wrapper and gzipped.
// Usage: make_texture_seeds <folder>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/textures/TextureFileBytes.h"

using namespace texturefixtures;

namespace {

void write(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    const std::string folder = argv[1];
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"rgba8888_mips", pvrFile(4, 4, kPVRRGBA8888, rgbaMipChain(4, 4, {0xFF0000FF, 0x00FF00FF}))},
        {"rgba4444", pvrFile(8, 2, kPVRRGBA4444, Bytes(32 + 8 + 4 + 2, 0x5A))},
        {"a8", pvrFile(4, 4, kPVRA8, Bytes(16, 0x5A))},
        {"pvrtc2_mips", pvrFile(16, 16, kPVRTC2, Bytes(64 + 4 * 32, 0x5A))},
        {"pvrtc4", pvrFile(8, 8, kPVRTC4, Bytes(32, 0x5A))},
    };
    for (const auto& [name, bytes] : files) {
        write(folder + "/" + name + ".pvr", bytes);
        write(folder + "/" + name + ".pvr.ccz", cczWrap(bytes));
        write(folder + "/" + name + ".pvr.gz", gzipWrap(bytes));
    }
    return 0;
}
