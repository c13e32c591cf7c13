#include "net/codec/RawDeflate.h"

#include "engine/support/CCLog.h"

#include <zlib.h>

namespace {
constexpr int kRawWindowBits = -15;
constexpr size_t kInflateChunk = 1024;
} // namespace

std::string rawDeflate(std::string_view bytes) {
    if (bytes.empty())
        return {};
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kRawWindowBits, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return {};
    // One output buffer of the library's bound: a single finishing call fits.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        return {};
    return out;
}

std::string rawInflate(std::string_view bytes) {
    if (bytes.empty())
        return {};
    z_stream stream{};
    if (inflateInit2(&stream, kRawWindowBits) != Z_OK)
        return {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    std::string out;
    unsigned char chunk[kInflateChunk];
    while (true) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        const int status = inflate(&stream, Z_SYNC_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break; // broken or cut stream
        out.append(reinterpret_cast<char*>(chunk), sizeof chunk - stream.avail_out);
        if (status == Z_STREAM_END)
            break;
        if (out.size() > kRawInflateLimit) {
            ccLog("rawInflate: stream expands beyond %zu bytes, cut there", kRawInflateLimit);
            out.resize(kRawInflateLimit);
            break;
        }
    }
    inflateEnd(&stream);
    return out;
}
