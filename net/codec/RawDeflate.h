#pragma once
// Raw deflate streams (no zlib or gzip header, window bits -15), as the game
// server wraps its bodies.
#include <string>
#include <string_view>

// Empty input, or a failure of the compressor, gives "".
std::string rawDeflate(std::string_view bytes);

// Inflates until the end of the stream; bytes after it are ignored. A broken or
// cut stream gives what was produced before the fault. Output stops at
// kRawInflateLimit bytes (a hostile stream cannot exhaust memory).
std::string rawInflate(std::string_view bytes);

constexpr size_t kRawInflateLimit = 64u * 1024u * 1024u;
