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

CCTextRoom ccTextRoomOfLines(int width, size_t lines, int fontSize) {
    CCTextRoom room;
    room.charactersPerLine = fitting(width, std::max(fontSize, 1) / 4.0);
    room.lines = std::max<size_t>(lines, 1);
    room.characters = room.lines * room.charactersPerLine;
    room.wraps = width > 0;
    return room;
}

size_t ccTextRoomBytes(const CCTextRoom& room) {
    return room.characters * 4 + room.lines;
}

CCTextCut ccCutTextToRoom(std::string_view text, const CCTextRoom& room) {
    // Nothing past the room's bytes is read: a line that does not wrap is
    // passed over up to its end only within them.
    const size_t readable = std::min(text.size(), ccTextRoomBytes(room));
    // The line and column the next character lands on, and the longest head
    // so far that the mark still fits after (never one ending in a "\n"),
    // with the characters before it.
    size_t line = 0, column = 0, characters = 0, markedEnd = 0, charactersBeforeMark = 0;
    // The text up to `copied`, its lines cut alone (a line too long for a
    // room that does not wrap) ending in their marks.
    std::string shown;
    size_t copied = 0;
    bool endsInMark = false; // nothing kept since the last line's mark
    // Continuation bytes since the last character's first byte: a stray one
    // (at the start, or past the three a character can have) counts as a
    // character, so no character is longer than four bytes.
    size_t trailing = 3;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        if (i == readable)
            break;
        const bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80 && trailing < 3;
        if (continuation) {
            ++trailing;
            continue;
        }
        trailing = 0;
        const bool markFits = characters < room.characters &&
                              (column < room.charactersPerLine || (room.wraps && line + 1 < room.lines));
        if (markFits && i > copied && text[i - 1] != '\n') {
            markedEnd = i;
            charactersBeforeMark = characters;
            endsInMark = false;
        }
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
            if (room.wraps) {
                if (line + 1 == room.lines)
                    break;
                ++line;
                column = 0;
            } else {
                // Cut alone: the line's head with the mark, then on from its
                // "\n" (where there is none within reach, the text ends here).
                const void* found = std::memchr(text.data() + i, '\n', readable - i);
                if (!found)
                    break;
                shown.append(text.substr(copied, markedEnd - copied)).append(kTextCutMark);
                characters = charactersBeforeMark + 1;
                copied = markedEnd = static_cast<const char*>(found) - text.data();
                endsInMark = true;
                i = copied - 1; // the "\n" comes next
                continue;
            }
        }
        ++column;
        ++characters;
    }
    if (i == text.size() && copied == 0)
        return {std::string(text), false};
    CCTextCut result;
    result.cut = true;
    if (i == text.size()) {
        // Every line was read; some were cut alone.
        result.text = std::move(shown.append(text.substr(copied)));
        return result;
    }
    result.text.reserve(shown.size() + markedEnd - copied + kTextCutMark.size());
    result.text.append(shown).append(text.substr(copied, markedEnd - copied));
    if (!endsInMark)
        result.text.append(kTextCutMark);
    return result;
}

CCTextCut ccCutTextToRoom(const char* text, const CCTextRoom& room) {
    if (!text)
        return {};
    return ccCutTextToRoom(std::string_view(text, strnlen(text, ccTextRoomBytes(room) + 1)), room);
}
