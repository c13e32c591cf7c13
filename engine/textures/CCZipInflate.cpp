/*
 * Inflates CCZ and gzip files into one malloc buffer that the caller releases with free. The
 * result is the inflated length, or -1 with the out pointer left null. CCZ states its length up
 * front, so the buffer is allocated once and the stream must fill it exactly; gzip is read in
 * growing chunks until the stream ends. An open descriptor, when given, takes precedence over the
 * path, which then serves for messages.
 */
#include "engine/textures/CCZipInflate.h"

#include <unistd.h>
#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/support/CCFileData.h"
#include "engine/support/CCFileSystem.h"
#include "engine/support/CCLog.h"

namespace {

constexpr size_t kCCZHeaderSize = 16;
constexpr unsigned kCCZMaxVersion = 2;
constexpr unsigned kCCZCompressionZlib = 0;
// Deflate cannot expand data by more than about this ratio; a header that
// claims more than it is lying.
constexpr size_t kDeflateMaxRatio = 1032;
constexpr unsigned kGZipFirstChunk = 512 * 1024;

// CCZ header numbers are stored with the highest byte first, unlike those of the PVR header.
unsigned readBigEndian16(const unsigned char* p) {
    return static_cast<unsigned>(p[0]) << 8 | p[1];
}

uint32_t readBigEndian32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

} // namespace

// Reads the compression type at byte 4, the version at 6 and the inflated length at 12; the stream
// starts at 16. *out is set only on success.
int CCZipInflate::inflateCCZData(const unsigned char* data, size_t size, unsigned char** out) {
    *out = nullptr;
    if (!data || size < kCCZHeaderSize) {
        CCLOGERROR("CCZ data of %zu bytes is shorter than its header", size);
        return -1;
    }
    if (std::memcmp(data, "CCZ!", 4) != 0) {
        CCLOGERROR("CCZ data has no CCZ! signature");
        return -1;
    }
    unsigned version = readBigEndian16(data + 6);
    if (version > kCCZMaxVersion) {
        CCLOGERROR("CCZ version %u is not supported", version);
        return -1;
    }
    unsigned compression = readBigEndian16(data + 4);
    if (compression != kCCZCompressionZlib) {
        CCLOGERROR("CCZ compression type %u is not supported", compression);
        return -1;
    }
    const size_t length = readBigEndian32(data + 12);
    const size_t compressed = size - kCCZHeaderSize;
    // Refused before malloc, so a tiny file cannot ask for a huge buffer: 100 compressed bytes may
    // claim at most 100 * 1032 + 1024 = 104224. The INT_MAX test keeps the returned int from
    // overflowing.
    if (length == 0 || length > kCCInflateMaxLength || length > static_cast<size_t>(INT_MAX) ||
        length > compressed * kDeflateMaxRatio + 1024) {
        CCLOGERROR("CCZ header claims %zu bytes from %zu compressed ones", length, compressed);
        return -1;
    }
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(length));
    if (!buffer) {
        CCLOGERROR("CCZ: no memory for %zu bytes", length);
        return -1;
    }
    // Goes in as the room in the buffer and comes back as the bytes written. A stream longer than
    // the buffer makes uncompress fail; a shorter one shows in the comparison below.
    uLongf produced = static_cast<uLongf>(length);
    int result = uncompress(buffer, &produced, data + kCCZHeaderSize, static_cast<uLong>(compressed));
    if (result != Z_OK || produced != length) {
        // A damaged stream, or one that inflates to another size than the
        // header says: either way the header cannot be trusted.
        CCLOGERROR("CCZ stream does not inflate to the %zu bytes its header claims (zlib %d, %lu bytes)",
                   length, result, static_cast<unsigned long>(produced));
        std::free(buffer);
        return -1;
    }
    *out = buffer;
    return static_cast<int>(length);
}

int CCZipInflate::inflateCCZFile(const char* path, unsigned char** out, int descriptor) {
    *out = nullptr;
    if (descriptor >= 0) {
        const CCFileData file(descriptor);
        if (file.getSize() < 0) {
            CCLOGERROR("CCZ file %s cannot be read", path ? path : "(null)");
            return -1;
        }
        const int length = inflateCCZData(file.getBuffer(), static_cast<size_t>(file.getSize()), out);
        if (length < 0)
            CCLOGERROR("CCZ file %s refused", path ? path : "(null)");
        return length;
    }
    unsigned long size = 0;
    unsigned char* bytes = CCFileSystem::getFileData(path, "rb", &size);
    if (!bytes)
        return -1;
    int length = inflateCCZData(bytes, size, out);
    if (length < 0)
        CCLOGERROR("CCZ file %s refused", path);
    // This buffer is released with delete[], whereas the inflated one came from malloc and needs
    // free.
    delete[] bytes;
    return length;
}

int CCZipInflate::inflateGZipFile(const char* path, unsigned char** out, int descriptor) {
    *out = nullptr;
    // zlib closes what it opened: a descriptor given stays the caller's.
    const int own = descriptor >= 0 ? ::dup(descriptor) : -1;
    // The duplicate shares its file position with the caller's descriptor, so reading starts where
    // that stands and moves it.
    gzFile file = descriptor >= 0 ? (own >= 0 ? gzdopen(own, "rb") : nullptr)
                  : path          ? gzopen(path, "rb")
                                  : nullptr;
    // gzdopen leaves the descriptor open when it fails, so the duplicate is closed here.
    if (!file && own >= 0)
        ::close(own);
    if (!file) {
        CCLOGERROR("gzip file %s cannot be opened", path ? path : "(null)");
        return -1;
    }
    // zlib would read a file without a gzip header as it is.
    if (gzdirect(file)) {
        CCLOGERROR("gzip file %s has no gzip header", path);
        gzclose_r(file);
        return -1;
    }
    // Before each read, total - filled equals chunk, so gzread cannot run past the buffer. After a
    // full first read of 512 KB, total becomes 1.5 MB and chunk 1 MB; after the next, 3.5 MB and 2
    // MB.
    size_t chunk = kGZipFirstChunk, total = kGZipFirstChunk, filled = 0;
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(total));
    bool ok = buffer != nullptr;
    while (ok) {
        int count = gzread(file, buffer + filled, static_cast<unsigned>(chunk));
        if (count < 0) {
            ok = false;
            break;
        }
        if (count == 0)
            break;
        filled += static_cast<size_t>(count);
        // gzread returns less than asked only at the end of the data or on an error, and the close
        // below tells the two apart.
        if (static_cast<size_t>(count) < chunk)
            break;
        // Each growth adds exactly what the next read may fill.
        if (total + 2 * chunk > kCCInflateMaxLength) {
            CCLOGERROR("gzip file %s inflates to more than %zu bytes", path, kCCInflateMaxLength);
            ok = false;
            break;
        }
        total += 2 * chunk;
        chunk *= 2;
        // Kept apart from buffer because a failed realloc leaves the old block allocated, to be
        // freed below.
        unsigned char* grown = static_cast<unsigned char*>(std::realloc(buffer, total));
        if (!grown) {
            ok = false;
            break;
        }
        buffer = grown;
    }
    // A stream that ends early or fails its checksum is reported here.
    int closed = gzclose_r(file);
    // An empty result counts as failure too, so success means at least one byte.
    if (!ok || closed != Z_OK || filled == 0) {
        CCLOGERROR("gzip file %s is damaged, truncated or empty", path);
        std::free(buffer);
        return -1;
    }
    *out = buffer;
    return static_cast<int>(filled);
}
