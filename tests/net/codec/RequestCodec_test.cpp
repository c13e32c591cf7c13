#include "net/codec/RequestCodec.h"

#include "net/config/GameConfig.h"

#include <gtest/gtest.h>

#include "tests/support/HexText.h"

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

template <size_t N> std::string bytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}

std::string hex(const std::string& data) {
    return hextext::toHex(data);
}

const std::string kKey = "Tq8vLm3x";

TEST(RequestCodecTest, EdgeCases) {
    struct Case {
        const char* what;
        std::function<std::string()> run;
        std::string expected;
    };
    const std::string eightDesKey = bytes("\x01\x23\x45\x67\x89\xAB\xCD\xEF");
    const std::vector<Case> cases = {
        {"des of 5 bytes is 8 bytes", [&] { return intToString(desEncrypt("abcde", kKey).size()); }, "8"},
        {"des of 8 bytes is 8 bytes", [&] { return intToString(desEncrypt("abcdefgh", kKey).size()); }, "8"},
        {"des of 0 bytes is 0 bytes", [&] { return intToString(desEncrypt("", kKey).size()); }, "0"},
        {"des of 9 bytes is 16 bytes", [&] { return intToString(desEncrypt("abcdefghi", kKey).size()); },
         "16"},
        // The classic DES test vector: ECB, no block-filling of the library's own.
        {"des known answer", [&] { return hex(desEncrypt("Now is t", eightDesKey)); }, "3fa40e8a984d4815"},
        {"des pads with zeros", [&] { return hex(desDecrypt(desEncrypt("abc", kKey), kKey)); },
         "6162630000000000"},
        {"short key is zero-filled", [&] { return hex(desEncrypt("abc", "Tq")); },
         hex(desEncrypt("abc", bytes("Tq\0\0\0\0\0\0")))},
        {"long key is cut", [&] { return hex(desEncrypt("abc", kKey + "xyz")); },
         hex(desEncrypt("abc", kKey))},
        {"base64 of 1, 2, 3 bytes",
         [] { return base64Encode("a", 1) + base64Encode("ab", 2) + base64Encode("abc", 3); },
         "YQ==YWI=YWJj"},
        {"base64 of binary", [] { return base64Encode("\xFF\xFE\x00", 3); }, "//4A"},
        {"base64 stops at a blank", [] { return base64Decode("YW I="); }, "a"},
        {"base64 stops at the first =", [] { return base64Decode("YWJj=YWJj"); }, "abc"},
        {"base64 stops at other characters", [] { return base64Decode("YWJjZA\nZZ"); }, "abcd"},
        {"base64 last group of 3", [] { return base64Decode("YWI"); }, "ab"},
        {"base64 lone last character", [] { return base64Decode("YWJjZ"); }, "abc"},
        {"base64 of nothing", [] { return base64Decode(""); }, ""},
        {"urlUnescape", [] { return urlUnescape("%41%2b%00x%"); }, "A+x"},
        {"urlUnescape one digit at the end", [] { return urlUnescape("a%4"); }, "a\x04"},
        {"urlUnescape digits run out", [] { return urlUnescape("%4g%g1%%41"); },
         "\x04g"
         "g1A"},
        {"urlUnescape keeps plus", [] { return urlUnescape("a+b%20c"); }, "a+b c"},
        {"deflate of nothing", [] { return rawDeflate(""); }, ""},
        {"inflate of nothing", [] { return rawInflate(""); }, ""},
        {"inflate of garbage", [] { return rawInflate("\xFF\xFF\xFF garbage"); }, ""},
        {"inflate ignores what follows the stream",
         [] { return rawInflate(rawDeflate("hello") + bytes("\0\0\0junk")); }, "hello"},
        {"inflate of a cut stream keeps what it had",
         [] {
             const std::string whole = rawDeflate(std::string(5000, 'q'));
             return intToString(rawInflate(whole.substr(0, whole.size() - 2)).size() > 0);
         },
         "1"},
        {"intToString",
         [] { return intToString(-2147483647 - 1) + "," + intToString(0) + "," + intToString(42); },
         "-2147483648,0,42"},
        {"stringToInt",
         [] {
             return intToString(stringToInt(" \t-12abc")) + "," + intToString(stringToInt("+7")) + "," +
                    intToString(stringToInt("abc")) + "," + intToString(stringToInt("")) + "," +
                    intToString(stringToInt("99999999999")) + "," + intToString(stringToInt("-99999999999")) +
                    "," + intToString(stringToInt("- 5"));
         },
         "-12,7,0,0,2147483647,-2147483648,0"},
        {"decode of nothing", [] { return decodeResponseBody("", kKey); }, ""},
        {"encode of nothing", [] { return encodeRequestBody("", kKey); }, ""},
        {"decode of garbage", [] { return decodeResponseBody("not a body at all", kKey); }, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.run(), c.expected) << c.what;
}

// The reply decoder is the request encoder's exact reverse: the JSON comes back
// followed only by the DES zero padding.
TEST(RequestCodecTest, RoundTripKeepsTextPlusPadding) {
    std::mt19937 random(7);
    // Sizes go up and then down: the encoder reuses its buffers from call to call.
    std::vector<std::string> texts = {"{}", "a", "12345678",
                                      R"({"act":"user/login","serverTime":0,"params":null})",
                                      std::string(4096, 'x')};
    std::string binary;
    for (int i = 0; i < 3000; ++i)
        binary += static_cast<char>(random() & 0xFF);
    texts.push_back(binary);
    for (const auto& text : texts) {
        const std::string body = encodeRequestBody(text, kKey);
        EXPECT_EQ(body.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        const std::string back = decodeResponseBody(body, kKey);
        ASSERT_EQ(back.size(), (text.size() + 7) / 8 * 8) << text.size();
        EXPECT_TRUE(back.compare(0, text.size(), text) == 0) << text.size();
        EXPECT_EQ(back.find_first_not_of('\0', text.size()), std::string::npos);
        // (DES ignores the low bit of each key byte, so change more than that.)
        EXPECT_FALSE(decodeResponseBody(body, "Tq8vLm3z").compare(0, text.size(), text) == 0)
            << "another key";
    }
}

// Without a key argument the codec takes the configured one.
TEST(RequestCodecTest, UsesTheConfiguredKey) {
    GameConfig::shared().setOverride(GameConfig::kCodecKey, kKey);
    const std::string body = encodeRequestBody("{\"a\":1}");
    EXPECT_EQ(decodeResponseBody(body, kKey).substr(0, 7), "{\"a\":1}");
    EXPECT_EQ(decodeResponseBody(body).substr(0, 7), "{\"a\":1}");
    GameConfig::shared().clearOverride(GameConfig::kCodecKey);
    EXPECT_NE(decodeResponseBody(body).substr(0, 7), "{\"a\":1}");
}

TEST(RequestCodecTest, HostileInflateIsRefused) {
    // About 70 MB of zeros, compressed to some 70 KB.
    const std::string bomb = rawDeflate(std::string(kRawInflateLimit + 4 * 1024 * 1024, '\0'));
    EXPECT_EQ(rawInflate(bomb), "");
    // A limit of its own, exactly met and just passed.
    const std::string small = rawDeflate(std::string(5000, 'x'));
    EXPECT_EQ(rawInflate(small, 5000), std::string(5000, 'x'));
    EXPECT_EQ(rawInflate(small, 4999), "");
    // The same stream decodes again after a refusal: the kept stream was reset.
    EXPECT_EQ(rawInflate(small), std::string(5000, 'x'));
    const std::string body = encodeRequestBody(std::string(100000, ' '), kKey);
    EXPECT_EQ(decodeResponseBody(body, kKey, 1000), "");
    EXPECT_EQ(decodeResponseBody(body, kKey).size(), 100000u);
}

// What a server sets aside before it decodes a body is at least what the
// decoding leaves it holding: the inflated text's buffer, the decoded text's,
// however far the body inflates within the limit (a stream at deflate's
// highest ratio among them), and a body that inflates past the limit costs no
// more than one that meets it.
TEST(RequestCodecTest, WhatIsSetAsideForDecodingCoversWhatItHolds) {
    std::string noise(200000, '\0');
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    const size_t limit = 8u << 20;
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"an envelope", R"({"act":"user/login","params":null})"},
        {"text that does not compress", noise},
        {"text that compresses to nearly nothing", std::string(6u << 20, 'a')},
        {"past the limit", std::string(7u << 20, ' ')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string body = encodeRequestBody(c.text, kKey);
        const std::string outer = desDecrypt(base64Decode(body), kKey);
        const std::string inflated = rawInflate(outer, limit);
        EXPECT_GE(rawInflateMostHeld(outer.size(), limit), inflated.capacity() + inflated.capacity() / 2);
        const std::string text = decodeResponseBody(body, kKey, limit);
        EXPECT_GE(mostHeldDecoding(body.size(), limit), inflated.capacity() + text.capacity());
        EXPECT_LE(mostHeldDecoding(body.size(), limit), 3 * (limit + 1) + 4 * body.size() + 4096);
    }
    // Zeros at deflate's highest ratio: each byte of the stream gives close
    // to kMostInflateRatio.
    const std::string zeros = rawDeflate(std::string(4u << 20, '\0'));
    EXPECT_GE(rawInflateMostHeld(zeros.size(), limit), rawInflate(zeros, limit).capacity());
    EXPECT_GT(zeros.size() * kMostInflateRatio, size_t{4u << 20});
}

} // namespace
