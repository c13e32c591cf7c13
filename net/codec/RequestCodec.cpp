#include "net/codec/RequestCodec.h"

#include "net/config/GameConfig.h"

namespace {
// Buffers above this size are let go after a call rather than kept.
constexpr size_t kKeptScratch = 2u * 1024u * 1024u;

// The encoder's intermediate texts, kept per thread: a server thread encodes
// one large reply after another, and fresh buffers of that size cost more in
// page faults than the work done in them.
struct Scratch {
    std::string a, b;
    void release(size_t kept = kKeptScratch) {
        for (std::string* s : {&a, &b})
            if (s->capacity() > kept)
                std::string().swap(*s);
    }
};

Scratch& scratch() {
    static thread_local Scratch kept;
    return kept;
}
} // namespace

std::string encodeRequestBody(std::string_view json, std::string_view key) {
    Scratch& s = scratch();
    s.a.assign(json);
    desInPlace(s.a, key, false);
    base64EncodeInto(s.b, s.a.data(), s.a.size());
    rawDeflateInto(s.a, s.b);
    desInPlace(s.a, key, false);
    std::string body = base64Encode(s.a.data(), s.a.size());
    s.release();
    return body;
}

std::string decodeResponseBody(std::string_view body, std::string_view key, size_t inflateLimit,
                               const std::atomic<bool>* stop) {
    const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    std::string outer = base64Decode(body);
    desInPlace(outer, key, true);
    std::string inflated = stopped() ? std::string() : rawInflate(outer, inflateLimit);
    std::string().swap(outer);
    std::string text = stopped() ? std::string() : base64Decode(inflated);
    std::string().swap(inflated);
    if (stopped())
        return {};
    desInPlace(text, key, true);
    return text;
}

void releaseCodecBuffers() {
    scratch().release(0);
    releaseKeptStreams();
}

size_t mostHeldDecoding(size_t bodyBytes, size_t inflateLimit) {
    // The outer bytes: three for each four of the body, filled to whole DES
    // blocks, which may move them into a buffer twice their size. Beside the
    // inflating's peak they hold at most that; after it, the inflated text
    // (kept in its largest buffer) and its decoding, then that decoding
    // filled, each hold no more than the peak and its first buffer (four
    // times the outer bytes, or 1 KiB).
    const size_t outer = bodyBytes / 4 * 3 + 3;
    return rawInflateMostHeld(outer + 7, inflateLimit) + 4 * outer + 1056;
}

std::string encodeRequestBody(std::string_view json) {
    return encodeRequestBody(json, GameConfig::shared().get(GameConfig::kCodecKey));
}

std::string decodeResponseBody(std::string_view body) {
    return decodeResponseBody(body, GameConfig::shared().get(GameConfig::kCodecKey));
}
