// Ids to classes, values and rounds, across every range edge, and skill ids
// as card data gives them.
#include <gtest/gtest.h>

#include <sstream>

#include "FakeSkillBattle.h"
#include "battle/skills/DSkill_Item.h"
#include "battle/skills/DSkill_Troop.h"
#include "battle/skills/SkillIds.h"
#include "tests/support/LogCapture.h"

namespace {

// The class, type code, rounds and values of a skill in one line.
std::string describe(DSkill* skill) {
    // Must come before the casts: on a null pointer they all fail, and the type code would then be
    // read through null.
    if (!skill)
        return "none";
    // The expected texts rely on the stream's default format: a bool prints as 0 or 1, 5.0f as 5
    // and 0.7f as 0.7.
    std::ostringstream out;
    // The first cast that fits wins, so a class derived from another one here would need its
    // branch ahead of its base. A skill that fits no branch prints just its type code and rounds.
    if (auto* s = dynamic_cast<DSkill_Troop_Attack*>(skill))
        out << "Attack all=" << s->hitsAll() << " fixed=" << s->fixedDamage() << " atk=" << s->attackPercent()
            << " maxhp=" << s->maxHPPercent();
    else if (auto* s = dynamic_cast<DSkill_Troop_Poison*>(skill))
        out << "Poison " << s->percent();
    else if (auto* s = dynamic_cast<DSkill_Troop_DamageReduce*>(skill))
        out << "Reduce " << s->percent() << " el=" << s->firstElement() << "," << s->secondElement();
    else if (auto* s = dynamic_cast<DSkill_Troop_Round*>(skill))
        out << "Round " << s->delay();
    else if (auto* s = dynamic_cast<DSkill_Troop_pDefense*>(skill))
        out << "Defence " << s->percent();
    else if (auto* s = dynamic_cast<DSkill_Troop_pAttack*>(skill))
        out << "Raise " << s->percent() << " el=" << s->firstElement() << "," << s->secondElement();
    else if (auto* s = dynamic_cast<DSkill_Troop_pMutipleHit*>(skill))
        out << "SecondHit " << s->percent();
    else if (auto* s = dynamic_cast<DSkill_Troop_AddHP*>(skill))
        out << "Heal " << s->amount() << " first=" << s->healsOnApply();
    else if (auto* s = dynamic_cast<DSkill_Troop_Reborn*>(skill))
        out << "Revive " << s->healAmount() << " at=" << s->threshold();
    else if (auto* s = dynamic_cast<DSkill_Item_MoveDuration*>(skill))
        out << "MoveTime " << s->seconds();
    else if (auto* s = dynamic_cast<DSkill_Item_Freeze*>(skill))
        out << "Freeze " << s->seconds();
    else if (auto* s = dynamic_cast<DSkill_Item_ChangeElement*>(skill))
        out << "Change " << s->sourceType() << ">" << s->targetType();
    else if (dynamic_cast<DSkill_Player*>(skill))
        out << "Player";
    // These are the rounds straight after creation, before the skill is applied. A delay such as
    // 300 therefore shows r=0 here, though it has rounds once it is on an enemy.
    out << " type=" << skill->getTypeCode() << " r=" << skill->getRemainingRounds();
    return out.str();
}

// One row of the table. The range picks the class and the id picks the values, so an id without
// values inside a range still makes a skill: 103 is "Poison 0 type=6 r=0", while 900 to 999 make
// none. Rows sit on both sides of an edge where they can, such as 25 with 1000 % and 26 with 1500
// %.
struct IdCase {
    int id;
    // Compared as a whole, so spaces and field order must match describe(). For reductions,
    // el=-1,-1 with a value covers every element, el=0,-1 only element 0, and el=4,3 two of them.
    // Rows of element changes take the tens digit as source and the ones digit as target: 1534 is
    // 3>4. A tens digit of 6 or 9 reads as -1, a source drawn on use, as in 1560 and 1999.
    const char* expected;
};

// The card's base recovery is 100, so percentage heals read as amounts.
const IdCase kIdCases[] = {
    {-5, "none"},
    {0, "none"},
    {1, "Attack all=1 fixed=0 atk=300 maxhp=0 type=0 r=0"},
    {9, "Attack all=1 fixed=0 atk=300 maxhp=0 type=0 r=0"},
    {10, "Attack all=1 fixed=0 atk=500 maxhp=0 type=0 r=0"},
    {25, "Attack all=1 fixed=0 atk=1000 maxhp=0 type=0 r=0"},
    {26, "Attack all=1 fixed=0 atk=1500 maxhp=0 type=0 r=0"},
    {31, "Attack all=1 fixed=1000 atk=0 maxhp=0 type=0 r=0"},
    {45, "Attack all=1 fixed=3000 atk=0 maxhp=0 type=0 r=0"},
    {49, "Attack all=1 fixed=20000 atk=0 maxhp=0 type=0 r=0"},
    {50, "Attack all=0 fixed=0 atk=300 maxhp=0 type=0 r=0"},
    {54, "Attack all=0 fixed=0 atk=3000 maxhp=0 type=0 r=0"},
    {55, "Attack all=0 fixed=0 atk=0 maxhp=0 type=0 r=0"},
    {62, "Attack all=1 fixed=0 atk=0 maxhp=80 type=0 r=0"},
    {63, "Attack all=0 fixed=0 atk=0 maxhp=0 type=0 r=0"},
    {70, "Attack all=1 fixed=20000 atk=0 maxhp=0 type=0 r=0"},
    {99, "Attack all=0 fixed=0 atk=0 maxhp=0 type=0 r=0"},
    {100, "Poison 2 type=6 r=5"},
    {101, "Poison 2 type=6 r=10"},
    {102, "Poison 5 type=6 r=10"},
    {103, "Poison 0 type=6 r=0"},
    {200, "Reduce 50 el=-1,-1 type=9 r=3"},
    {201, "Reduce 10 el=-1,-1 type=9 r=2147483646"},
    {203, "Reduce 30 el=0,-1 type=9 r=2147483646"},
    {212, "Reduce 50 el=4,-1 type=9 r=2147483646"},
    {213, "Reduce 50 el=-1,-1 type=9 r=5"},
    {214, "Reduce 30 el=0,1 type=9 r=2147483646"},
    {221, "Reduce 50 el=4,3 type=9 r=2147483646"},
    {222, "Reduce 0 el=-1,-1 type=9 r=0"},
    {300, "Round 3 type=5 r=0"},
    {399, "Round 5 type=5 r=0"},
    {400, "Defence 50 type=8 r=5"},
    {401, "Defence 75 type=8 r=5"},
    {402, "Defence 0 type=8 r=0"},
    {500, "Raise 150 el=0,-1 type=0 r=2147483646"},
    {509, "Raise 200 el=4,-1 type=0 r=2147483646"},
    {510, "Raise 150 el=1,0 type=0 r=2147483646"},
    {513, "Raise 150 el=4,3 type=0 r=2147483646"},
    {514, "Raise 0 el=-1,-1 type=0 r=0"},
    {600, "SecondHit 50 type=0 r=2147483646"},
    {602, "SecondHit 500 type=0 r=2147483646"},
    {603, "SecondHit 0 type=0 r=0"},
    {700, "Heal 500 first=1 type=0 r=0"},
    {701, "Heal 1000 first=1 type=0 r=0"},
    {703, "Heal 500 first=1 type=0 r=0"},
    {704, "Heal 9999999 first=0 type=0 r=0"},
    {705, "Heal 5 first=0 type=0 r=9999999"},
    {707, "Heal 2000 first=1 type=0 r=0"},
    {710, "Heal 500 first=0 type=0 r=9999999"},
    {711, "Heal 0 first=1 type=0 r=0"},
    {800, "Revive 1 at=0.7 type=4 r=9999999"},
    {801, "Revive 1 at=0.4 type=4 r=9999999"},
    {802, "Revive 0 at=0 type=4 r=9999999"},
    {899, "Revive 0 at=0 type=4 r=9999999"},
    {900, "none"},
    {999, "none"},
    {1000, "MoveTime 2 type=12 r=9999999"},
    {1001, "MoveTime 3 type=12 r=9999999"},
    {1002, "MoveTime 0 type=12 r=0"},
    {1099, "MoveTime 0 type=12 r=0"},
    {1100, "Freeze 5 type=10 r=1"},
    {1101, "Freeze 10 type=10 r=1"},
    {1199, "Freeze 0 type=10 r=0"},
    {1200, "Change 0>0 type=11 r=0"},
    {1534, "Change 3>4 type=11 r=0"},
    {1560, "Change -1>0 type=11 r=0"},
    {1999, "Change -1>9 type=11 r=0"},
    {2000, "Player type=0 r=0"},
    {2999, "Player type=0 r=0"},
    {3000, "none"},
    {123456, "none"},
};

} // namespace

