#include "tools/fixture-server/RequestFraming.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace requestframing {

namespace {

// A size line longer than this (chunk extensions included) is refused.
constexpr size_t kMaxSizeLine = 256;
// The trailer fields after the last chunk are held to a head's bounds: each
// line (CRLF included) and all of them together.
constexpr size_t kMaxFieldLineBytes = 8192;
constexpr size_t kMaxTrailerBytes = 32u << 10;
constexpr size_t kMaxLengthDigits = 18;
constexpr size_t kMaxSizeDigits = 8;

bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// A byte of a token (a method, a field name).
bool isTokenChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || (u < 0x80 && std::strchr("!#$%&'*+-.^_`|~", c) && c != '\0');
}

// A control byte: anything below a blank but a tab, and DEL.
bool isControl(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7f;
}

int hexValue(char c) {
    return isDigit(c) ? c - '0' : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

// The path of an origin-form target, its %XX escapes decoded, without its query.
std::string decodedPath(std::string_view target) {
    target = target.substr(0, target.find('?'));
    std::string path;
    for (size_t i = 0; i < target.size(); ++i) {
        if (target[i] == '%' && i + 2 < target.size() && isHexDigit(target[i + 1]) &&
            isHexDigit(target[i + 2])) {
            path += static_cast<char>(hexValue(target[i + 1]) * 16 + hexValue(target[i + 2]));
            i += 2;
        } else {
            path += target[i];
        }
    }
    return path;
}

Framing unclear(const char* fault) {
    Framing framing;
    framing.kind = Framing::Kind::Unclear;
    framing.fault = fault;
    return framing;
}

// "METHOD TARGET HTTP/1.x" into the framing (the target's path, and an
// absolute target's origin form); what is wrong with it, or nothing.
const char* readRequestLine(std::string_view line, Framing& framing) {
    const size_t first = line.find(' ');
    const size_t last = line.rfind(' ');
    if (first == std::string_view::npos || first == last)
        return "a request line without a method, a target and a version";
    const std::string_view method = line.substr(0, first);
    const std::string_view target = line.substr(first + 1, last - first - 1);
    const std::string_view version = line.substr(last + 1);
    if (method.empty() || !std::all_of(method.begin(), method.end(), isTokenChar))
        return "a method that is no token";
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return "a version other than HTTP/1.1 and HTTP/1.0";
    if (target.empty() || !std::all_of(target.begin(), target.end(), [](char c) {
            const unsigned char u = static_cast<unsigned char>(c);
            return u > 0x20 && u < 0x7f;
        }))
        return "a target with a blank, a control byte or a byte past ASCII";
    if (target == "*")
        return nullptr;
    if (target.front() == '/') {
        framing.path = decodedPath(target);
        return nullptr;
    }
    // An absolute URL: its origin form (the path, "/" when it has none, and
    // the query) is what the library serves.
    const size_t scheme = target.find("://");
    if (scheme == std::string_view::npos ||
        !(sameLetters(target.substr(0, scheme), "http") || sameLetters(target.substr(0, scheme), "https")))
        return "a target that is neither a path nor an absolute URL";
    const size_t authorityEnd = std::min(target.find_first_of("/?", scheme + 3), target.size());
    if (authorityEnd == scheme + 3)
        return "an absolute URL without a host";
    const std::string_view rest = target.substr(authorityEnd);
    framing.originTarget = rest.empty() || rest.front() != '/' ? "/" + std::string(rest) : std::string(rest);
    framing.targetAt = first + 1;
    framing.targetSize = target.size();
    framing.path = decodedPath(framing.originTarget);
    return nullptr;
}

// What is wrong with a field line ("name: value", without its CRLF), or
// nothing: a name is a token right before its colon, and a value holds no
// control byte but tabs.
const char* fieldLineFault(std::string_view line) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return "a field line without a name";
    const std::string_view name = line.substr(0, colon);
    if (std::any_of(name.begin(), name.end(), isBlank))
        return "a blank in a field name";
    if (!std::all_of(name.begin(), name.end(), isTokenChar))
        return "a field name with a byte no name may hold";
    const std::string_view value = line.substr(colon + 1);
    if (std::any_of(value.begin(), value.end(), isControl))
        return "a control byte in a field value";
    return nullptr;
}

// Whether a Connection field's value, a list of tokens in any case, holds "close".
bool asksToClose(std::string_view value) {
    while (!value.empty()) {
        const size_t comma = value.find(',');
        if (sameLetters(trimmed(value.substr(0, comma)), "close"))
            return true;
        value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
    }
    return false;
}

} // namespace

std::optional<size_t> contentLength(std::string_view afterColon) {
    // Blanks and tabs around a value are no part of it.
    afterColon = trimmed(afterColon);
    if (afterColon.empty() || afterColon.size() > kMaxLengthDigits ||
        !std::all_of(afterColon.begin(), afterColon.end(), isDigit))
        return std::nullopt;
    size_t value = 0;
    for (const char digit : afterColon)
        value = value * 10 + static_cast<size_t>(digit - '0');
    return value;
}

