// The card warehouse in browse mode: the grid as it loads (fifteen cells at
// once, then one a frame), the empty cells up to the capacity, the footer's
// count, the sort button's cycle through the six keys, the detail view on a
// long press, the new-card badge and "kGetNewCardKey", and bags with broken
// entries; frames of small, larger and scrolled warehouses.
#include <climits>

#include <gtest/gtest.h>

#include "cards/Carddetialinfo.h"
#include "common/pages/NavigatorMenu.h"
#include "common/widgets/QMSprite.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/support/CCUserSettings.h"
#include "tests/cards/WarehouseFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using cardscreen::WarehouseScreenTest;

class CardbrowseGLTest : public WarehouseScreenTest {
protected:
    // Browsing shows every owned card in the key's order, the team among them.
    std::vector<std::string> expectedOrder(const std::string& key) {
        return strings(Cardmanager::sharedCardmanager()->getSortedCardIndexes(key));
    }
    // Equal values may come in any order: compare the key's values.
    std::vector<int> values(const std::vector<std::string>& order, const std::string& key) {
        std::vector<int> out;
        for (const std::string& index : order)
            out.push_back(cardAttributeInt(
                Cardmanager::sharedCardmanager()->getCardDictionary()->objectForKey(index), key));
        return out;
    }
};

TEST_F(CardbrowseGLTest, SmallWarehouseShowsEveryCardAndEmptyCellsUpToTheCapacity) {
    stockCards(2, 1, /*capacity=*/20);
    Cardbrowse* page = openWarehouse();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getMode(), Cardbrowse::kBrowse);
    EXPECT_FALSE(page->isLoading()) << "twenty cells: fifteen at once, no loader for empty cells";
    EXPECT_EQ(page->cellOrder().size(), 3u);
    EXPECT_EQ(page->getGridItem()->getChildrenCount(), 20u) << "three cards and seventeen empty cells";
    EXPECT_STREQ(page->getCountLabel()->getString(), "3/20");
    EXPECT_NE(findLabel("幻兽仓库"), nullptr);
    // The sort key's two lines meet at (title width - 115, title height / 2)
    // of the title bar: the heading above, the key below.
    NavigatorItem* title = page->getTitleItem();
    ASSERT_NE(title, nullptr);
    const CCSize bar = title->getContentSize();
    const CCPoint spot = title->convertToWorldSpace(CCPoint(bar.width - 115.f / 2, bar.height / 2));
    for (CCNode* line : {findLabel("排列顺序"), static_cast<CCNode*>(page->getSortKeyLabel())}) {
        ASSERT_NE(line, nullptr);
        const CCPoint at = line->getParent()->convertToWorldSpace(line->getPosition());
        EXPECT_NEAR(at.x, spot.x, 0.5);
        EXPECT_NEAR(at.y, spot.y, 0.5);
    }
    advance(6); // the glows
    EXPECT_TRUE(expectFrame("cards/warehouse_3"));
}

// A room the reply gives as the int's end: the empty cells stop at the
// collection's bound, and the count shows the room held to its place.
TEST_F(CardbrowseGLTest, ARoomAtTheIntsEndIsHeldToTheCollectionsBound) {
    stockCards(2, 1, /*capacity=*/INT_MAX);
    Cardbrowse* page = openWarehouse();
    ASSERT_NE(page, nullptr);
    EXPECT_STREQ(page->getCountLabel()->getString(), "3/9999");
    loadAll(page);
    EXPECT_EQ(page->getGridItem()->getChildrenCount(), Cardmanager::kMostCards);
    EXPECT_GT(page->getGridItem()->getContentSize().height, 0.f);
}

TEST_F(CardbrowseGLTest, LargeWarehouseBuildsFifteenCellsThenOneAFrame) {
    stockCards(3, 117, /*capacity=*/100, /*level=*/30);
    Cardbrowse* page = openWarehouse();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isLoading());
    EXPECT_LT(page->cellOrder().size(), 120u);
    loadAll(page);
    EXPECT_EQ(page->cellOrder().size(), 120u) << "more cards than the capacity: every card, no empty cell";
    EXPECT_EQ(page->getGridItem()->getChildrenCount(), 120u);
    EXPECT_EQ(values(page->cellOrder(), "attrNo"), values(expectedOrder("attrNo"), "attrNo"));
    EXPECT_STREQ(page->getCountLabel()->getString(), "120/100");
    page->scrollBy(1800);
    advance(1);
    EXPECT_TRUE(expectFrame("cards/warehouse_120_scrolled"));
}

TEST_F(CardbrowseGLTest, ThirtyCardsInElementOrder) {
    stockCards(4, 26, 40, 30);
    Cardbrowse* page = openWarehouse();
    ASSERT_NE(page, nullptr);
    loadAll(page);
    std::vector<std::string> order = page->cellOrder();
    ASSERT_EQ(order.size(), 30u);
    EXPECT_EQ(values(order, "attrNo"), values(expectedOrder("attrNo"), "attrNo"));
    EXPECT_STREQ(page->getCountLabel()->getString(), "30/40");
    advance(6);
    EXPECT_TRUE(expectFrame("cards/warehouse_30"));
}

