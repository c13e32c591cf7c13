// Every card grid of the card screens scrolls under a finger that goes down on
// a card: the grid carries the card along under the finger, and the lift
// opens and selects nothing; a tap on the card where it is drawn still does.
// Through the real touch dispatch, on grids long enough to scroll.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cards/CardOverview.h"
#include "cards/Carddetialinfo.h"
#include "cards/Cardguide.h"
#include "tests/cards/WarehouseFixture.h"
#include "tests/support/CardsInPanel.h"

namespace {

using cardscreen::WarehouseScreenTest;

class ScrollingCardGridsGLTest : public WarehouseScreenTest, public testing::WithParamInterface<const char*> {
protected:
    // What a tap on a card may do: open a pop-up or another page, or change
    // the warehouse's selection.
    struct Outcome {
        bool overview = false;
        bool detail = false;
        bool box = false;
        NavigatorView* top = nullptr;
        std::vector<std::string> selection;
        bool operator==(const Outcome&) const = default;
    };
    Outcome outcome() {
        Outcome seen;
        seen.overview = findNodeOfType<CardOverview>(runningScene()) != nullptr;
        seen.detail = findNodeOfType<Carddetialinfo>(runningScene()) != nullptr;
        seen.box = openBox() != nullptr;
        seen.top = topPage();
        if (auto* warehouse = dynamic_cast<Cardbrowse*>(seen.top))
            seen.selection = strings(warehouse->getSelection());
        return seen;
    }
    size_t tapSounds() const { return std::count(sounds().begin(), sounds().end(), "effect 4.mp3"); }
    // The card of the page's scrolling panel drawn nearest to scene height y.
    Cardsprite* cardNear(NavigatorView* page, float y) {
        return cardsinpanel::nearestTo(page->getPanel(), y, screenCentre);
    }
    // The grid of that name, over a player's bag of 40 cards (one in the
    // team) or, for the catalogue, 40 kinds owned; its page.
    NavigatorView* openGrid(const std::string& grid) {
        if (grid == "catalogue") {
            makePlayer();
            for (int kind = 1; kind <= 40; ++kind)
                markGot(kind, 1);
            takeLogin();
            NavigatorView* root = showMenus(kNavigatorTabMenu);
            Cardguide* page = root ? Cardguide::create(root->getGroup()) : nullptr;
            if (page)
                page->push();
            return page;
        }
        stockCards(1, 39, 60);
        if (grid == "team") {
            openCardMenu();
            Cardbrowse* page = Cardbrowse::create(Cardbrowse::kTeamPick, topPage()->getGroup(), 3);
            if (page)
                page->push();
            return page;
        }
        const std::string row = grid == "sale"        ? "出售幻兽"
                                : grid == "fusion"    ? "合成幻兽"
                                : grid == "evolution" ? "进化幻兽"
                                                      : "幻兽仓库";
        return openWarehouse(row);
    }
};

const char* const kGrids[] = {"catalogue", "warehouse", "sale", "fusion", "evolution", "team"};

TEST_P(ScrollingCardGridsGLTest, ADragThatScrollsTheGridOpensNothingAndATapOnTheCardStillDoes) {
    NavigatorView* page = openGrid(GetParam());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(settleMenus());
    advance(6.0); // every cell built
    ASSERT_GT(page->getScrollMaximum() - page->getScrollMinimum(), 200) << "a grid that scrolls";

    Cardsprite* card = cardNear(page, 250);
    ASSERT_NE(card, nullptr);
    const Outcome before = outcome();
    const size_t soundsBefore = tapSounds();
    dragListByCardThenTapIt(page, card, [&] {
        EXPECT_EQ(outcome(), before) << "the drag opened or selected something";
        EXPECT_EQ(tapSounds(), soundsBefore);
    });
    EXPECT_NE(outcome(), before) << "a tap on the card did nothing";
    EXPECT_EQ(tapSounds(), soundsBefore + 1);
}

INSTANTIATE_TEST_SUITE_P(EveryCardGrid, ScrollingCardGridsGLTest, testing::ValuesIn(kGrids),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace
