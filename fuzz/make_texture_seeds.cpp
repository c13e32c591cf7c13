// Writes the seed inputs of fuzz_texture_files: small PVR files of several
// formats with mipmaps, plain, in the CCZ wrapper and gzipped.
// Usage: make_texture_seeds <folder>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void put32LE(Bytes& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

Bytes pvr(uint32_t w, uint32_t h, uint32_t type, size_t payload) {
    Bytes out(52 + payload, 0x5A);
    std::fill(out.begin(), out.begin() + 52, 0);
    put32LE(out, 0, 52);
    put32LE(out, 4, h);
    put32LE(out, 8, w);
    put32LE(out, 16, type);
    put32LE(out, 20, static_cast<uint32_t>(payload));
    put32LE(out, 40, 0xFF);
    put32LE(out, 44, 0x21525650);
    return out;
}

Bytes ccz(const Bytes& in) {
    uLongf size = compressBound(in.size());
    Bytes z(size);
    compress2(z.data(), &size, in.data(), in.size(), 9);
    z.resize(size);
    const uint32_t n = static_cast<uint32_t>(in.size());
    Bytes out = {'C', 'C', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0, uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8),
                 uint8_t(n)};
    out.insert(out.end(), z.begin(), z.end());
    return out;
}

Bytes gzip(const Bytes& in) {
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&s, in.size()) + 32);
    s.next_in = const_cast<uint8_t*>(in.data());
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string folder = argv[1];
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"rgba8888_mips", pvr(4, 4, 0x12, 64 + 16 + 4)},
        {"rgba4444", pvr(8, 2, 0x10, 32 + 8 + 4 + 2)},
        {"a8", pvr(4, 4, 0x1B, 16)},
        {"pvrtc2_mips", pvr(16, 16, 0x18, 64 + 32 + 32 + 32 + 32)},
        {"pvrtc4", pvr(8, 8, 0x19, 32)},
    };
    for (const auto& [name, bytes] : files) {
        std::ofstream(folder + "/" + name + ".pvr", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        Bytes c = ccz(bytes);
        std::ofstream(folder + "/" + name + ".pvr.ccz", std::ios::binary)
            .write(reinterpret_cast<const char*>(c.data()), static_cast<std::streamsize>(c.size()));
        Bytes g = gzip(bytes);
        std::ofstream(folder + "/" + name + ".pvr.gz", std::ios::binary)
            .write(reinterpret_cast<const char*>(g.data()), static_cast<std::streamsize>(g.size()));
    }
    return 0;
}
