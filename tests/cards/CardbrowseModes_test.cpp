// The warehouse as a card chooser: the team pick with its COST check (and
// the cancel cell of slots 1 to 4), the combine master handed to the combine
// screen, the evolve pick through the evolution page and back with the
// evolved card's detail, materials one slot at a time and in batch with the
// panel, and a selection naming a card the player no longer owns. Each mode
// is opened the way its caller opens it, with the smallest caller a test
// needs where that caller's screen is not in the game yet.
#include <gtest/gtest.h>

#include "cards/Carddetialinfo.h"
#include "cards/Cardevolution.h"
#include "cards/Cardupgrade.h"
#include "common/widgets/CCMenuItemBT.h"
#include "engine/labels/CCLabelTTF.h"
#include "tests/cards/WarehouseFixture.h"

namespace {

using cardscreen::WarehouseScreenTest;

class CardbrowseModesGLTest : public WarehouseScreenTest {
protected:
    // The warehouse pushed over the card menu as the caller of a mode does.
    Cardbrowse* pushWarehouse(int mode, int slot, CCMutableArray<CCString*>* selection = nullptr) {
        NavigatorView* menu = topPage();
        EXPECT_NE(menu, nullptr);
        Cardbrowse* page = selection
                               ? Cardbrowse::createWithSelection(selection, menu->getGroup(), mode, slot)
                               : Cardbrowse::create(mode, menu->getGroup(), slot);
        EXPECT_NE(page, nullptr);
        page->push();
        EXPECT_TRUE(settleMenus());
        return page;
    }
    // Kept by the test as a caller keeps it, until the test ends.
    CCMutableArray<CCString*>* selectionOf(const std::vector<std::string>& entries) {
        auto* selection = new CCMutableArray<CCString*>();
        held.push_back(selection);
        for (const std::string& entry : entries) {
            auto* s = new CCString(entry);
            selection->addObject(s);
            s->release();
        }
        return selection;
    }
    void TearDown() override {
        WarehouseScreenTest::TearDown();
        for (CCMutableArray<CCString*>* selection : held)
            selection->release();
    }
    std::vector<CCMutableArray<CCString*>*> held;
    static std::vector<std::string> combineSelection(const std::string& master) {
        std::vector<std::string> entries(11, "-1");
        entries[0] = master;
        return entries;
    }
};

// Slot 3 of a team of COST 13 (limit 20 at level 1): a card that fits,
// exactly or with room, is confirmed into the slot; one that does not gets
// the box and the team stays.
TEST_F(CardbrowseModesGLTest, TeamPickChecksTheCostLimit) {
    makePlayer();
    sql("DELETE FROM cards");
    // Kinds 5 (COST 2), 7 (4) and 3 (7) in slots 0 to 2.
    const long long a = addCard(5, 1, 0), b = addCard(7, 1, 1), d = addCard(3, 1, 2);
    struct Case {
        const char* what;
        long long pick;
        bool accepted;
        const char* message; // the refusal's
    };
    const Case cases[] = {
        {"fills the limit exactly", oneCard(3), true, nullptr},
        {"fits with room", oneCard(1), true, nullptr},
        {"over by five", oneCard(4), false,
         "召唤魔力不足，不能选择该幻兽！你还可以选择COST低于8的幻兽，请重新选择！"},
    };
    openCardMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Cardbrowse* page = pushWarehouse(Cardbrowse::kTeamPick, 3);
        EXPECT_EQ(page->cellOrder().front(), "-1") << "slot 3: the cancel cell first";
        tapCard(page, c.pick);
        if (c.accepted) {
            confirmOverview();
            EXPECT_EQ(team(), (std::vector<std::string>{text(a), text(b), text(d), text(c.pick), "-1"}));
            EXPECT_NE(topPage(), page) << "back to the caller";
            CCString* empty = new CCString("-1");
            Cardmanager::sharedCardmanager()->getTeam()->replaceObjectAtIndex(3, empty);
            empty->release();
            continue;
        }
        ASSERT_NE(openBox(), nullptr);
        std::vector<std::string> texts = boxTexts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), "选择失败！"), texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.message), texts.end())
            << testing::PrintToString(texts);
        EXPECT_EQ(team()[3], "-1");
        openBox()->onOk(nullptr);
        advance(1);
        page->goBack();
        ASSERT_TRUE(settleMenus());
    }
}

// A team whose COST adds up past the int's end is over the limit, never
// wrapped round to room for one more card.
TEST_F(CardbrowseModesGLTest, ATeamCostPastTheIntsEndLeavesNoRoom) {
    makePlayer();
    sql("DELETE FROM cards");
    const long long a = addCard(5, 1, 0), b = addCard(7, 1, 1);
    const long long small = oneCard(1); // COST 2
    openCardMenu();
    setTeamValues(1500000000, {"spend"});
    Cardbrowse* page = pushWarehouse(Cardbrowse::kTeamPick, 2);
    tapCard(page, small);
    ASSERT_NE(openBox(), nullptr);
    const std::vector<std::string> texts = boxTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "召唤魔力已达上限，请重新选择或者重新配置战队！"),
              texts.end())
        << testing::PrintToString(texts);
    EXPECT_EQ(team(), (std::vector<std::string>{text(a), text(b), "-1", "-1", "-1"}));
    openBox()->onOk(nullptr);
    advance(1);
    page->goBack();
    ASSERT_TRUE(settleMenus());
}

