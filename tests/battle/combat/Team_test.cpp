// The team and its cards: row places with the helper's slot, the attack of a
// move (groups, combos, all-enemies flag, class-element bonus), the skill
// charge, the HP bar's heals, hits and floating total, and the danger frame.
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "battle/combat/DSkillHooks.h"
#include "common/widgets/DValueLabel_Atlas.h"
#include "battle/team/DragonHeartBeat.h"
#include "engine/misc/CCProgressTimer.h"
#include "tests/battle/combat/CombatFixture.h"

namespace battletest {
namespace {

// Builds teams from card records and checks where cards stand, how a move's attack and a skill's
// charge grow, and how the HP bar follows heals and hits. The tests drive cards, team and bar
// directly, while rounds reach them as "UpdateRound" notifications. Values change at once or after
// a short delay and the labels count after them, so time is advanced before a label is read. The
// sound log outlives a battle and has to be cleared when a test counts sounds in several.
class TeamGLTest : public CombatGLTest {
protected:
    void teamOf(const std::vector<SoldierInfo*>& fighters) {
        battleAgainst({{cardRecord(21, 2, 50, 3000, 0, 3)}}, fighters);
    }
    // CCNotificationCenter calls its observers before postNotification returns, so the checks can
    // follow without advancing time. attackCount is how many strikes the round had.
    void postRound(int attackCount) {
        CCNotificationCenter::sharedNotificationCenter()->postNotification(
            "UpdateRound", DCombatInfo::create(attackCount, false, 0));
    }
};

TEST_F(TeamGLTest, CardsTakeTheirSlotsAndTheHelperTheLast) {
    teamOf({teamFighter(cardRecord(1, 1, 100, 400, 10), 0), teamFighter(cardRecord(2, 2, 100, 400, 10), 1),
            teamFighter(cardRecord(3, 3, 100, 400, 10), 2),
            teamFighter(cardRecord(4, 4, 100, 400, 10), 3, SoldierInfo::kFriendHelper)});
    // Slots are 105.4 pixels apart. The helper is the fourth card but stands in the sixth slot,
    // 7.4 + 5 x 105.4 = 534.4, with two slots left empty before it.
    const float xs[] = {7.4f, 112.8f, 218.2f, 534.4f};
    CCArray* troops = team()->getTroops();
    // The HP bar is kept in the same array behind the cards, so four fighters make five entries.
    ASSERT_EQ(troops->count(), 5u);
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_NEAR(troop(i)->getPositionInPixels().x, xs[i], 0.001f) << i;
        EXPECT_EQ(troop(i)->getPositionInPixels().y, 46.f);
    }
    EXPECT_EQ(troops->lastObject(), team()->getHPBar());
    // Each card took its element out of the absent-element list; dark is left.
    ASSERT_EQ(battle->getAbsentElements()->count(), 1u);
    // The list counts elements from 0, one below attrNo, so dark, attrNo 5, is "4".
    EXPECT_STREQ(static_cast<CCString*>(battle->getAbsentElements()->objectAtIndex(0))->getCString(), "4");
}

TEST_F(TeamGLTest, AMovesAttackFromGroupsCombosAndTheClassElement) {
    const struct {
        int leaderAttrNo;
        int attack;
    } cases[] = {{1, 4312}, {2, 3750}}; // a fire leader with the fire class gets the bonus; a water one not
    for (const auto& c : cases) {
        teamOf({teamFighter(cardRecord(1, c.leaderAttrNo, 500, 400, 10), 0),
                teamFighter(cardRecord(2, 1, 1000, 400, 10), 1)});
        DPlayerTroop* fire = troop(1);
        // A group of three gives the card's attack of 1000 and one of five gives 1500, 2500
        // together. The flag for all enemies is set at once, but the values arrive after the 0.31
        // s delay.
        fire->addGroupAttack(3, 0.31f);
        fire->addGroupAttack(5, 0.31f);
        EXPECT_TRUE(fire->attacksAll()) << "a group of five";
        advance(0.35);
        EXPECT_EQ(fire->attackValue, 2500);
        EXPECT_EQ(fire->baseTotal, 2500);
        // Each combo adds a quarter of baseTotal, 625, and not of the grown value: 2500 + 2 x 625
        // is 3750, where compounding would give 3906. The groups must therefore have landed first.
        fire->addComboBonus();
        fire->addComboBonus();
        EXPECT_EQ(fire->attackValue, 3750);
        // The bonus turns 3750 into 4312.5, cut to 4312. It hangs on the leader's element, since
        // the striking card is fire in both cases.
        EXPECT_EQ(team()->applyClassElementBonus(), c.attack == 4312);
        EXPECT_EQ(fire->attackValue, c.attack);
        advance(0.5);
        EXPECT_STREQ(fire->getAttackLabel()->getString(), std::to_string(c.attack).c_str())
            << "the label counted up";
        fire->fire();
        EXPECT_EQ(fire->attackValue, 0);
        EXPECT_FALSE(fire->attacksAll());
        EXPECT_EQ(sound.count("24.mp3"), 1) << "the fire attack sound";
        Dragon::purge();
        // Without this the second case would count the first one's attack sound too.
        sound.effects.clear();
    }
}

TEST_F(TeamGLTest, SkillsChargeOnlyInRoundsWhereSomebodyStruck) {
    teamOf({teamFighter(cardRecord(1, 1, 100, 400, 10, 1, ",\"skill\":5,\"FIX_SKILLTURN\":2"), 0)});
    DPlayerTroop* card = troop(0);
    postRound(0);
    EXPECT_EQ(card->turnCounter, 0.f);
    EXPECT_EQ(card->soldier->getTotalRound(), 0);
    postRound(1);
    EXPECT_EQ(card->turnCounter, 1.f);
    EXPECT_FALSE(card->isSkillReady());
    // Two strikes in a round still charge one turn, so the skill is ready after its second counted
    // round.
    postRound(2);
    EXPECT_TRUE(card->isSkillReady());
    EXPECT_TRUE(card->isShowingReady());
    EXPECT_EQ(sound.count("32.mp3"), 1);
    postRound(1);
    EXPECT_EQ(sound.count("32.mp3"), 1) << "ready once";
    EXPECT_EQ(card->soldier->getTotalRound(), 3);
}

TEST_F(TeamGLTest, HeartsHealUpToTheMaximum) {
    teamOf({teamFighter(cardRecord(1, 1, 100, 3000, 400), 0)});
    DPlayerTroop_HP* bar = team()->getHPBar();
    EXPECT_EQ(bar->element, kElementRecover);
    EXPECT_EQ(bar->attack, 400.f);
    EXPECT_STREQ(bar->getMaxLabel()->getString(), "/3000");
    // A group of four heals 400 x 1.25 = 500. At 2900 just 100 is missing, so the rest is lost,
    // and at 3000 nothing is added.
    const struct { int hp, groupSize, healed; } cases[] = {{1000, 4, 500}, {2900, 4, 100}, {3000, 3, 0}};
    for (const auto& c : cases) {
        team()->setHP(c.hp);
        // The label is set along with the HP so that its count starts from this case's value and
        // not from the last one's.
        bar->getValueLabel()->setValue(c.hp);
        bar->addGroupAttack(c.groupSize, 0.f);
        advance(0.05);
        bar->fire();
        EXPECT_EQ(team()->hp, static_cast<float>(c.hp + c.healed)) << c.hp;
        advance(0.7);
        EXPECT_STREQ(bar->getValueLabel()->getString(), std::to_string(c.hp + c.healed).c_str());
    }
    EXPECT_EQ(sound.count("36.mp3"), 3) << "hearts play their effects even with nothing missing";
    // A skill's heal at full HP does nothing at all.
    team()->heal(100, 0);
    EXPECT_EQ(sound.count("36.mp3"), 3);
    team()->setHP(1);
    team()->healFull();
    EXPECT_EQ(team()->hp, 3000.f);
}

// Two cards of 1,500,000,000 HP: the team's HP is held at the int's end, and
// the full bar says so with one figure on both sides of its slash.
TEST_F(TeamGLTest, AFullTeamAtTheIntsEndShowsOneFigureTwice) {
    teamOf({teamFighter(cardRecord(1, 1, 100, 1500000000, 0), 0),
            teamFighter(cardRecord(2, 1, 100, 1500000000, 0), 1)});
    DPlayerTroop_HP* bar = team()->getHPBar();
    // The sum, 3,000,000,000, does not fit an int and is held at 2147483647. A float can't hold
    // that figure and rounds it to 2147483648, so the two sides would differ if one were printed
    // from a float.
    EXPECT_STREQ(bar->getValueLabel()->getString(), "2147483647");
    EXPECT_STREQ(bar->getMaxLabel()->getString(), "/2147483647");
}

// Hits on such a team, whose HP a float rounds: the value shown is the
// team's HP after each, and 0, never below, once it has fallen.
TEST_F(TeamGLTest, AFallenTeamAtTheIntsEndShowsNoHPBelowZero) {
    teamOf({teamFighter(cardRecord(1, 1, 100, 1500000000, 0), 0),
            teamFighter(cardRecord(2, 1, 100, 1500000000, 0), 1)});
    DPlayerTroop_HP* bar = team()->getHPBar();
    for (int hit = 0; hit < 2; ++hit) {
        team()->takeDamage(DDamage::create(INT_MAX, nullptr, 0));
        advance(0.7);
        // The HP left after the first hit depends on float rounding, so the label is compared with
        // the team's own value rather than a fixed number.
        EXPECT_STREQ(bar->getValueLabel()->getString(), std::to_string(static_cast<int>(team()->hp)).c_str())
            << hit;
    }
    EXPECT_EQ(team()->hp, 0.f);
    EXPECT_STREQ(bar->getValueLabel()->getString(), "0");
}

TEST_F(TeamGLTest, HitsAddUpInTheFloatingLabelUntilTheNextRound) {
    teamOf({teamFighter(cardRecord(1, 1, 100, 3000, 0), 0)});
    DPlayerTroop_HP* bar = team()->getHPBar();
    const struct {
        int hit, shown;
        bool newRound;
    } hits[] = {{120, 120, false}, {80, 200, false}, {50, 250, false}, {30, 30, true}};
    for (const auto& h : hits) {
        // A round in which nobody struck also ends the running total, so the next hit of 30 stands
        // alone instead of making 280.
        if (h.newRound)
            postRound(0);
        team()->takeDamage(DDamage::create(h.hit, nullptr, 0));
        advance(0.2);
        // The label may still be counting after 0.2 s, so its target is read and not its text.
        EXPECT_EQ(bar->getChangeLabel()->getTarget(), h.shown) << h.hit;
    }
    advance(0.7);
    // The HP itself keeps all four hits: 3000 - 280 is 2720.
    EXPECT_STREQ(bar->getValueLabel()->getString(), "2720");
    EXPECT_EQ(sound.count("35.mp3"), 4);
}

TEST_F(TeamGLTest, TheBarIsJustUnderFullAndEmptyWithoutAMaximum) {
    EXPECT_FLOAT_EQ(DPlayerTroop_HP::percentOf(3000, 3000, 99.99999f), 99.99999f);
    EXPECT_FLOAT_EQ(DPlayerTroop_HP::percentOf(1500, 3000, 99.99999f), 50.f);
    // A maximum of 0 gives an empty bar instead of a division by zero, and HP below 0 counts as
    // empty. A team whose card has no HP reaches the same rule further down.
    EXPECT_EQ(DPlayerTroop_HP::percentOf(10, 0, 99.99999f), 0.f);
    EXPECT_EQ(DPlayerTroop_HP::percentOf(-5, 100, 99.99999f), 0.f);
    teamOf({teamFighter(cardRecord(1, 1, 100, 0, 0), 0)});
    EXPECT_EQ(team()->getHPBar()->getProgress()->getPercentage(), 0.f);
}

TEST_F(TeamGLTest, TheDangerFramePulsesBelowOneFifth) {
    teamOf({teamFighter(cardRecord(1, 1, 100, 3000, 0), 0)});
    DragonHeartBeat* frame = DragonHeartBeat::shared();
    ASSERT_TRUE(frame);
    // One fifth of 3000 is 600, which is not yet danger; 599 is. Going from 10 back to 600 checks
    // that healing stops the pulse.
    const struct {
        int hp;
        bool pulsing;
    } cases[] = {{600, false}, {599, true}, {10, true}, {600, false}, {3000, false}};
    for (const auto& c : cases) {
        team()->setHP(c.hp);
        EXPECT_EQ(frame->isPulsing(), c.pulsing) << c.hp;
    }
    EXPECT_EQ(DragonHeartBeat::shared(), frame) << "one frame on the team panel";
}

// The skills code's answers, recorded.
class RecordingSkills : public DSkillHooks {
public:
    bool canUseActiveSkill(DPlayerTroop*) override { return allowed; }
    void useActiveSkill(DPlayerTroop* troop) override { used.push_back(troop); }
    bool allowed = true;
    std::vector<DPlayerTroop*> used;
};

TEST_F(TeamGLTest, ATapOnAReadyCardRunsItsSkillAfterTheEffect) {
    teamOf({teamFighter(cardRecord(1, 1, 100, 400, 10, 1, ",\"skill\":5,\"FIX_SKILLTURN\":1"), 0)});
    // The enemy has to be alive on the row for the last check, where the touch comes back after
    // the skill.
    spawn();
    RecordingSkills skills;
    // current() is asked only when hooks are installed; otherwise null is kept and put back at the
    // end, since skills lives no longer than this test.
    DSkillHooks* before = DSkillHooks::isInstalled() ? DSkillHooks::current() : nullptr;
    DSkillHooks::install(&skills);
    DPlayerTroop* card = troop(0);
    postRound(1);
    ASSERT_TRUE(card->isSkillReady());
    // Each case takes away one of the two conditions, so either alone is enough to refuse a ready
    // card.
    const struct { bool touch, allowed; } refusals[] = {{false, true}, {true, false}};
    for (const auto& r : refusals) {
        card->touchEnabled = r.touch;
        skills.allowed = r.allowed;
        EXPECT_FALSE(card->canActivateSkill());
    }
    card->touchEnabled = true;
    skills.allowed = true;
    EXPECT_FALSE(card->showsInfoOnPress()) << "a press is left to the skill";
    card->onClick(); // the confirmation prompt; its OK:
    EXPECT_EQ(sound.count("46.mp3"), 0);
    // Called directly in place of a press on the prompt's OK. The tap before it started nothing,
    // as the missing sound shows.
    card->onSkillConfirmed();
    EXPECT_EQ(sound.count("46.mp3"), 1);
    EXPECT_FALSE(card->touchEnabled) << "\"PlayerControll\" took the touch away for the effect";
    // The skill must run between 0.3 and 0.5 s after the confirmation, so the effect is seen
    // before its result.
    advance(0.3);
    EXPECT_TRUE(skills.used.empty());
    advance(0.2);
    ASSERT_EQ(skills.used.size(), 1u);
    EXPECT_EQ(skills.used[0], card);
    // Using the skill empties both the card's counter and the round total kept with the soldier,
    // so charging starts over.
    EXPECT_EQ(card->turnCounter, 0.f);
    EXPECT_EQ(card->soldier->getTotalRound(), 0);
    EXPECT_FALSE(card->isShowingReady());
    EXPECT_TRUE(card->touchEnabled) << "an enemy lives: control comes back";
    DSkillHooks::install(before);
}

} // namespace
} // namespace battletest
