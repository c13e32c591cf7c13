// What of a text a box shows: counted in lines and characters before any of
// it is laid out, cut between two characters, marked only where cut.
#include "engine/support/CCTextRoom.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/support/Utf8Text.h"

namespace {

std::string repeated(const std::string& piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

CCTextRoom room(size_t lines, size_t perLine, bool wraps = true) {
    CCTextRoom r;
    r.lines = lines;
    r.charactersPerLine = perLine;
    r.characters = lines * perLine;
    r.wraps = wraps;
    return r;
}

TEST(TextRoomTest, TextPastTheRoomIsCutBetweenCharactersWithTheMark) {
    struct Case {
        const char* name;
        CCTextRoom room;
        std::string text;
        std::string shown;
    } cases[] = {
        {"empty", room(2, 4), "", ""},
        {"exactly fitting", room(2, 4), "abcdefgh", "abcdefgh"},
        {"exactly fitting lines", room(2, 4), "abcd\nefgh", "abcd\nefgh"},
        {"one character past", room(2, 4), "abcdefghi", "abcdefg…"},
        // The mark fits after a line that is not full.
        {"a line too many", room(2, 4), "ab\ncd\nef", "ab\ncd…"},
        // Never a head ending in a line break: the mark closes the last line.
        {"break before the cut", room(2, 4), "abcd\n\nxy", "abcd…"},
        {"blank lines only", room(2, 4), "\n\n\n", "…"},
        // Three-byte characters: the cut keeps each whole.
        {"chinese", room(1, 3), "金币不足", "金币…"},
        {"four-byte characters", room(1, 2), "😀😀😀", "😀…"},
        {"a mixed head", room(1, 4), "a金b币c", "a金b…"},
        // A line wider than the room goes on in the next.
        {"a long line wraps", room(3, 2), "abcdefg", "abcde…"},
        {"room for one", room(1, 1), "ab", "…"},
        // Without a box's width a line past the room is cut alone: the
        // lines after it still show.
        {"an unwrapped line too long", room(3, 2, false), "ab\nabc\nd", "ab\na…\nd"},
        {"a long first line", room(3, 4, false), "abcdefg\nhij", "abc…\nhij"},
        {"two long lines", room(3, 4, false), "abcdefg\nhijklmn", "abc…\nhij…"},
        {"a cut line, then a line too many", room(2, 4, false), "abcdefg\nhi\njk", "abc…\nhi…"},
        {"a cut line that ends the room", room(1, 4, false), "abcdefg\nhij", "abc…"},
        {"unwrapped lines that fit", room(3, 2, false), "ab\nab\nd", "ab\nab\nd"},
        // A line break further than the bytes the room reads is never
        // looked for: the text ends with the long line.
        {"a line break within reach", room(2, 4, false), std::string(20, 'a') + "\nb", "aaa…\nb"},
        {"a line break out of reach", room(2, 4, false), std::string(40, 'a') + "\nb", "aaa…"},
        // Bytes that are no UTF-8 are counted, never joined into a longer
        // character than four bytes: sixteen stray ones count four.
        {"stray continuation bytes", room(1, 3), std::string(16, '\x80'), std::string(8, '\x80') + "…"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CCTextCut cut = ccCutTextToRoom(std::string_view(c.text), c.room);
        EXPECT_EQ(cut.text, c.shown);
        EXPECT_EQ(cut.cut, c.shown != c.text);
        // What was cut fits: cutting it again changes nothing.
        EXPECT_EQ(ccCutTextToRoom(std::string_view(cut.text), c.room).text, cut.text);
        // The zero-terminated form reads the same.
        EXPECT_EQ(ccCutTextToRoom(c.text.c_str(), c.room).text, c.shown);
    }
    EXPECT_EQ(ccCutTextToRoom(static_cast<const char*>(nullptr), room(2, 4)).text, "");
}

TEST(TextRoomTest, ABoxHoldsNoLessThanItsLargestFontFitsAndNoMoreThanTheBound) {
    struct Case {
        const char* name;
        int width, height, fontSize;
    } cases[] = {
        {"an alert's message", 460, 170, 24},  {"a gift's title", 280, 34, 24},
        {"one line, small font", 300, 10, 12}, {"no box", 0, 0, 24},
        {"a width only", 400, 0, 20},          {"a font size of 0", 100, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CCTextRoom r = ccTextRoom(c.width, c.height, c.fontSize);
        const int size = c.fontSize > 0 ? c.fontSize : 1;
        const int width = c.width > 0 ? c.width : kTextRoomOpenSide;
        const int height = c.height > 0 ? c.height : kTextRoomOpenSide;
        // Never less than a line of the narrowest glyphs (a quarter of the
        // size) and never fewer lines than one a size high.
        EXPECT_GE(r.charactersPerLine, std::min<size_t>(width * 4 / size, kTextRoomMostCharacters));
        EXPECT_GE(r.lines, std::min<size_t>(height / size, kTextRoomMostCharacters));
        EXPECT_GE(r.lines, 1u);
        EXPECT_GE(r.charactersPerLine, 1u);
        EXPECT_LE(r.characters, r.lines * r.charactersPerLine);
        EXPECT_LE(r.characters, kTextRoomMostCharacters);
        EXPECT_EQ(r.wraps, c.width > 0);
    }
}

// A text of any length costs what the room keeps: a 4 MB text is read no
// further than the bytes the room can hold, and what is kept is well-formed
// when the text was.
TEST(TextRoomTest, AHugeTextIsReadOnlyAsFarAsTheRoomHolds) {
    const CCTextRoom r = ccTextRoom(280, 34, 24);
    std::string huge = repeated("幻兽", 700000); // 4.2 MB
    // A byte past the room's bound that the cut must never read: the
    // zero-terminated form stops where the room does.
    const size_t bound = ccTextRoomBytes(r);
    huge[bound + 1] = '\0';
    const CCTextCut cut = ccCutTextToRoom(huge.c_str(), r);
    ASSERT_TRUE(cut.cut);
    EXPECT_TRUE(isWellFormedUtf8(cut.text));
    EXPECT_EQ(utf8CharacterCount(cut.text), r.characters);
    EXPECT_EQ(cut.text.substr(cut.text.size() - kTextCutMark.size()), kTextCutMark);
}

} // namespace
