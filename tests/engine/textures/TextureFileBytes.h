#pragma once
// The bytes of texture files, built in memory: PVR version 2 files and the .ccz
// and .gz wrappers. Used by the tests and by the fuzz seed writer.
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace texturefixtures {

using Bytes = std::vector<uint8_t>;

// PVR pixel types of the flags' low byte.
enum : uint32_t {
    kPVRRGBA4444 = 0x10,
    kPVRRGBA5551 = 0x11,
    kPVRRGBA8888 = 0x12,
    kPVRRGB565 = 0x13,
    kPVRI8 = 0x16,
    kPVRAI88 = 0x17,
    kPVRTC2 = 0x18,
    kPVRTC4 = 0x19,
    kPVRBGRA8888 = 0x1A,
    kPVRA8 = 0x1B,
};

inline void put32LE(Bytes& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A PVR version 2 file: 52-byte header and the payload. dataLength defaults to
// the payload's size; tag to "PVR!".
inline Bytes pvrFile(uint32_t width, uint32_t height, uint32_t pixelType, const Bytes& payload,
                     int64_t dataLength = -1, uint32_t alphaMask = 0xFF, uint32_t tag = 0x21525650) {
    Bytes out(52, 0);
    put32LE(out, 0, 52);
    put32LE(out, 4, height);
    put32LE(out, 8, width);
    put32LE(out, 16, pixelType | 0x8000); // a mipmapped flag beside the type
    put32LE(out, 20,
            dataLength < 0 ? static_cast<uint32_t>(payload.size()) : static_cast<uint32_t>(dataLength));
    put32LE(out, 40, alphaMask);
    put32LE(out, 44, tag);
    put32LE(out, 48, 1);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// Level 0 and every smaller level down to 1 x 1 of RGBA8888 pixels, each level
// one colour from colours (cycled).
inline Bytes rgbaMipChain(uint32_t width, uint32_t height, const std::vector<uint32_t>& colours) {
    Bytes out;
    for (size_t level = 0;; ++level) {
        uint32_t rgba = colours[level % colours.size()];
        for (uint32_t i = 0; i < width * height; ++i)
            for (int c = 0; c < 4; ++c)
                out.push_back(static_cast<uint8_t>(rgba >> (24 - 8 * c)));
        if (width == 1 && height == 1)
            break;
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
    return out;
}

// The engine's CCZ wrapper around bytes. length defaults to the real size.
inline Bytes cczWrap(const Bytes& bytes, uint16_t version = 2, uint16_t compression = 0,
                     int64_t length = -1) {
    uLongf compressedSize = compressBound(bytes.size());
    Bytes compressed(compressedSize);
    compress2(compressed.data(), &compressedSize, bytes.data(), bytes.size(), 9);
    compressed.resize(compressedSize);
    uint32_t claimed = length < 0 ? static_cast<uint32_t>(bytes.size()) : static_cast<uint32_t>(length);
    Bytes out = {'C',
                 'C',
                 'Z',
                 '!',
                 uint8_t(compression >> 8),
                 uint8_t(compression),
                 uint8_t(version >> 8),
                 uint8_t(version),
                 0,
                 0,
                 0,
                 0,
                 uint8_t(claimed >> 24),
                 uint8_t(claimed >> 16),
                 uint8_t(claimed >> 8),
                 uint8_t(claimed)};
    out.insert(out.end(), compressed.begin(), compressed.end());
    return out;
}

// Standard gzip bytes (RFC 1952) of bytes.
inline Bytes gzipWrap(const Bytes& bytes) {
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&stream, bytes.size()) + 32);
    stream.next_in = const_cast<Bytes::value_type*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

} // namespace texturefixtures
