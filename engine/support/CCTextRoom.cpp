#include "engine/support/CCTextRoom.h"

#include <algorithm>
#include <cstring>

namespace {

// Characters of `least` pixels each in a side, at least one.
size_t fitting(int side, double least) {
    const double available = side > 0 ? side : kTextRoomOpenSide;
    return static_cast<size_t>(available / least) + 1;
}

} // namespace

CCTextRoom ccTextRoom(int width, int height, int fontSize) {
    const double size = std::max(fontSize, 1);
    CCTextRoom room;
    room.charactersPerLine = std::min(fitting(width, size / 4), kTextRoomMostCharacters);
    room.lines = std::min(fitting(height, size), kTextRoomMostCharacters);
    room.characters = std::min(room.lines * room.charactersPerLine, kTextRoomMostCharacters);
    room.wraps = width > 0;
    return room;
}

size_t ccTextRoomBytes(const CCTextRoom& room) {
    return room.characters * 4 + room.lines;
}

CCTextCut ccCutTextToRoom(std::string_view text, const CCTextRoom& room) {
    // The line and column the next character lands on, and the longest head
    // so far that the mark still fits after (never one ending in a "\n").
    size_t line = 0, column = 0, characters = 0, markedEnd = 0;
    // Continuation bytes since the last character's first byte: a stray one
    // (at the start, or past the three a character can have) counts as a
    // character, so no character is longer than four bytes.
    size_t trailing = 3;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        const bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80 && trailing < 3;
        if (continuation) {
            ++trailing;
            continue;
        }
        trailing = 0;
        const bool markFits = characters < room.characters &&
                              (column < room.charactersPerLine || (room.wraps && line + 1 < room.lines));
        if (markFits && (i == 0 || text[i - 1] != '\n'))
            markedEnd = i;
        if (text[i] == '\n') {
            if (line + 1 == room.lines)
                break;
            ++line;
            column = 0;
            continue; // a line break takes no column
        }
        if (characters == room.characters)
            break;
        if (column == room.charactersPerLine) {
            if (!room.wraps || line + 1 == room.lines)
                break;
            ++line;
            column = 0;
        }
        ++column;
        ++characters;
    }
    if (i == text.size())
        return {std::string(text), false};
    CCTextCut result;
    result.text.reserve(markedEnd + kTextCutMark.size());
    result.text.append(text.substr(0, markedEnd)).append(kTextCutMark);
    result.cut = true;
    return result;
}

CCTextCut ccCutTextToRoom(const char* text, const CCTextRoom& room) {
    if (!text)
        return {};
    return ccCutTextToRoom(std::string_view(text, strnlen(text, ccTextRoomBytes(room) + 1)), room);
}