TEST_F(CardbrowseModesGLTest, TeamPickWithNoCostLeftAndTheCancelCell) {
    makePlayer();
    sql("DELETE FROM cards");
    // Kinds 23 (COST 18) and 5 (2): the whole limit of 20.
    const long long a = addCard(23, 1, 0), b = addCard(5, 1, 1);
    const long long small = oneCard(1); // COST 2
    openCardMenu();
    Cardbrowse* slot0 = pushWarehouse(Cardbrowse::kTeamPick, 0);
    EXPECT_NE(slot0->cellOrder().front(), "-1") << "slot 0 cannot be emptied";
    slot0->goBack();
    ASSERT_TRUE(settleMenus());

    Cardbrowse* slot2 = pushWarehouse(Cardbrowse::kTeamPick, 2);
    tapCard(slot2, small);
    std::vector<std::string> texts = boxTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "召唤魔力已达上限，请重新选择或者重新配置战队！"),
              texts.end())
        << testing::PrintToString(texts);
    openBox()->onOk(nullptr);
    advance(1);
    slot2->goBack();
    ASSERT_TRUE(settleMenus());

    Cardbrowse* slot1 = pushWarehouse(Cardbrowse::kTeamPick, 1);
    advance(0.2);
    EXPECT_TRUE(shaded(slot1, a)) << "the team's cards are shaded";
    Cardsprite* cancel = findNodeOfType<Cardsprite>(
        static_cast<CCNode*>(slot1->getGridItem()->getChildren()->objectAtIndex(0)));
    ASSERT_NE(cancel, nullptr);
    ASSERT_EQ(cancel->getTag(), Cardbrowse::kCancelTag);
    EXPECT_TRUE(expectFrame("cards/warehouse_team_pick"));
    tap(cancel);
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(team(), (std::vector<std::string>{text(a), "-1", "-1", "-1", "-1"}));
    EXPECT_NE(topPage(), slot1);
    (void)b;
}

