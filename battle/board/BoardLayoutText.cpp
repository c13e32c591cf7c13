/*
 * Converts a board to and from text without reordering, since array and text share one index per
 * cell. Reading gives up at the first bad character, while writing replaces a bad type and carries
 * on.
 */
#include "battle/board/BoardLayoutText.h"

#include "engine/support/CCLog.h"

namespace board {

std::optional<BoardTypes> readLayoutText(std::string_view text) {
    if (text.size() != static_cast<size_t>(kCells)) {
        CCLOGERROR("board layout of %zu characters refused (%d expected)", text.size(), kCells);
        return std::nullopt;
    }
    BoardTypes types{};
    for (int i = 0; i < kCells; ++i) {
        const int type = text[i] - '0';
        // A character below '0' gives a negative number, so this one test covers both ends of the
        // range.
        if (!isGemType(type)) {
            CCLOGERROR("board layout refused: character %d is no gem type", i);
            return std::nullopt;
        }
        types[i] = type;
    }
    return types;
}

std::string writeLayoutText(const BoardTypes& types) {
    std::string text(kCells, '0');
    for (int i = 0; i < kCells; ++i) {
        if (isGemType(types[i]))
            text[i] = static_cast<char>('0' + types[i]);
        else
            CCLOGERROR("board layout: gem type %d at %d is no gem type; written as 0", types[i], i);
    }
    return text;
}

} // namespace board