Framing readFraming(std::string_view head) {
    Framing framing;
    size_t lengths = 0, codings = 0, hosts = 0;
    bool http11 = false;
    for (size_t at = 0, number = 0; at < head.size(); ++number) {
        const size_t end = head.find('\n', at);
        if (number == 0 && std::min(end, head.size()) - at > kMaxRequestLineBytes + 1) {
            framing.kind = Framing::Kind::TooLong;
            return framing;
        }
        if (end == std::string_view::npos || end == at || head[end - 1] != '\r')
            return unclear("a line of the head not ended by CRLF");
        const std::string_view line = head.substr(at, end - 1 - at);
        const size_t lineAt = at;
        at = end + 1;
        if (number == 0) {
            if (const char* fault = readRequestLine(line, framing))
                return unclear(fault);
            http11 = line.substr(line.size() - 8) == "HTTP/1.1";
            continue;
        }
        if (line.empty())
            break; // the head's end
        if (const char* fault = fieldLineFault(line))
            return unclear(fault);
        const size_t colon = line.find(':');
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = line.substr(colon + 1);
        if (sameLetters(name, "Content-Length")) {
            if (++lengths > 1)
                return unclear("Content-Length given twice");
            const std::optional<size_t> length = contentLength(value);
            if (!length)
                return unclear("a Content-Length that is not a plain number");
            framing.length = *length;
        } else if (sameLetters(name, "Transfer-Encoding")) {
            if (++codings > 1)
                return unclear("Transfer-Encoding given twice");
            if (!sameLetters(trimmed(value), "chunked"))
                return unclear("a transfer coding other than chunked");
        } else if (sameLetters(name, "Host")) {
            if (++hosts > 1)
                return unclear("Host given twice");
        } else if (sameLetters(name, "Expect") && sameLetters(trimmed(value), "100-continue")) {
            framing.expectAt.push_back(lineAt);
        } else if (sameLetters(name, "Range")) {
            framing.rangeAt.push_back(lineAt);
        } else if (sameLetters(name, "Connection")) {
            framing.close = framing.close || asksToClose(value);
        }
    }
    if (http11 && hosts == 0)
        return unclear("an HTTP/1.1 request without Host");
    if (lengths > 0 && codings > 0)
        return unclear("Content-Length beside Transfer-Encoding");
    if (codings > 0)
        framing.kind = Framing::Kind::Chunked;
    else if (lengths > 0 && framing.length > 0)
        framing.kind = Framing::Kind::Length;
    return framing;
}

ChunkedBody::State ChunkedBody::scan(std::string_view body) {
    while (true) {
        if (m_phase == Phase::Data) {
            const size_t taken = std::min(m_left, body.size() - m_at);
            m_at += taken;
            m_left -= taken;
            if (m_left > 0)
                return State::More;
            m_phase = Phase::DataEnd;
            continue;
        }
        if (m_phase == Phase::DataEnd) {
            if (body.size() - m_at < 2)
                return State::More;
            if (body.substr(m_at, 2) != "\r\n")
                return State::Unclear;
            m_at += 2;
            m_phase = Phase::Size;
            continue;
        }
        // A line: a chunk's size, or a trailer field (or the empty line
        // that ends them). It ends at its first CR or LF, and only a CRLF
        // ends it.
        const size_t most = m_phase == Phase::Size ? kMaxSizeLine : kMaxFieldLineBytes - 2;
        const size_t end = body.find_first_of("\r\n", m_at);
        if (end != std::string_view::npos && body[end] == '\n')
            return State::Unclear; // a bare LF
        // The line so far, without a CR that may be its end: the verdict
        // must not hang on where the bytes were cut on their way.
        if (end == std::string_view::npos)
            return body.size() - m_at > most ? State::Unclear : State::More;
        if (end + 1 == body.size())
            return end - m_at > most ? State::Unclear : State::More;
        if (body[end + 1] != '\n')
            return State::Unclear; // a bare CR
        const std::string_view line = body.substr(m_at, end - m_at);
        if (line.size() > most)
            return State::Unclear;
        m_at = end + 2;
        if (m_phase == Phase::Trailer) {
            // Trailer fields are read and dropped, held to a head's bounds.
            if (line.empty())
                return State::Whole;
            if (m_at - m_trailerAt > kMaxTrailerBytes || fieldLineFault(line))
                return State::Unclear;
            m_trailerBytes = m_at - m_trailerAt;
            continue;
        }
        // Its hex digits, then nothing, or blanks and ";" before extensions.
        const size_t digits = std::find_if_not(line.begin(), line.end(), isHexDigit) - line.begin();
        const size_t afterBlanks =
            std::find_if_not(line.begin() + static_cast<std::ptrdiff_t>(digits), line.end(), isBlank) -
            line.begin();
        if (digits == 0 || digits > kMaxSizeDigits ||
            (digits < line.size() && (afterBlanks == line.size() || line[afterBlanks] != ';')))
            return State::Unclear;
        size_t size = 0;
        for (size_t i = 0; i < digits; ++i)
            size = size * 16 + static_cast<size_t>(hexValue(line[i]));
        m_left = size;
        m_data += size;
        m_phase = size == 0 ? Phase::Trailer : Phase::Data;
        m_trailerAt = m_at;
    }
}

} // namespace requestframing
