#pragma once
// How a request's body is framed, read once from its head before any of the
// body is taken: the server and the HTTP library behind it must agree where
// a request ends, or the rest of one body is served as a request of its own.
// So only heads that cannot be read two ways are taken:
// - the request line is "METHOD TARGET HTTP/1.1" (or HTTP/1.0) with single
//   blanks, the method a token, the target a path ("/..."), "*", or an
//   absolute URL ("http://host/path", taken as its path), with no control
//   byte or blank in it; a line past kMaxRequestLineBytes is TooLong;
// - every line of the head ends in CRLF; a field name is a token right before
//   its colon (no blank, no control byte), and a value holds no control byte
//   but tabs (no NUL, no bare CR, which readers take for a line's end or not);
// - an HTTP/1.1 request names its Host once (an HTTP/1.0 one at most once);
// - at most one Content-Length, its value digits only (blanks and tabs around
//   it are no part of it; no sign, hex or list) and at most 18 of them;
// - at most one Transfer-Encoding, and that one "chunked", never beside a
//   Content-Length.
// Anything else is Unclear, with what was wrong. A request with neither a
// length nor chunks has no body, whatever its method: the next bytes are the
// next request, as a strict reader takes them. A Connection field is a list
// of tokens in any case; one of them "close" ends the connection with the
// reply.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace requestframing {

// The longest request line taken (the HTTP library's own limit).
constexpr size_t kMaxRequestLineBytes = 8192;

// The value of a Content-Length field as written after its colon; nothing
// unless it is a plain decimal number.
std::optional<size_t> contentLength(std::string_view afterColon);

struct Framing {
    enum class Kind {
        None,    // no body
        Length,  // `length` bytes
        Chunked, // chunks up to the last, zero-sized one
        Unclear, // refused: `fault` says why
        TooLong, // a request line past kMaxRequestLineBytes
    };
    Kind kind = Kind::None;
    size_t length = 0;
    const char* fault = "";
    // The client asked for the connection to end with the reply.
    bool close = false;
    // Where each "Expect: 100-continue" starts in the head (none: not asked).
    std::vector<size_t> expectAt;
    // Where each Range field starts in the head: the servers answer every
    // request whole, so the library is never to see one.
    std::vector<size_t> rangeAt;
    // The target's path, %XX escapes decoded, without its query.
    std::string path;
    // An absolute target: where it starts in the head, its length, and the
    // target the library is to be given instead (its path and query).
    size_t targetAt = 0;
    size_t targetSize = 0;
    std::string originTarget;
};

// `head` is the request line and fields up to and with the empty line.
Framing readFraming(std::string_view head);

// Reads a chunked body as it arrives, resuming where the last call stopped.
// Chunk sizes are 1 to 8 hex digits, optionally followed by ";extensions"
// (blanks may come before the ";"); a size line ends at its first CR or LF,
// which must be a CRLF (a bare CR or LF anywhere in it is refused, as readers
// differ on where such a line ends); each chunk's data ends in CRLF; the last
// chunk ("0") may be followed by trailer fields, each a field line as in a
// head, at most 8 KiB a line and 32 KiB in all, then by CRLF. Trailer fields
// are for the server to drop: the library takes none.
class ChunkedBody {
public:
    enum class State { More, Whole, Unclear };
    // `body` is every byte after the head received so far (it only grows).
    State scan(std::string_view body);
    // The body's bytes on the wire, framing included (when Whole).
    size_t wireBytes() const { return m_at; }
    // The bytes its chunks carry.
    size_t dataBytes() const { return m_data; }
    // Where the trailer fields start in the body, and their bytes (when
    // Whole; none: 0), up to the CRLF that ends the body.
    size_t trailerAt() const { return m_trailerAt; }
    size_t trailerBytes() const { return m_trailerBytes; }

private:
    enum class Phase { Size, Data, DataEnd, Trailer };
    Phase m_phase = Phase::Size;
    size_t m_at = 0;
    size_t m_left = 0;
    size_t m_data = 0;
    size_t m_trailerAt = 0;
    size_t m_trailerBytes = 0;
};

} // namespace requestframing
