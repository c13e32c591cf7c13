#include "net/codec/Des.h"

#include <gtest/gtest.h>

#include "tests/support/HexText.h"

#include <cstdlib>
#include <random>
#include <string>

namespace {

using hextext::fromHex;
using hextext::toHex;

// Published single-block answers: they pin the tables, the key schedule and
// both permutations.
TEST(DesTest, KnownAnswers) {
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        {"0123456789abcdef", "4e6f772069732074", "3fa40e8a984d4815"},
        {"133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405"},
        {"0000000000000000", "0000000000000000", "8ca64de9c1b123a7"},
        {"ffffffffffffffff", "ffffffffffffffff", "7359b2163e4edc58"},
        {"3000000000000000", "1000000000000001", "958e6e627a05557b"},
        {"0101010101010101", "8000000000000000", "95f8a5e5dd31d900"},
    };
    for (const Case& c : cases) {
        const std::string key = fromHex(c.key);
        EXPECT_EQ(toHex(desEncrypt(fromHex(c.plain), key)), c.cipher) << c.key;
        EXPECT_EQ(toHex(desDecrypt(fromHex(c.cipher), key)), c.plain) << c.key;
        std::string inPlace = fromHex(c.plain);
        desInPlace(inPlace, key, false);
        EXPECT_EQ(toHex(inPlace), c.cipher) << c.key;
    }
}

// Blocks are run several at a time: every block of a longer text must still
// encrypt as it does alone, whatever the count (whole groups and a rest), and
// a change of key between calls must take effect.
TEST(DesTest, LongTextsEncryptBlockByBlock) {
    std::mt19937 random(11);
    const std::string keys[] = {"Tq8vLm3x", "another!"};
    for (size_t blocks = 1; blocks <= 11; ++blocks)
        for (const std::string& key : keys) {
            std::string text(blocks * 8, '\0');
            for (char& c : text)
                c = static_cast<char>(random() & 0xFF);
            const std::string whole = desEncrypt(text, key);
            ASSERT_EQ(whole.size(), text.size());
            for (size_t b = 0; b < blocks; ++b)
                EXPECT_EQ(whole.substr(b * 8, 8), desEncrypt(text.substr(b * 8, 8), key))
                    << blocks << " blocks, block " << b << ", key " << key;
            EXPECT_EQ(desDecrypt(whole, key), text) << blocks << " blocks, key " << key;
        }
}

} // namespace