TEST_F(CardbrowseGLTest, SortButtonCyclesTheSixKeysOnceEveryCellExists) {
    stockCards(2, 98, 120, 30);
    Cardbrowse* page = openWarehouse();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isLoading());
    page->onSortButton(nullptr);
    EXPECT_EQ(Cardbrowse::getSortTaps(), 0) << "a tap while cells still load does nothing";
    loadAll(page);

    CCNode* sort = page->getFixedLayer() ? findNode(Cardbrowse::kSortButtonTag) : nullptr;
    ASSERT_NE(sort, nullptr);
    const char* keys[] = {"ATK", "HP", "LEVEL", "RESTORE", "rarityNo", "attrNo"};
    const char* names[] = {"攻击", "HP", "LV.", "回复", "稀有度", "属性"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(keys[i]);
        tap(sort);
        advance(0.2);
        EXPECT_STREQ(Cardbrowse::getCurrentSortKey(), keys[i]);
        EXPECT_STREQ(page->getSortKeyLabel()->getString(), names[i]);
        EXPECT_EQ(values(page->cellOrder(), keys[i]), values(expectedOrder(keys[i]), keys[i]));
    }
    // The choice outlives the page: the next warehouse starts where this one ended.
    tap(sort);
    advance(0.2);
    page->goBack();
    ASSERT_TRUE(settleMenus());
    auto* again = dynamic_cast<Cardbrowse*>(tapRow("幻兽仓库"));
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->getSortKeyLabel()->getString(), "攻击");
}

TEST_F(CardbrowseGLTest, LongPressOpensTheCardsDetail) {
    std::vector<long long> cards = stockCards(1, 4, 20);
    Cardbrowse* page = openWarehouse();
    ASSERT_NE(page, nullptr);
    Cardsprite* picture = pictureOf(page, cards[3]);
    ASSERT_NE(picture, nullptr);
    tap(picture);
    advance(1);
    auto* detail = findNodeOfType<Carddetialinfo>(runningScene());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(cardAttribute(detail->getCard(), "card_index")->str(), text(cards[3]));
}

TEST_F(CardbrowseGLTest, TheDetailCoversTheTabBarAndTheTabTakesTheFirstTapOnceItIsGone) {
    std::vector<long long> cards = stockCards(1, 4, 20);
    Cardbrowse* page = openWarehouse();
    ASSERT_NE(page, nullptr);
    tapCard(page, cards[3]);
    advance(1);
    ASSERT_NE(findNodeOfType<Carddetialinfo>(runningScene()), nullptr);
    // The detail is drawn over the tab bar: a tap where the menu tab lies
    // under it is a tap on the detail, which closes.
    const CCPoint menuTab(293, 20);
    tap(menuTab);
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(findNodeOfType<Carddetialinfo>(runningScene()), nullptr);
    EXPECT_EQ(Navigator::shared()->currentTabIndex(), kNavigatorTabCards);
    EXPECT_EQ(topPage(), page);
    // The tab bar shows again and takes the very next tap.
    tap(menuTab);
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(Navigator::shared()->currentTabIndex(), kNavigatorTabMenu);
}

TEST_F(CardbrowseGLTest, NewCardsBlinkUntilTheirTimeIsOverAndTheBadgeIsCleared) {
    std::vector<long long> cards = stockCards(1, 2, 20);
    const long long fresh = addCard(7, 1); // got now
    sql("UPDATE cards SET got_time = " + std::to_string(serverNow - 2 * 86400) +
        " WHERE card_index = " + text(cards[2]));
    // The client's server clock: from a reply.
    JSONNode reply = JSONNode::object();
    reply.push_back("serverTime", JSONNode(serverNow + 60));
    TelCom::shared()->onReply(0, reply);
    CCUserSettings::sharedUserSettings()->setIntegerForKey("kGetNewCardKey", 3);
    openCardMenu();
    if (QMSprite* tabBadge = Navigator::shared()->getMenu()->getNewCardBadge())
        tabBadge->setNumber(3);
    auto* page = dynamic_cast<Cardbrowse*>(tapRow("幻兽仓库"));
    ASSERT_NE(page, nullptr);
    advance(0.2);
    auto badgeOf = [&](long long index) -> CCNode* {
        CCSprite* cell = page->getCell(text(index));
        if (!cell || !cell->getChildren())
            return nullptr;
        for (CCObject* child : *cell->getChildren())
            if (static_cast<CCNode*>(child)->numberOfRunningActions() > 0 &&
                dynamic_cast<Cardsprite*>(child) == nullptr)
                return static_cast<CCNode*>(child);
        return nullptr;
    };
    CCNode* badge = badgeOf(fresh);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badgeOf(cards[2]), nullptr) << "got two days ago";
    // A tag in the picture's top corner: the card's face stays in view.
    const CCRect mark = screenRect(badge);
    const CCRect card = screenRect(pictureOf(page, fresh));
    EXPECT_GE(mark.origin.x, card.origin.x);
    EXPECT_LE(CCRect::CCRectGetMaxX(mark), CCRect::CCRectGetMaxX(card) + 0.5f);
    EXPECT_LE(CCRect::CCRectGetMaxY(mark), CCRect::CCRectGetMaxY(card) + 0.5f);
    EXPECT_GE(mark.origin.y, CCRect::CCRectGetMidY(card) + card.size.height / 4);
    EXPECT_LE(mark.size.width * mark.size.height, card.size.width * card.size.height / 5);
    EXPECT_EQ(CCUserSettings::sharedUserSettings()->getIntegerForKey("kGetNewCardKey", -1), 0);
    EXPECT_EQ(Navigator::shared()->getMenu()->getNewCardBadge()->getNumber(), 0);
    // The tag at its brightest: the blink's pause between fading in and out.
    auto* tag = static_cast<CCSprite*>(badge);
    for (int i = 0; i < 240 && tag->getOpacity() < 255; ++i)
        advance(kFrameSeconds);
    ASSERT_EQ(tag->getOpacity(), 255);
    EXPECT_TRUE(expectFrame("cards/warehouse_new_card"));
}

