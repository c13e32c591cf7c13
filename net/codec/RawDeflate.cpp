/*
 * Compresses and expands headerless deflate data with zlib streams held in thread-local storage,
 * so threads share no stream state and need no lock. Each call takes its thread's stream of the
 * right kind, made or reset at that point, aims it at the caller's bytes and learns the result's
 * length from the stream's counters. Inflating checks its output against the limit after each
 * successful step. rawInflateMostHeld repeats the buffer arithmetic of rawInflate, so a change to
 * the growth in one must be made in the other.
 */
#include "net/codec/RawDeflate.h"

#include "engine/support/CCLog.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>

namespace {
constexpr int kRawWindowBits = -15;
constexpr size_t kInflateFirstSize = 1024;

// One stream of each kind per thread, made on first use and reset between calls.
class KeptStreams {
public:
    ~KeptStreams() { release(); }
    void release() {
        if (m_deflateReady)
            deflateEnd(&m_deflate);
        if (m_inflateReady)
            inflateEnd(&m_inflate);
        // Cleared so that the destructor, which calls this again at thread end, does not end a
        // stream twice, and so that the next use initialises a new one.
        m_deflateReady = m_inflateReady = false;
    }
    z_stream* deflater() {
        if (!m_deflateReady) {
            m_deflate = z_stream{};
            // A failed start leaves the flag false, so this call gives null and the next one tries
            // again from a zeroed struct.
            m_deflateReady = deflateInit2(&m_deflate, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kRawWindowBits, 8,
                                          Z_DEFAULT_STRATEGY) == Z_OK;
        } else if (deflateReset(&m_deflate) != Z_OK) {
            return nullptr;
        }
        return m_deflateReady ? &m_deflate : nullptr;
    }
    z_stream* inflater() {
        if (!m_inflateReady) {
            m_inflate = z_stream{};
            m_inflateReady = inflateInit2(&m_inflate, kRawWindowBits) == Z_OK;
        } else if (inflateReset(&m_inflate) != Z_OK) {
            return nullptr;
        }
        return m_inflateReady ? &m_inflate : nullptr;
    }

private:
    z_stream m_deflate{};
    z_stream m_inflate{};
    bool m_deflateReady = false;
    bool m_inflateReady = false;
};

KeptStreams& keptStreams() {
    static thread_local KeptStreams streams;
    return streams;
}
} // namespace

void releaseKeptStreams() {
    keptStreams().release();
}

std::string rawDeflate(std::string_view bytes) {
    std::string out;
    rawDeflateInto(out, bytes);
    return out;
}

// The input must not be a view of out, which is emptied and resized before the input is read.
void rawDeflateInto(std::string& out, std::string_view bytes) {
    out.clear();
    if (bytes.empty())
        return;
    z_stream* stream = keptStreams().deflater();
    if (!stream)
        return;
    // One output buffer of the library's bound: a single finishing call fits.
    out.resize(deflateBound(stream, static_cast<uLong>(bytes.size())));
    stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream->avail_in = static_cast<uInt>(bytes.size());
    stream->next_out = reinterpret_cast<Bytef*>(out.data());
    stream->avail_out = static_cast<uInt>(out.size());
    const int status = deflate(stream, Z_FINISH);
    // total_out counts from the last reset, so it is the length of this call's output alone.
    out.resize(status == Z_STREAM_END ? stream->total_out : 0);
}

size_t rawInflateMostHeld(size_t bytes, size_t limit) {
    if (bytes == 0)
        return 0;
    const size_t most = limit < SIZE_MAX ? limit + 1 : limit;
    const size_t first = std::min(most, std::max(kInflateFirstSize, bytes * 4));
    // Dividing first keeps the product from overflowing. For 1000 bytes and the default limit,
    // first is 4000, produced is 1000 * 1032 + 4000 = 1036000 and the answer is 3108000.
    const size_t produced =
        bytes > (most - first) / kMostInflateRatio ? most : bytes * kMostInflateRatio + first;
    // A buffer grows from s to 2s only once s bytes are produced.
    const size_t grown = produced > SIZE_MAX / 3 ? SIZE_MAX : 3 * produced;
    return std::max(first, grown);
}

std::string rawInflate(std::string_view bytes, size_t limit) {
    if (bytes.empty())
        return {};
    z_stream* stream = keptStreams().inflater();
    if (!stream)
        return {};
    stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream->avail_in = static_cast<uInt>(bytes.size());
    // Inflated straight into the result, which grows by doubling; one byte
    // past the limit is room enough to see a stream overrun it.
    const size_t most = limit < SIZE_MAX ? limit + 1 : limit;
    // With a limit of 3000, 100 input bytes get a buffer of 1024 bytes, then 2048, then 3001.
    std::string out(std::min(most, std::max(kInflateFirstSize, bytes.size() * 4)), '\0');
    size_t produced = 0;
    while (true) {
        if (produced == out.size())
            out.resize(std::min(most, out.size() * 2));
        // zlib counts output space in 32 bits, so a larger remainder is offered in parts.
        const size_t room = std::min<size_t>(out.size() - produced, UINT32_MAX);
        stream->next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        stream->avail_out = static_cast<uInt>(room);
        const int status = inflate(stream, Z_SYNC_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break; // broken or cut stream
        const size_t fresh = room - stream->avail_out;
        produced += fresh;
        if (produced > limit) {
            CCLOGERROR("rawInflate: stream expands beyond %zu bytes; refused", limit);
            return {};
        }
        if (status == Z_STREAM_END)
            break;
        if (fresh == 0 && stream->avail_in == 0)
            break; // cut stream: nothing more will come
    }
    out.resize(produced);
    return out;
}
