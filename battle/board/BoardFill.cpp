/*
 * Turns sets of allowed types into random draws, for a whole new board or one gem at a time from a
 * six-entry bag. fillWithoutLines narrows the set for each cell and passes it to drawType, which
 * lists it in rising order and picks by index. The bag keeps its own list and takes no set.
 * Changing an order or the number of draws changes the board a seed gives.
 */
#include "battle/board/BoardFill.h"

namespace board {

namespace {

// The types of mask in rising order; their count.
int typesOf(TypeMask mask, int* types) {
    int count = 0;
    for (int t = 0; t < kTypeCount; ++t)
        if (hasType(mask, t))
            types[count++] = t;
    return count;
}

// A type of -1, used for a missing neighbour, leaves mask unchanged instead of reaching the shift.
TypeMask without(TypeMask mask, int type) {
    return isGemType(type) ? static_cast<TypeMask>(mask & ~(1u << type)) : mask;
}

} // namespace

int drawType(TypeMask allowed, GameRandomStream& random) {
    int types[kTypeCount];
    const int count = typesOf(allowed, types);
    if (count == 0)
        return kHeart;
    return types[random.below(static_cast<uint32_t>(count))];
}

BoardTypes fillWithoutLines(TypeMask allowed, GameRandomStream& random) {
    if ((allowed & kAllTypes) == 0)
        allowed = static_cast<TypeMask>(1u << kHeart);
    BoardTypes types{};
    for (int x = 0; x < kColumns; ++x)
        for (int y = 0; y < kRows; ++y) {
            const int left = x > 0 ? types[indexOf(x - 1, y)] : -1;
            const int below = y > 0 ? types[indexOf(x, y - 1)] : -1;
            TypeMask choice = without(without(allowed, left), below);
            // With only 0 and 5 allowed, left 0 and below 5 empty the choice; dropping the lower
            // rule leaves 5.
            if (choice == 0)
                choice = without(allowed, left);
            if (choice == 0)
                choice = allowed;
            types[indexOf(x, y)] = drawType(choice, random);
        }
    return types;
}

int RefillBag::draw(GameRandomStream& random) {
    if (m_count == 0) {
        for (int t = 0; t < kTypeCount; ++t)
            m_types[t] = t;
        m_count = kTypeCount;
    }
    const int at = static_cast<int>(random.below(static_cast<uint32_t>(m_count)));
    const int type = m_types[at];
    // The entry goes; the rest keep their order, as a list's removal would.
    for (int i = at; i + 1 < m_count; ++i)
        m_types[i] = m_types[i + 1];
    --m_count;
    return type;
}

} // namespace board
