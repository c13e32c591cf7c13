/*
 * Turns the text of a card attribute into a skill id and logs ids that are doubtful, using a table
 * of id ranges that have values.
 */
#include "battle/skills/SkillIds.h"

#include <charconv>
#include <climits>
#include <cstdlib>

#include "battle/skills/DSkill.h"
#include "engine/support/CCLog.h"

// Gaps between the ranges count as no values: 54 passes, 55 to 59 fail.
bool skillIdHasValues(int id) {
    if (id >= 1 && id <= 54)
        return true;
    if ((id >= 60 && id <= 62) || id == 70)
        return true;
    if (id >= 100 && id <= 102)
        return true;
    if (id >= 200 && id <= 221)
        return true;
    if (id >= 300 && id <= 399)
        return true; // every id delays
    if (id >= 400 && id <= 401)
        return true;
    if (id >= 500 && id <= 513)
        return true;
    if (id >= 600 && id <= 602)
        return true;
    if (id >= 700 && id <= 710)
        return true;
    if (id >= 800 && id <= 801)
        return true;
    if (id >= 1000 && id <= 1001)
        return true;
    if (id >= 1100 && id <= 1101)
        return true;
    if (id >= 1200 && id <= 1999)
        return true;                 // the digits say everything
    return id >= 2000 && id <= 2999; // no effect by design
}

int readSkillId(const std::string& text, const char* what) {
    const char* name = what ? what : "skill";
    if (text.empty())
        return 0;
    long value = std::strtol(text.c_str(), nullptr, 10);
    // Where long is wider than int, a larger number is held at the int limits instead of wrapping.
    int id = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
    int whole = 0;
    // This second parse only decides on the warning: "12abc" is logged and still read as 12.
    auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), whole);
    if (error != std::errc() || rest != text.data() + text.size())
        CCLOGWARN("%s \"%s\" is not a number; read as %d", name, text.c_str(), id > 0 ? id : 0);
    if (id < 0) {
        CCLOGWARN("%s %d is negative: no skill", name, id);
        return 0;
    }
    if (id == 0)
        return 0;
    // Both cases below only log, and the id is returned unchanged.
    if (!DSkill::makesSkill(id))
        CCLOGWARN("%s %d names no skill", name, id);
    else if (!skillIdHasValues(id))
        CCLOGWARN("%s %d has no values: a skill without effect", name, id);
    return id;
}