TEST_F(CardbrowseGLTest, BrokenBagEntriesGiveOneCellEachAndZeros) {
    makePlayer();
    takeLogin();
    // Two cards under one index, one without rarity or price.
    JSONNode bag = *JSONNode::parse(
        R"([{"card_index":"41","card_id":"7","teamIdx":"0","cardData":{"LEVEL":"1","maxLevel":"20","attrNo":"1",)"
        R"("cardType":"11","ATK":"100","RESTORE":"10","spend":"4","HP":"300","NEXTEXP":"10","rarityNo":"2",)"
        R"("sellingPrice":"50","cardImage":"7"}},)"
        R"({"card_index":"41","card_id":"8","cardData":{"LEVEL":"1","maxLevel":"30","attrNo":"1",)"
        R"("cardType":"11","ATK":"150","RESTORE":"10","spend":"7","HP":"500","NEXTEXP":"10","cardImage":"8"}},)"
        R"({"card_index":"42","card_id":"9","cardData":{"LEVEL":"2","cardImage":"9"}}])");
    Cardmanager::sharedCardmanager()->setCards(bag);
    auto* menu = dynamic_cast<CardMenu*>(showMenus(kNavigatorTabCards));
    ASSERT_NE(menu, nullptr);
    auto* page = dynamic_cast<Cardbrowse*>(tapRow("幻兽仓库"));
    ASSERT_NE(page, nullptr);
    advance(6);
    std::vector<std::string> order = page->cellOrder();
    EXPECT_EQ(order, (std::vector<std::string>{"42", "41"})) << "no element reads as 0, before fire";
    auto* selection = new CCMutableArray<CCString*>();
    selection->autorelease();
    EXPECT_EQ(Cardbrowse::getSalePrice(selection), 0);
    CCString* missing = new CCString("42");
    missing->autorelease();
    selection->addObject(missing);
    EXPECT_EQ(Cardbrowse::getSalePrice(selection), 0) << "no price: nothing";
}

// A bag past the collection's bound, as a reply could bring it: the first
// cards up to the bound are the collection, said once, and the warehouse shows
// them, its count saying how many it holds.
TEST_F(CardbrowseGLTest, ABagPastItsBoundShowsTheCardsKept) {
    const size_t bag = Cardmanager::kMostCards + 25;
    stockCards(2, 0, /*capacity=*/static_cast<int>(bag)); // a warehouse that holds them all
    // The rest in one statement: cards of kinds 1 to 120 at level 1, outside the team.
    sql("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < " +
        std::to_string(bag - 2) +
        ") INSERT INTO cards (player_id, card_index, card_id, level, exp, team_idx, got_time) "
        "SELECT (SELECT id FROM players), (SELECT next_card FROM players) + i, 1 + i % 120, 1, 0, NULL, 0 "
        "FROM n");
    sql("UPDATE players SET next_card = next_card + " + std::to_string(bag - 2));
    LogCapture log;
    Cardbrowse* page = openWarehouse();
    ASSERT_NE(page, nullptr) << log.text();
    EXPECT_GE(log.count(CCLogLevel::Warning, "\"the card bag\" holds " + std::to_string(bag) +
                                                 " entries; the first " +
                                                 std::to_string(Cardmanager::kMostCards) + " are read"),
              1u)
        << log.text();
    EXPECT_EQ(Cardmanager::sharedCardmanager()->getCardCount(), Cardmanager::kMostCards);
    EXPECT_EQ(std::string(page->getCountLabel()->getString()),
              std::to_string(Cardmanager::kMostCards) + "/" + std::to_string(bag));
    // The team, the bag's first cards, is whole.
    EXPECT_NE(Cardmanager::sharedCardmanager()->getTeam()->getObjectAtIndex(1)->str(), "-1");
    // A grid of one cell a card kept, built a cell a frame.
    EXPECT_TRUE(page->isLoading());
    for (int i = 0; i < 60; ++i)
        advance(kFrameSeconds);
    EXPECT_GT(page->cellOrder().size(), 60u);
    EXPECT_LE(page->cellOrder().size(), Cardmanager::kMostCards);
}

} // namespace