TEST(SkillIds, EveryRangeEdgeMakesItsClassWithItsValuesAndRounds) {
    FakeSkillBattle battle;
    FakeTroop* card = battle.addCard(1);
    for (const IdCase& c : kIdCases) {
        // The skill is only created, not used or put on a list, so one card can serve all the rows
        // without one id affecting the next.
        DSkill* skill = DSkill::create(card->handle(), c.id);
        EXPECT_EQ(describe(skill), c.expected) << "id " << c.id;
        // makesSkill() answers from the id alone and must agree with create() on each row,
        // including ids such as 103 that make a skill with zero values.
        EXPECT_EQ(skill != nullptr, DSkill::makesSkill(c.id)) << "id " << c.id;
        // Rows that expect "none" have no object to ask for its id.
        if (skill) {
            EXPECT_EQ(skill->getSkillId(), c.id);
        }
    }
}

TEST(SkillIds, CardTextsAreReadAsTheCardDataDoesAndOddOnesAreLogged) {
    struct TextCase {
        const char* text;
        // The id handed back even when a warning is logged. Leading digits are kept ("12x" gives
        // 12), a negative number becomes 0, and a number too large for int stops at 2147483647. An
        // id that names no skill, such as 950, comes back unchanged.
        int id;
        const char* logged; // a part of the one warning, or "" for none
    };
    const TextCase cases[] = {
        {"", 0, ""},
        {"0", 0, ""},
        {"100", 100, ""},
        {"abc", 0, "not a number"},
        {"12x", 12, "not a number"},
        {"-3", 0, "negative"},
        {"950", 950, "names no skill"},
        {"4000", 4000, "names no skill"},
        {"57", 57, "no values"},
        {"99999999999", 2147483647, "names no skill"},
    };
    for (const TextCase& c : cases) {
        // Made anew for each row, so a warning from an earlier text can't satisfy or spoil this
        // one.
        LogCapture log;
        EXPECT_EQ(readSkillId(c.text, "skill"), c.id) << c.text;
        // Looks at the first character: a row with no expected text must log no warning at all,
        // while the others need their part in a warning.
        if (*c.logged)
            EXPECT_TRUE(log.contains(CCLogLevel::Warning, c.logged)) << c.text << ": " << log.text();
        else
            EXPECT_EQ(log.count(CCLogLevel::Warning), 0u) << c.text << ": " << log.text();
    }
}
