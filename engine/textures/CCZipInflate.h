#pragma once
// The two compressed wrappers of texture files: the engine's own ".ccz" (a
// 16-byte big-endian header, then a zlib stream) and standard gzip ".gz".
//
// Both answer the uncompressed length and hand over a buffer allocated with
// malloc that the caller frees; -1 (and a logged error) for a file that cannot
// be read, is not of the wrapper's kind, is damaged or truncated, or inflates to
// something other than it claims. Outputs above kCCInflateMaxLength are refused
// so that a hostile file cannot make the game allocate without bound.
#include <cstddef>

inline constexpr size_t kCCInflateMaxLength = 128u * 1024 * 1024;

class CCZipInflate {
public:
    // When descriptor is given (an open file, left open) the bytes are read
    // through it; the path then only names the file in errors.
    static int inflateCCZFile(const char* path, unsigned char** out, int descriptor = -1);
    static int inflateGZipFile(const char* path, unsigned char** out, int descriptor = -1);
    // The CCZ rules over bytes already in memory (the file reader's part left out).
    static int inflateCCZData(const unsigned char* data, size_t size, unsigned char** out);
};
