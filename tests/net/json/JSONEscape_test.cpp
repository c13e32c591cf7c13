#include "net/json/JSONEscape.h"
#include "net/json/JSONNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::string escaped(std::string_view text) {
    std::string out;
    appendEscapedJSONText(out, text);
    return out;
}

std::string unescaped(std::string_view literalInside) {
    auto parsed = JSONNode::parse("\"" + std::string(literalInside) + "\"");
    EXPECT_TRUE(parsed.has_value()) << literalInside;
    return parsed ? parsed->asString() : std::string();
}

TEST(JSONEscapeTest, WriterEscapes) {
    struct Case {
        const char* what;
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"e acute", "\xC3\xA9", "\\u00E9"},
        {"zhong", "\xE4\xB8\xAD", "\\u4E2D"},
        {"grinning face", "\xF0\x9F\x98\x80", "\\u01F600"},
        {"slash", "/", "\\/"},
        {"tab", "\t", "\\t"},
        {"short escapes", "\"\\\b\n\f\r", "\\\"\\\\\\b\\n\\f\\r"},
        {"0x01 stays raw", std::string("\x01", 1), std::string("\x01", 1)},
        {"zero byte stays raw", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"DEL stays raw", "\x7F", "\x7F"},
        {"U+00FF", "\xC3\xBF", "\\u00FF"},
        {"U+0900", "\xE0\xA4\x80", "\\u0900"},
        {"U+FFFF", "\xEF\xBF\xBF", "\\uFFFF"},
        {"U+10000", "\xF0\x90\x80\x80", "\\u010000"},
        {"U+8FFFF", "\xF2\x8F\xBF\xBF", "\\u08FFFF"},
        // Characters whose escapes the reader would misread go out as UTF-8.
        {"U+0100 as bytes", "\xC4\x80", "\xC4\x80"},
        {"U+08FF as bytes", "\xE0\xA3\xBF", "\xE0\xA3\xBF"},
        {"U+90000 as bytes", "\xF2\x90\x80\x80", "\xF2\x90\x80\x80"},
        {"U+10FFFF as bytes", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        // A byte of no well-formed character is written as U+FFFD, one for
        // each such byte, and what follows it is looked at on its own.
        {"bad continuation",
         "\xC3"
         "A",
         "\\uFFFDA"},
        {"lead cut by the end", "\xE4\xB8", "\\uFFFD\\uFFFD"},
        {"lead then a new character", "\xE4\xC3\xA9", "\\uFFFD\\u00E9"},
        {"stray continuation", "\x80", "\\uFFFD"},
        {"overlong zero", "\xC0\x80", "\\uFFFD\\uFFFD"},
        {"overlong U+00E9", "\xE0\x83\xA9", "\\uFFFD\\uFFFD\\uFFFD"},
        {"five-byte form", "\xF8\x88\x80\x80\x80", "\\uFFFD\\uFFFD\\uFFFD\\uFFFD\\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\\uFFFD\\uFFFD\\uFFFD\\uFFFD"},
        {"0xFE and 0xFF", "\xFE\xFF", "\\uFFFD\\uFFFD"},
        // A surrogate half in bytes is no character: escaped, a pair of them
        // would read back as one.
        {"surrogate halves as bytes", "\xED\xA0\xBD\xED\xB8\x80",
         "\\uFFFD\\uFFFD\\uFFFD\\uFFFD\\uFFFD\\uFFFD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escaped(c.text), c.expected) << c.what;
}

TEST(JSONEscapeTest, ReaderEscapes) {
    struct Case {
        const char* what;
        const char* literal;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"four digits", "\\u4E2D", "\xE4\xB8\xAD"},
        {"lower-case digits", "\\u00e9", "\xC3\xA9"},
        {"six digits", "\\u01F600", "\xF0\x9F\x98\x80"},
        {"ascii", "\\u0041", "A"},
        // First two digits 01..08: two more digits belong to the escape.
        {"01 takes six digits", "\\u010041", "\xF0\x90\x81\x81"},
        // 09 or more: four digits, then plain characters.
        {"09 takes four digits", "\\u0900ab",
         "\xE0\xA4\x80"
         "ab"},
        {"standard escapes", "\\\"\\\\\\/\\b\\f\\n\\r\\t", "\"\\/\b\f\n\r\t"},
        {"raw bytes kept", "\x01\x7F\xC4\x80", "\x01\x7F\xC4\x80"},
        {"surrogate pair", "\\ud83d\\ude00", "\xF0\x9F\x98\x80"},
        {"last pair", "\\uDBFF\\uDFFF", "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unescaped(c.literal), c.expected) << c.what;
}

// The game's writer and reader together must give back every character the
// game can hold: this is what the server echoes in nicknames and notes.
// Surrogate halves are no characters.
TEST(JSONEscapeTest, EveryCharacterComesBackUnchanged) {
    std::string all;
    for (int cp = 0; cp <= 0x10FFFF; ++cp)
        if (cp < 0xD800 || cp > 0xDFFF)
            all += myUTF8(cp);
    const std::string written = JSONNode(all).write();
    auto back = JSONNode::parse(written);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(back->asString() == all) << "the text read back differs";
}

// Whatever the game writes reads back, as a name or a value: bytes that are
// no UTF-8 (which the reader refuses) come back as U+FFFD, one for each.
TEST(JSONEscapeTest, WhatTheWriterWritesAlwaysReadsBack) {
    const std::string replaced = "\xEF\xBF\xBD";
    const struct {
        std::string bytes;
        std::string reads;
    } pieces[] = {
        {"\xC3", replaced},
        {"A", "A"},
        {"\xE4\xB8\x80", "\xE4\xB8\x80"},
        {"\x80", replaced},
        {"\xC0\x80", replaced + replaced},
        {"\xF8\x88\x80\x80\x80", replaced + replaced + replaced + replaced + replaced},
        {"\xFE\xFF", replaced + replaced},
        {"\xED\xA0\x80", replaced + replaced + replaced},
        {"\xF0\x9F\x98", replaced + replaced + replaced},
    };
    std::string junk, expected;
    for (const auto& piece : pieces) {
        junk += piece.bytes;
        expected += piece.reads;
    }
    JSONNode record = JSONNode::object();
    record.push_back(junk, JSONNode(junk));
    const std::string written = record.write();
    auto back = JSONNode::parse(written);
    ASSERT_TRUE(back.has_value()) << written;
    EXPECT_EQ(back->nameAt(0), expected);
    EXPECT_EQ(back->at(0).asString(), expected);
}

// A text in a heap block of its exact size (no terminating zero), so that
// AddressSanitizer sees any read past its end.
struct ExactBlock {
    explicit ExactBlock(std::string_view text)
        : bytes(std::make_unique<char[]>(text.size())), size(text.size()) {
        std::copy(text.begin(), text.end(), bytes.get());
    }
    const char* begin() const { return bytes.get(); }
    const char* end() const { return bytes.get() + size; }
    std::unique_ptr<char[]> bytes;
    size_t size;
};

// An escape or a character cut short by the end of the text never reads past it.
TEST(JSONEscapeTest, CutEscapesStopAtTheEnd) {
    for (const char* text : {"u", "u4", "u4E2", "u01F6", "u01F60"}) {
        const ExactBlock block(text);
        const char* cursor = block.begin();
        EXPECT_EQ(toUTF8My(cursor, block.end()), "") << text;
        EXPECT_EQ(cursor, block.end()) << text;
    }
    for (const char* text : {"\"\\u", "\"\\u4E", "\"\\u01F6", "\"\\u01F60", "\"\\", "\"\\ud83d\\ude0"}) {
        const ExactBlock block(text);
        EXPECT_FALSE(JSONNode::parse(std::string_view(block.begin(), block.size)).has_value()) << text;
    }
    for (const char* text : {"\xE4", "\xF0\x9F\x98"}) {
        const ExactBlock block(text);
        const char* cursor = block.begin();
        EXPECT_EQ(toUnicode(cursor, block.end()), "\\uFFFD") << "lead byte alone";
        EXPECT_EQ(cursor, block.begin() + 1);
    }
}

TEST(JSONEscapeTest, HexHelpers) {
    EXPECT_EQ(toHEX(0x00), "00");
    EXPECT_EQ(toHEX(0xAF), "AF");
    EXPECT_EQ(Hex("aF"), 0xAF);
    EXPECT_EQ(Hex("4e"), 0x4E);
    EXPECT_EQ(myUTF8(0x41), "A");
    EXPECT_EQ(myUTF8(0x7FF), "\xDF\xBF");
    EXPECT_EQ(myUTF8(0x1F600), "\xF0\x9F\x98\x80");
}

} // namespace
