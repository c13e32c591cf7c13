/*
 * Turns requests and answers into flat byte strings and back. The put helpers append fields, and
 * Reader takes them off in the same order, so a change to one side of a format needs the same
 * change on the other. Reader remembers its first failure, which lets the decoders read many
 * fields and check once at the end. A decoder fills a local object and moves it to the caller's
 * only when the whole body has been accepted.
 */
#include "engine/platform/CCHtmlPaintWire.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/platform/html/CCHtmlPage.h"

namespace {

constexpr char kRequestTag[] = "QHQ1";
constexpr char kAnswerTag[] = "QHA1";

// Shifting gives the same byte order on any machine: 258 goes out as 02 01 00 00.
void putWord(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// Copies the bits rather than converting the value: 1.0 is 0x3f800000 and goes out as 00 00 80 3f.
void putFloat(std::string& out, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    putWord(out, bits);
}

void putText(std::string& out, const std::string& text) {
    putWord(out, static_cast<uint32_t>(text.size()));
    out += text;
}

// Reads a body front to back; once anything is missing or past a bound, every
// later read fails too.
class Reader {
public:
    // Keeps a reference, so the body must outlive the reader. m_at never passes the body's size,
    // so the bytes-left subtractions cannot wrap.
    explicit Reader(const std::string& body) : m_body(body) {}
    bool ok() const { return m_ok; }
    bool done() const { return m_ok && m_at == m_body.size(); }
    uint32_t word() {
        if (!m_ok || m_body.size() - m_at < 4)
            return fail(), 0;
        uint32_t value = 0;
        // Goes through unsigned char because a plain char of 0x80 or more may be negative, and its
        // sign bits would spill into the higher bytes.
        for (int i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(static_cast<unsigned char>(m_body[m_at + i])) << (8 * i);
        m_at += 4;
        return value;
    }
    float number() {
        const uint32_t bits = word();
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        // NaN and infinity fail the body, so they cannot slip past the range checks that callers
        // make.
        if (!std::isfinite(value))
            fail();
        return value;
    }
    std::string text(size_t bound) {
        const uint32_t size = word();
        // The length is checked against both the bound and the bytes left before anything is
        // copied.
        if (!m_ok || size > bound || m_body.size() - m_at < size)
            return fail(), std::string();
        std::string out = m_body.substr(m_at, size);
        m_at += size;
        return out;
    }
    bool tag(const char* expected) {
        if (!m_ok || m_body.size() - m_at < 4 || m_body.compare(m_at, 4, expected) != 0)
            return fail(), false;
        m_at += 4;
        return true;
    }
    // Returns a pointer into the body, not a copy; null means failure.
    const char* bytes(size_t size) {
        if (!m_ok || m_body.size() - m_at < size)
            return fail(), nullptr;
        const char* at = m_body.data() + m_at;
        m_at += size;
        return at;
    }
    void fail() { m_ok = false; }

private:
    const std::string& m_body;
    size_t m_at = 0;
    bool m_ok = true;
};

bool refuse(std::string* why, const char* reason) {
    if (why)
        *why = reason;
    return false;
}

} // namespace

std::string ccEncodeHtmlRequest(const CCHtmlPaintRequest& request) {
    std::string out = kRequestTag;
    putWord(out, static_cast<uint32_t>(request.width));
    putWord(out, static_cast<uint32_t>(request.viewHeight));
    putFloat(out, request.scale);
    putWord(out, static_cast<uint32_t>(request.defaultFontSize));
    putText(out, request.defaultStyles);
    putWord(out, static_cast<uint32_t>(request.pictureFolders.size()));
    for (const std::string& folder : request.pictureFolders)
        putText(out, folder);
    putText(out, request.page);
    return out;
}

bool ccDecodeHtmlRequest(const std::string& body, CCHtmlPaintRequest& out, std::string* why) {
    if (body.size() > kCCHtmlMaxRequestBytes)
        return refuse(why, "the request is too long");
    Reader in(body);
    // The result can be ignored, since a wrong tag makes the later reads fail and done() return
    // false.
    in.tag(kRequestTag);
    CCHtmlPaintRequest request;
    request.width = static_cast<int>(in.word());
    request.viewHeight = static_cast<int>(in.word());
    request.scale = in.number();
    request.defaultFontSize = static_cast<int>(in.word());
    request.defaultStyles = in.text(kCCHtmlMaxRequestBytes);
    const uint32_t folders = in.word();
    // Caps the count before the loop relies on it; failing the reader also keeps the loop from
    // starting.
    if (folders > 16)
        in.fail();
    for (uint32_t i = 0; in.ok() && i < folders; ++i)
        request.pictureFolders.push_back(in.text(4096));
    request.page = in.text(kCCHtmlMaxPageBytes);
    // Sizes a page may sensibly ask for; past them, the request is broken.
    if (!in.done() || request.width <= 0 || request.width > 16384 || request.viewHeight < 0 ||
        request.viewHeight > 16384 || !(request.scale > 0 && request.scale <= 8) ||
        request.defaultFontSize <= 0 || request.defaultFontSize > 200)
        return refuse(why, "the request is broken");
    out = std::move(request);
    return true;
}

// Rounds both sides up so that a part pixel counts as a whole one: a width of 333 at scale 1.5 is
// 499.5, so 500 columns.
size_t ccHtmlAnswerMaxPixels(const CCHtmlPaintRequest& request) {
    const double wide = std::ceil(request.width * static_cast<double>(request.scale));
    const double high = std::ceil(kCCHtmlMaxPageHeight * static_cast<double>(request.scale));
    return static_cast<size_t>(wide * high);
}

std::string ccEncodeHtmlAnswer(const CCHtmlPaintAnswer& answer) {
    std::string out = kAnswerTag;
    putWord(out, answer.drawn ? 1 : 0);
    if (!answer.drawn) {
        putText(out, answer.why);
        return out;
    }
    putWord(out, answer.width);
    putWord(out, answer.height);
    // The count is written ahead of the links, so it is worked out first by the same rule as the
    // loop below: of 1200 links with 3 too long, 1000 are written.
    size_t links = 0;
    for (const CCHtmlPaintLink& link : answer.links)
        links += link.href.size() <= kCCHtmlMaxLinkBytes ? 1 : 0;
    putWord(out, static_cast<uint32_t>(std::min(links, kCCHtmlMaxLinks)));
    links = 0;
    for (const CCHtmlPaintLink& link : answer.links) {
        // The decoder refuses a whole answer over one link too many or too long, so such links are
        // left out here.
        if (link.href.size() > kCCHtmlMaxLinkBytes || links == kCCHtmlMaxLinks)
            continue;
        ++links;
        putFloat(out, link.rect.origin.x);
        putFloat(out, link.rect.origin.y);
        putFloat(out, link.rect.size.width);
        putFloat(out, link.rect.size.height);
        putText(out, link.href);
    }
    // The pixels carry no length word; the decoder expects exactly width * height * 4 bytes up to
    // the end of the body.
    out.append(reinterpret_cast<const char*>(answer.pixels.data()), answer.pixels.size());
    return out;
}

bool ccDecodeHtmlAnswer(const std::string& body, size_t maxPixels, CCHtmlPaintAnswer& out, std::string* why) {
    Reader in(body);
    in.tag(kAnswerTag);
    CCHtmlPaintAnswer answer;
    const uint32_t kind = in.word();
    if (in.ok() && kind == 0) {
        answer.why = in.text(4096);
        if (!in.done())
            return refuse(why, "the drawing program's answer is broken");
        out = std::move(answer);
        return true;
    }
    answer.drawn = true;
    answer.width = in.word();
    answer.height = in.word();
    const uint32_t links = in.word();
    // The product is taken in 64 bits: in 32 bits, 65536 x 65536 would wrap to 0 and pass the
    // limit.
    if (kind != 1 || links > kCCHtmlMaxLinks || answer.width == 0 || answer.height == 0 ||
        static_cast<unsigned long long>(answer.width) * answer.height > maxPixels)
        in.fail();
    for (uint32_t i = 0; in.ok() && i < links; ++i) {
        CCHtmlPaintLink link;
        link.rect.origin.x = in.number();
        link.rect.origin.y = in.number();
        link.rect.size.width = in.number();
        link.rect.size.height = in.number();
        link.href = in.text(kCCHtmlMaxLinkBytes);
        answer.links.push_back(std::move(link));
    }
    // After a failure the size is 0, so unchecked dimensions are not used, and bytes still returns
    // null.
    const size_t size = in.ok() ? static_cast<size_t>(answer.width) * answer.height * 4 : 0;
    const char* pixels = in.bytes(size);
    if (!pixels || !in.done())
        return refuse(why, "the drawing program's answer is broken");
    answer.pixels.assign(pixels, pixels + size);
    out = std::move(answer);
    return true;
}

// The length leaves out its own 4 bytes: a 5-byte body makes a 9-byte message starting 05 00 00
// 00.
std::string ccFrameHtmlMessage(const std::string& body) {
    std::string out;
    putWord(out, static_cast<uint32_t>(body.size()));
    return out + body;
}