TEST_F(CardbrowseModesGLTest, CombineMasterGoesIntoEntryZeroAndOpensTheCombineScreen) {
    std::vector<long long> cards = stockCards(2, 4, 20);
    openCardMenu();
    auto* page = dynamic_cast<Cardbrowse*>(tapRow("合成幻兽"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getMode(), Cardbrowse::kCombineMaster);
    EXPECT_NE(findLabel("选择主幻兽"), nullptr);
    EXPECT_FALSE(shaded(page, cards[0])) << "the team's cards may be the master";
    advance(0.5);
    EXPECT_TRUE(expectFrame("cards/warehouse_master_pick"));
    tapCard(page, cards[4]);
    confirmOverview();
    auto* combine = dynamic_cast<Cardupgrade*>(topPage());
    ASSERT_NE(combine, nullptr) << "the combine screen on top";
    ASSERT_EQ(combine->getSelection(), page->getSelection()) << "one selection, shared";
    EXPECT_EQ(strings(combine->getSelection()), combineSelection(text(cards[4])));
    EXPECT_EQ(topPage()->getGroup()->viewCount(), 3) << "the warehouse stays underneath";
}

TEST_F(CardbrowseModesGLTest, EvolvePickOpensTheEvolutionAndShowsTheEvolvedCard) {
    makePlayer();
    sql("DELETE FROM cards");
    addCard(23, 1, 0);
    const long long master = oneCard(5, 10); // 5 -> 6 with 1 and 2, at its top level
    const long long cannot = oneCard(3, 1);
    oneCard(1);
    oneCard(2);
    sql("UPDATE players SET coins = 5000");
    openCardMenu();
    auto* page = dynamic_cast<Cardbrowse*>(tapRow("进化幻兽"));
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(shaded(page, master));
    advance(0.2);
    EXPECT_TRUE(shaded(page, cannot)) << "no evolution entry";
    EXPECT_TRUE(expectFrame("cards/warehouse_evolve_pick"));
    tapCard(page, cannot);
    advance(0.5);
    auto* detail = findNodeOfType<Carddetialinfo>(runningScene());
    ASSERT_NE(detail, nullptr) << "a card that cannot evolve shows its detail";
    detail->hide();
    advance(1);

    tapCard(page, master);
    confirmOverview();
    auto* evolution = dynamic_cast<Cardevolution*>(topPage());
    ASSERT_NE(evolution, nullptr);
    EXPECT_EQ(evolution->getDelegate(), page);
    evolution->onStartEvolve(nullptr);
    ASSERT_TRUE(settleMenus());
    advance(12); // the animation
    EXPECT_EQ(topPage(), page);
    detail = findNodeOfType<Carddetialinfo>(runningScene());
    ASSERT_NE(detail, nullptr) << "the evolved card's detail";
    EXPECT_EQ(cardAttribute(detail->getCard(), "card_id")->str(), "6");
    EXPECT_EQ(detail->getDelegate(), page);
}

TEST_F(CardbrowseModesGLTest, MaterialsOneSlotAtATime) {
    std::vector<long long> cards = stockCards(1, 3, 20);
    openCardMenu();
    CCMutableArray<CCString*>* selection = selectionOf(combineSelection(text(cards[0])));
    Cardbrowse* page = pushWarehouse(Cardbrowse::kMaterials, 2, selection);
    EXPECT_TRUE(shaded(page, cards[0])) << "the master, in the team";
    tapCard(page, cards[2]);
    confirmOverview();
    EXPECT_EQ(strings(selection)[2], text(cards[2]));
    EXPECT_NE(topPage(), page);

    // The same slot again: its cancel cell empties it.
    page = pushWarehouse(Cardbrowse::kMaterials, 2, selection);
    EXPECT_TRUE(shaded(page, cards[2]));
    EXPECT_EQ(page->getCell(text(cards[2]))->getTag(), 102);
    EXPECT_EQ(page->cellOrder().front(), "-1");
    Cardsprite* cancel = findNodeOfType<Cardsprite>(
        static_cast<CCNode*>(page->getGridItem()->getChildren()->objectAtIndex(0)));
    ASSERT_NE(cancel, nullptr);
    tap(cancel);
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(strings(selection), combineSelection(text(cards[0])));
}

TEST_F(CardbrowseModesGLTest, BatchMaterialsFillTenSlotsWithThePanel) {
    std::vector<long long> cards = stockCards(1, 12, 20);
    // The panel shows the combine screen's numbers: forCombineExp x LEVEL of
    // each material, half as much again for the master's element; the
    // master's LEVEL x materials x 100 coins.
    int experience = 0;
    for (int i = 1; i <= 10; ++i) {
        const CardKind* kind = gametest::shippedContent().card(1 + (i * 7) % 120);
        const int base = kind->forCombineExp * std::min(kind->maxLevel, 1 + i % 9);
        experience += kind->attrNo == 1 ? base * 3 / 2 : base;
    }
    openCardMenu();
    const std::string master = text(cards[0]);
    CCMutableArray<CCString*>* selection = selectionOf(combineSelection(master));
    Cardbrowse* page = pushWarehouse(Cardbrowse::kMaterials, -5, selection);
    ASSERT_NE(page->getOkButton(), nullptr);
    EXPECT_FALSE(page->getOkButton()->getIsEnabled()) << "the master alone";
    for (int i = 1; i <= 11; ++i)
        page->onCardTouched(pictureOf(page, cards[static_cast<size_t>(i)]));
    std::vector<std::string> chosen = strings(selection);
    EXPECT_EQ(chosen[0], master);
    for (int s = 1; s <= 10; ++s)
        EXPECT_EQ(chosen[static_cast<size_t>(s)], text(cards[static_cast<size_t>(s)]));
    EXPECT_FALSE(shaded(page, cards[11])) << "an eleventh card finds no slot";
    EXPECT_TRUE(page->getOkButton()->getIsEnabled());
    EXPECT_EQ(page->getExpLabel()->getString(), std::to_string(experience));
    EXPECT_STREQ(page->getCoinLabel()->getString(), "1000");
    advance(0.5);
    EXPECT_TRUE(expectFrame("cards/warehouse_batch_materials"));

    // The master is neither chosen nor cleared; the cancel cell empties the highest slot.
    page->onCardTouched(pictureOf(page, cards[0]));
    EXPECT_EQ(strings(selection)[0], master);
    Cardsprite* cancel = findNodeOfType<Cardsprite>(
        static_cast<CCNode*>(page->getGridItem()->getChildren()->objectAtIndex(0)));
    page->onCardTouched(cancel);
    EXPECT_EQ(strings(selection)[10], "-1");
    EXPECT_FALSE(shaded(page, cards[10]));
    // Untapping a chosen card frees its slot.
    page->onCardTouched(pictureOf(page, cards[3]));
    EXPECT_EQ(strings(selection)[3], "-1");

    page->clearSelection(nullptr);
    EXPECT_EQ(strings(selection), combineSelection(master));
    EXPECT_FALSE(page->getOkButton()->getIsEnabled());
    EXPECT_STREQ(page->getExpLabel()->getString(), "0");
}

TEST_F(CardbrowseModesGLTest, ASelectedCardNoLongerOwnedIsDroppedWithALogLine) {
    std::vector<long long> cards = stockCards(1, 3, 20);
    openCardMenu();
    CCMutableArray<CCString*>* selection = selectionOf({text(cards[2]), "98765"});
    Cardbrowse* page = pushWarehouse(Cardbrowse::kSell, 0, selection);
    EXPECT_EQ(strings(selection), std::vector<std::string>{text(cards[2])});
    EXPECT_TRUE(log().contains("98765"));
    EXPECT_TRUE(shaded(page, cards[2]));
}

} // namespace
