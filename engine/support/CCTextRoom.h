#pragma once
// How much text a box can show, known before any of it is laid out. A text
// from outside (a downloaded tip, a gift's title, a page) may be of any
// length, and laying out, measuring and drawing cost in its length; a label
// only ever shows what its box holds, so everything past that is cut first.
//
// The room is an upper bound with a margin, so a text that fits its box is
// never cut: no printing character of the game's fonts is narrower than a
// quarter of its size and no line is lower than the size itself. A box side
// of 0 (a label without a box, a measure with no limit that way) counts as
// kTextRoomOpenSide pixels: the bound of a label without a box, which the
// game gives names, numbers, titles and a few short lines. No room holds
// more than kTextRoomMostCharacters, pages of prose, more than any of the
// game's screens shows in one label. A view that scrolls a longer text shows
// it as several labels, with a room of its own lines (ccTextRoomOfLines).
#include <cstddef>
#include <string>
#include <string_view>

constexpr int kTextRoomOpenSide = 1024;
constexpr size_t kTextRoomMostCharacters = 4096;

// The text that ends a cut text: "…".
constexpr std::string_view kTextCutMark = "\xE2\x80\xA6";

struct CCTextRoom {
    size_t lines = 1;
    size_t charactersPerLine = 1;
    size_t characters = 1; // at most lines x charactersPerLine
    // A box with a width wraps a long line into the next; without one a
    // line's characters past the open side never show.
    bool wraps = true;
};

// The room of a box of width x height pixels for text of fontSize pixels (a
// size below 1 counts as 1).
CCTextRoom ccTextRoom(int width, int height, int fontSize);
// The room of `lines` lines (at least one) of a box width pixels wide, as
// many characters as they hold, whatever kTextRoomMostCharacters says: the
// bound of a view that shows its text as several labels.
CCTextRoom ccTextRoomOfLines(int width, size_t lines, int fontSize);

// The most bytes a text that fits the room can take (four a character, one
// more a line for its "\n"), and the most the cut reads.
size_t ccTextRoomBytes(const CCTextRoom& room);

// What of the text the room shows. Lines are counted as a label draws them:
// each "\n" starts one, and a line of more than charactersPerLine characters
// carries on in the next where the room wraps. Where the room does not wrap
// such a line is cut alone, to its head with kTextCutMark after it, and the
// lines after it go on (where its "\n" lies within the bytes the cut reads;
// else the text ends there). A text that fits comes back as it is; a longer
// one as its longest head that fits with kTextCutMark after it (a "\n" the
// head would end with is dropped, and a head ending in a line's mark gets no
// second one). Characters are counted by their first byte, so the cut never
// splits one, whether or not the text is well-formed UTF-8. Work and reading
// are bounded by the room: neither form reads more than ccTextRoomBytes(room)
// bytes of its text, the zero-terminated form one more to know that it goes
// on (null reads as empty).
struct CCTextCut {
    std::string text;
    bool cut = false;
};
CCTextCut ccCutTextToRoom(std::string_view text, const CCTextRoom& room);
CCTextCut ccCutTextToRoom(const char* text, const CCTextRoom& room);
