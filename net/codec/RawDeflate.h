#pragma once
// Raw deflate streams (no zlib or gzip header, window bits -15), as the game
// server wraps its bodies.
//
// Each thread keeps one compressor and one decompressor and resets them for
// every call instead of making new ones: their windows and tables stay in
// memory, so a large reply does not fault fresh buffers in at every call.
#include <cstddef>
#include <string>
#include <string_view>

// Largest output rawInflate gives unless told otherwise.
constexpr size_t kRawInflateLimit = 64u * 1024u * 1024u;

// This thread's kept compressor and decompressor let go (made again at their
// next use): for a thread that goes idle after a burst of work.
void releaseKeptStreams();

// Empty input, or a failure of the compressor, gives "".
std::string rawDeflate(std::string_view bytes);
// The same into `out`, replacing what it held (its storage is reused).
void rawDeflateInto(std::string& out, std::string_view bytes);

// Inflates until the end of the stream; bytes after it are ignored. A broken or
// cut stream gives what was produced before the fault. A stream that expands
// beyond `limit` bytes is refused whole: "" (logged), after at most `limit`
// bytes of work, so a hostile stream costs neither memory nor time.
std::string rawInflate(std::string_view bytes, size_t limit = kRawInflateLimit);
// The most rawInflate holds at once for `bytes` of input: a deflate stream
// gives at most kMostInflateRatio bytes for each of its own, and the output
// grows by doubling, each step holding the old buffer beside one twice its
// size.
size_t rawInflateMostHeld(size_t bytes, size_t limit = kRawInflateLimit);
constexpr size_t kMostInflateRatio = 1032;
