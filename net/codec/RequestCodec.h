#pragma once
// The game server's transport encoding of request and reply bodies.
//
//   request body = base64(des(rawDeflate(base64(des(json)))))
//   reply json   = des⁻¹(base64⁻¹(rawInflate(des⁻¹(base64⁻¹(body)))))
//
// Both directions use the one 8-character codec key of the game's
// configuration (GameConfig "codec_key"); the forms with a key argument are for
// the fixture server and tests. The decoded text keeps the DES zero padding at
// its end (the JSON reader skips it) and is still %XX-escaped: run urlUnescape
// before parsing. Nothing here reports errors: bad input gives short or empty
// results, never a crash.
#include <atomic>
#include <string>
#include <string_view>

#include "net/codec/Base64.h"
#include "net/codec/Des.h"
#include "net/codec/NumberText.h"
#include "net/codec/RawDeflate.h"
#include "net/codec/UrlUnescape.h"

// The largest encoded request body: the game never sends a longer one and the
// game server's HTTP layer refuses one (status 413) before reading it.
constexpr size_t kMaxRequestBodyBytes = 4u * 1024u * 1024u;
// The most a request body may inflate to (its inner text, before the last
// decoding): the servers decode with this as the inflate limit, so a small
// body that would inflate further costs them no more.
constexpr size_t kMaxRequestInflatedBytes = 2 * kMaxRequestBodyBytes;

std::string encodeRequestBody(std::string_view json);
std::string decodeResponseBody(std::string_view body);

std::string encodeRequestBody(std::string_view json, std::string_view key);
// `inflateLimit` bounds the inner text the body inflates to (see rawInflate): a
// body that expands beyond it decodes to "". When `stop` is given and set
// meanwhile, the decoding ends at its next step with "": a server that stops
// does not wait for a large body to be decoded.
std::string decodeResponseBody(std::string_view body, std::string_view key,
                               size_t inflateLimit = kRawInflateLimit,
                               const std::atomic<bool>* stop = nullptr);
// What this thread keeps for the next encoding let go (the compressor's
// state, the intermediate texts): for a thread that goes idle after a burst.
void releaseCodecBuffers();
// The most that decoding a body of `bodyBytes` holds at once with that inflate
// limit, its result among it: what a server sets aside before it decodes one.
size_t mostHeldDecoding(size_t bodyBytes, size_t inflateLimit = kRawInflateLimit);
