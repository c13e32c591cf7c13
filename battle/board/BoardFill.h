#pragma once
// The random parts of the board: which gem types may be drawn, a new board
// without lines, and the refill bag. Every draw comes from the stream given
// (the game's logic stream in the battle), so a seed replays the same boards.
#include <cstdint>

#include "battle/board/BoardLayoutText.h"
#include "common/GameRandom.h"

namespace board {

// A set of gem types as bits (bit t = type t may be drawn).
using TypeMask = uint8_t;
inline constexpr TypeMask kAllTypes = 0x3F;
inline bool hasType(TypeMask mask, int type) {
    return isGemType(type) && (mask >> type & 1);
}

// A type drawn uniformly among those of allowed (type 5, the heart, when
// allowed is empty: a team always has its heart).
int drawType(TypeMask allowed, GameRandomStream& random);

// A new board in which no gem equals its left or lower neighbour, so it starts
// without a line. Each cell takes a type of allowed differing from both
// neighbours; when allowed has no such type (a tutorial team of one element
// leaves that element and the heart), one differing from the left neighbour,
// then any allowed type. One draw per cell; it never loops.
BoardTypes fillWithoutLines(TypeMask allowed, GameRandomStream& random);

// The refill's bag of six types: each type comes once per six draws from the
// bag, in a shuffled order. It is refilled when empty and kept across turns and
// waves.
class RefillBag {
public:
    int draw(GameRandomStream& random);
    int remaining() const { return m_count; }
    void clear() { m_count = 0; }

private:
    int m_types[kTypeCount] = {};
    int m_count = 0;
};

} // namespace board
