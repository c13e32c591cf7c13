// The troop info panel: its texts from a held troop (no skill, a charged
// skill never below 0 rounds, the current attack truncated), and the fades
// that a second press interrupts.
#include <gtest/gtest.h>

#include "battle/troopinfo/DragonTroopInfo.h"
#include "engine/labels/CCLabelTTF.h"
#include "net/resources/LocalizedStrings.h"
#include "tests/battle/views/ViewsFixture.h"
#include "tests/support/GoldenImage.h"

namespace battletest {
namespace {

// The panel is built once per test, together with a battle of two fighters, and stays on the
// battle's root. Tests change a troop's fields or pick another troop, call showFor or hide, and
// read the labels and opacities after advancing the clock.
class TroopInfoGLTest : public ViewsGLTest {
protected:
    // The first call also starts the battle, so it must come before troop() is used; later calls
    // return the same panel.
    DragonTroopInfo* panel() {
        if (!m_panel) {
            // Only the first fighter's card names a skill. The card numbers 7 and 8 come back in
            // the expected names, which tells the two troops apart.
            battleAgainst(
                {{cardRecord(21, 2, 50, 300, 0)}},
                {teamFighter(
                     cardRecord(7, 1, 240, 900, 40, 1, ",\"skillDetail\":{\"skillName\":\"烈焰冲击\"}"), 0),
                 teamFighter(cardRecord(8, 2, 180, 800, 60), 1)});
            m_panel = DragonTroopInfo::create();
            EXPECT_TRUE(m_panel);
            m_panel->setPositionInPixels(CCPoint(320, 784));
            battle->getRootNode()->addChild(m_panel, 15, 15);
        }
        return m_panel;
    }
    // A missing label yields a text that no case expects, so the comparison fails instead of
    // dereferencing null.
    static std::string text(CCLabelTTF* label) { return label ? label->getString() : "<none>"; }
    DragonTroopInfo* m_panel = nullptr;
};

TEST_F(TroopInfoGLTest, TextsFromTheHeldTroop) {
    // The rounds left are period minus counter, held at 0: 5 - 2 gives 3, while 5 - 7 = -2 shows
    // 0. The attack loses its fraction, 245.9 becoming 245.
    struct Case {
        const char* what;
        int skill;
        float attack, period, counter;
        std::string attackText, skillText, roundsText;
    } cases[] = {
        {"a skill charging", 101, 240.f, 5, 2, "攻击:240", "技能:烈焰冲击", "还需回合数:3"},
        {"a charged skill", 101, 240.f, 5, 7, "攻击:240", "技能:烈焰冲击", "还需回合数:0"},
        {"an attack raised by a skill", 101, 245.9f, 5, 5, "攻击:245", "技能:烈焰冲击", "还需回合数:0"},
        {"no skill", 0, 180.f, 1, 0, "攻击:180", "技能:无", ""},
    };
    for (const Case& c : cases) {
        panel();
        DTroop* t = troop(0);
        // The card keeps its named skill throughout; a skill of 0 on the troop is enough to show
        // none and leave the rounds empty.
        t->skill = c.skill;
        t->attack = c.attack;
        t->turnPeriod = c.period;
        t->turnCounter = c.counter;
        panel()->showFor(t);
        EXPECT_EQ(text(panel()->getNameLabel()), "幻兽7") << c.what;
        EXPECT_EQ(text(panel()->getAttackLabel()), getLocalizedString(c.attackText)) << c.what;
        EXPECT_EQ(text(panel()->getSkillLabel()), getLocalizedString(c.skillText)) << c.what;
        // The empty case is compared with an empty string directly instead of going through the
        // localization lookup.
        EXPECT_EQ(text(panel()->getRoundsLabel()),
                  c.roundsText.empty() ? "" : getLocalizedString(c.roundsText))
            << c.what;
    }
}

TEST_F(TroopInfoGLTest, ASecondPressDuringTheFadeOutFadesInWithTheNewTexts) {
    DragonTroopInfo* info = panel();
    EXPECT_EQ(info->getOpacity(), 0) << "transparent until a troop is held";
    info->showFor(troop(0));
    advance(0.35);
    EXPECT_EQ(info->getOpacity(), 255);
    // The labels' opacity is checked apart from the panel's, since the texts have to fade along
    // with it.
    EXPECT_EQ(info->getNameLabel()->getOpacity(), 255);
    info->hide();
    // 0.15 s lands inside the fade-out, which the two bounds confirm before the second press
    // interrupts it.
    advance(0.15);
    EXPECT_GT(info->getOpacity(), 0);
    EXPECT_LT(info->getOpacity(), 255);
    info->showFor(troop(1));
    EXPECT_EQ(text(info->getNameLabel()), "幻兽8");
    // A fade-out left running would still be pulling the opacity towards 0 here.
    advance(0.35);
    EXPECT_EQ(info->getOpacity(), 255) << "the fade-out was stopped";
    EXPECT_EQ(info->getSkillLabel()->getOpacity(), 255);
    info->hide();
    advance(0.35);
    EXPECT_EQ(info->getOpacity(), 0);
    EXPECT_EQ(info->getAttackLabel()->getOpacity(), 0);
}

TEST_F(TroopInfoGLTest, TheHeldPanelGolden) {
    DragonTroopInfo* info = panel();
    // The troop is set up before showFor, with 5 - 2 = 3 rounds left to show.
    troop(0)->skill = 101;
    troop(0)->turnPeriod = 5;
    troop(0)->turnCounter = 2;
    info->showFor(troop(0));
    // 0.4 s is beyond the 0.35 s after which the fade-in test finds full opacity.
    advance(0.4);
    drawFrame();
    EXPECT_TRUE(golden::matches(frame(), "battle/views/troop_info_held"));
}

} // namespace
} // namespace battletest
