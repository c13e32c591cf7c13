#pragma once
// The card warehouse and the card menu against the local game server: a
// player whose bag is made card by card, the cards tab open on its menu, the
// warehouse opened from the menu's rows as a player opens it.
#include <algorithm>
#include <string>
#include <vector>

#include "cards/CardMenu.h"
#include "cards/CardOverview.h"
#include "cards/Cardbrowse.h"
#include "common/cards/Cardsprite.h"
#include "common/popups/CCPopBox.h"
#include "engine/menus/CCMenuItem.h"
#include "tests/cards/CardsFixture.h"

namespace cardscreen {

class WarehouseScreenTest : public CardsScreenTest {
protected:
    void SetUp() override {
        CardsScreenTest::SetUp();
        // The run's sort order starts at "属性" in every test.
        Cardbrowse::resetSortOrder();
    }

    // The player's bag: `team` cards in team slots 0.., then `others` more,
    // kinds and levels spread over the catalogue; all old enough to show no
    // new-card badge. The capacity is `capacity` (0: the server's).
    std::vector<long long> stockCards(int team, int others, int capacity = 0, int level = 1) {
        makePlayer(); // past the tutorial
        sql("DELETE FROM cards");
        if (capacity > 0)
            sql("UPDATE players SET bag_max = " + std::to_string(capacity));
        sql("UPDATE players SET level = " + std::to_string(level));
        std::vector<long long> indexes;
        for (int i = 0; i < team + others; ++i) {
            const int kind = 1 + (i * 7) % 120;
            const int maxLevel = gametest::shippedContent().card(kind)->maxLevel;
            indexes.push_back(addCard(kind, std::min(maxLevel, 1 + i % 9), i < team ? i : -1));
        }
        sql("UPDATE cards SET got_time = 0");
        return indexes;
    }
    // One card of that kind and level outside the team; its index.
    long long oneCard(int kind, int level = 1) {
        const long long index = addCard(kind, level);
        sql("UPDATE cards SET got_time = 0 WHERE card_index = " + std::to_string(index));
        return index;
    }

    // The cards tab on its menu.
    CardMenu* openCardMenu() {
        takeLogin();
        auto* menu = dynamic_cast<CardMenu*>(showMenus(kNavigatorTabCards));
        EXPECT_NE(menu, nullptr) << "the cards tab's root is the card menu";
        return menu;
    }
    // A menu row by its label, tapped; the page on top after the slides.
    NavigatorView* tapRow(const std::string& label) {
        CCNode* row = findLabel(label);
        EXPECT_NE(row, nullptr) << label;
        if (!row)
            return nullptr;
        if (NavigatorView* page = topPage())
            scrollTo(page, row);
        tap(row);
        EXPECT_TRUE(settleMenus());
        return topPage();
    }
    // The warehouse from the menu's row.
    Cardbrowse* openWarehouse(const std::string& row = "幻兽仓库") {
        openCardMenu();
        auto* page = dynamic_cast<Cardbrowse*>(tapRow(row));
        EXPECT_NE(page, nullptr) << row;
        return page;
    }
    // Frames until the loader has built every cell.
    void loadAll(Cardbrowse* page) {
        for (int i = 0; i < 400 && page->isLoading(); ++i)
            advance(kFrameSeconds);
        EXPECT_FALSE(page->isLoading());
    }
    Cardsprite* pictureOf(Cardbrowse* page, long long index) {
        CCSprite* cell = page->getCell(std::to_string(index));
        return cell ? findNodeOfType<Cardsprite>(cell) : nullptr;
    }
    // A card's picture tapped (scrolled into view first).
    void tapCard(Cardbrowse* page, long long index) {
        Cardsprite* picture = pictureOf(page, index);
        ASSERT_NE(picture, nullptr) << "no cell for card " << index;
        scrollTo(page, picture);
        tap(picture);
        advance(0.1);
    }
    void scrollTo(NavigatorView* page, CCNode* node) {
        for (int i = 0; i < 40; ++i) {
            const CCRect box = screenRect(node);
            // The page's content band: scene y 85 to 413 (design 170 to 827).
            if (box.origin.y > 140 && box.origin.y + box.size.height < 400)
                return;
            page->scrollBy(box.origin.y < 140 ? 120 : -120);
            advance(kFrameSeconds);
        }
    }
    bool shaded(Cardbrowse* page, long long index) {
        CCSprite* cell = page->getCell(std::to_string(index));
        return cell && cell->getChildByTag(Cardbrowse::kShadeTag);
    }
    // The confirmation overlay's action ("选择"), as the player taps it.
    void confirmOverview() {
        auto* overview = findNodeOfType<CardOverview>(runningScene());
        ASSERT_NE(overview, nullptr) << "no confirmation";
        advance(0.5);
        overview->onActionButton(nullptr);
        EXPECT_TRUE(settleMenus());
    }
    CCPopBox* openBox() {
        CCPopBox* found = nullptr;
        for (CCObject* child : *runningScene()->getChildren())
            if (auto* box = dynamic_cast<CCPopBox*>(child))
                if (!box->isClosing())
                    found = box;
        return found;
    }
    // The texts of the box on top, for messages.
    std::vector<std::string> boxTexts() { return labelTexts(openBox()); }
    static std::vector<std::string> strings(CCMutableArray<CCString*>* list) {
        std::vector<std::string> out;
        if (list)
            for (CCString* s : *list)
                out.push_back(s->str());
        return out;
    }
    static std::string text(long long index) { return std::to_string(index); }
    std::vector<std::string> team() { return strings(Cardmanager::sharedCardmanager()->getTeam()); }
};

} // namespace cardscreen
