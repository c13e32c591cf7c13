#include "tools/fixture-server/RequestFraming.h"

#include <algorithm>
#include <cctype>

namespace requestframing {

namespace {

// A size line longer than this (chunk extensions included) is refused.
constexpr size_t kMaxSizeLine = 256;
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

Framing unclear(const char* fault) {
    Framing framing;
    framing.kind = Framing::Kind::Unclear;
    framing.fault = fault;
    return framing;
}

} // namespace

std::optional<size_t> contentLength(std::string_view afterColon) {
    if (!afterColon.empty() && afterColon.front() == ' ')
        afterColon.remove_prefix(1);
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
    size_t lengths = 0, codings = 0;
    for (size_t at = 0, number = 0; at < head.size(); ++number) {
        const size_t end = head.find('\n', at);
        if (end == std::string_view::npos || end == at || head[end - 1] != '\r')
            return unclear("a line of the head not ended by CRLF");
        const std::string_view line = head.substr(at, end - 1 - at);
        const size_t lineAt = at;
        at = end + 1;
        if (number == 0)
            continue; // the request line
        if (line.empty())
            break; // the head's end
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return unclear("a field line without a name");
        const std::string_view name = line.substr(0, colon);
        if (std::any_of(name.begin(), name.end(), isBlank))
            return unclear("a blank in a field name");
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
        } else if (sameLetters(name, "Expect") && sameLetters(trimmed(value), "100-continue")) {
            framing.expectAt = lineAt;
        } else if (sameLetters(name, "Range")) {
            framing.rangeAt.push_back(lineAt);
        }
    }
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
        switch (m_phase) {
        case Phase::Size: {
            // The line ends at its first CR or LF, and only a CRLF ends it.
            const size_t end = body.find_first_of("\r\n", m_at);
            if (end != std::string_view::npos && body[end] == '\n')
                return State::Unclear; // a bare LF
            if (end == std::string_view::npos || end + 1 == body.size())
                return body.size() - m_at > kMaxSizeLine ? State::Unclear : State::More;
            if (body[end + 1] != '\n')
                return State::Unclear; // a bare CR
            const std::string_view line = body.substr(m_at, end - m_at);
            const size_t digits = std::find_if_not(line.begin(), line.end(), isHexDigit) - line.begin();
            if (line.size() > kMaxSizeLine || digits == 0 || digits > kMaxSizeDigits ||
                (digits < line.size() && line[digits] != ';'))
                return State::Unclear;
            size_t size = 0;
            for (size_t i = 0; i < digits; ++i) {
                const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(line[i])));
                size = size * 16 + static_cast<size_t>(isDigit(c) ? c - '0' : c - 'a' + 10);
            }
            m_at = end + 2;
            m_left = size;
            m_data += size;
            m_phase = size == 0 ? Phase::LastEnd : Phase::Data;
            break;
        }
        case Phase::Data: {
            const size_t taken = std::min(m_left, body.size() - m_at);
            m_at += taken;
            m_left -= taken;
            if (m_left > 0)
                return State::More;
            m_phase = Phase::DataEnd;
            break;
        }
        case Phase::DataEnd:
        case Phase::LastEnd: {
            if (body.size() - m_at < 2)
                return State::More;
            if (body.substr(m_at, 2) != "\r\n")
                return State::Unclear;
            m_at += 2;
            if (m_phase == Phase::LastEnd)
                return State::Whole;
            m_phase = Phase::Size;
            break;
        }
        }
    }
}

} // namespace requestframing
