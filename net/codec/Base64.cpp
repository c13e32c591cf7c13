/*
 * Converts between raw bytes and Base64 text through an alphabet and its inverse table, which is
 * derived from it at compile time. Both directions size the output first and then write through a
 * raw pointer, so size formulas and loops must change together. No state is kept between calls.
 */
#include "net/codec/Base64.h"

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of each character, -1 for those that stop the decoder.
constexpr std::array<signed char, 256> makeDecodeTable() {
    std::array<signed char, 256> table{};
    // Zero is the value of 'A', so entries left at zero would decode stray characters as that
    // letter.
    for (auto& entry : table)
        entry = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return table;
}
constexpr auto kDecode = makeDecodeTable();

} // namespace

std::string base64Encode(const char* bytes, size_t length) {
    std::string out;
    base64EncodeInto(out, bytes, length);
    return out;
}

void base64EncodeInto(std::string& out, const char* bytes, size_t length) {
    // Four bytes give (4 + 2) / 3 * 4 = 8 characters. This overwrites out before the input is
    // read, so bytes must not point into it.
    out.assign((length + 2) / 3 * 4, '=');
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    char* write = out.data();
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const unsigned int group = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        *write++ = kAlphabet[(group >> 18) & 63];
        *write++ = kAlphabet[(group >> 12) & 63];
        *write++ = kAlphabet[(group >> 6) & 63];
        *write++ = kAlphabet[group & 63];
    }
    const size_t rest = length - i;
    if (rest > 0) {
        // A last group of 1 or 2 bytes, zero-filled; the "=" are already there.
        const unsigned int group = (in[i] << 16) | (rest == 2 ? in[i + 1] << 8 : 0);
        *write++ = kAlphabet[(group >> 18) & 63];
        *write++ = kAlphabet[(group >> 12) & 63];
        if (rest == 2)
            *write = kAlphabet[(group >> 6) & 63];
    }
}

std::string base64Decode(std::string_view text) {
    // Find the stop first so that the output is sized once.
    size_t count = 0;
    while (count < text.size() && kDecode[static_cast<unsigned char>(text[count])] >= 0)
        ++count;
    const size_t whole = count / 4;
    const size_t tail = count % 4;
    // Seven accepted characters make whole 1 and tail 3, hence 3 + 2 = 5 bytes.
    std::string out(whole * 3 + (tail > 1 ? tail - 1 : 0), '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    char* write = out.data();
    for (size_t g = 0; g < whole; ++g, in += 4) {
        // The scan above let through only values 0 to 63, so no -1 can smear its sign bits over
        // the group.
        const unsigned int group =
            (kDecode[in[0]] << 18) | (kDecode[in[1]] << 12) | (kDecode[in[2]] << 6) | kDecode[in[3]];
        *write++ = static_cast<char>(group >> 16);
        *write++ = static_cast<char>((group >> 8) & 0xFF);
        *write++ = static_cast<char>(group & 0xFF);
    }
    // Two characters carry 12 bits, of which the low 4 are dropped; three carry 18 and lose 2.
    if (tail >= 2) {
        unsigned int group = (kDecode[in[0]] << 18) | (kDecode[in[1]] << 12);
        if (tail == 3)
            group |= kDecode[in[2]] << 6;
        *write++ = static_cast<char>(group >> 16);
        if (tail == 3)
            *write = static_cast<char>((group >> 8) & 0xFF);
    }
    return out;
}
