// The card catalogue: kinds in the order of their number, each shown as never
// met, met or owned as the player's record says, loaded a cell a tick after
// the first 30 and stopped when the page goes; one detail view at a time.
#include <gtest/gtest.h>

#include <algorithm>

#include "cards/Carddetialinfo.h"
#include "cards/Cardguide.h"
#include "common/cards/Cardsprite.h"
#include "common/header/Userinfo.h"
#include "net/resources/LocalizedStrings.h"
#include "tests/cards/CardsFixture.h"

namespace {

using cardscreen::CardsScreenTest;

// These checks need no player or server, so they run without the fixture: the sort order and the
// grid's layout arithmetic. A text that is not a number counts as 0, which puts "x" ahead of "1",
// and "100" follows "10" by value, not by spelling.
TEST(CardguideTest, IdsSortByNumberAndTheGridHasARowToSpare) {
    std::vector<std::string> ids = {"100", "9", "10", "244", "1", "x"};
    std::stable_sort(ids.begin(), ids.end(), compareCardIdNumeric);
    EXPECT_EQ(ids, (std::vector<std::string>{"x", "1", "9", "10", "100", "244"})) << "no number sorts as 0";
    struct Case {
        size_t count;
        float height;
    };
    // The expected heights follow 140 + 120 * (count / 5) in whole division. Four cells give 140,
    // but five already give 260 although they fill just one row, so a full last row leaves an
    // empty one under it.
    for (const Case& c : {Case{0, 140}, Case{4, 140}, Case{5, 260}, Case{10, 380}, Case{1000, 24140}})
        EXPECT_FLOAT_EQ(Cardguide::gridHeightFor(c.count), c.height) << c.count;
    // Centres are 114 apart across and 120 apart down, starting 90 from the left and 50 below the
    // top of the grid. Cell 7 is column 2 of row 1: x = 90 + 2 * 114 = 318, y = 380 - 50 - 120 =
    // 210.
    EXPECT_TRUE(CCPoint::CCPointEqualToPoint(Cardguide::cellCentre(0, 380), CCPoint(90, 330)));
    EXPECT_TRUE(CCPoint::CCPointEqualToPoint(Cardguide::cellCentre(4, 380), CCPoint(546, 330)));
    EXPECT_TRUE(CCPoint::CCPointEqualToPoint(Cardguide::cellCentre(7, 380), CCPoint(318, 210)));
}

class CardguideGLTest : public CardsScreenTest {
protected:
    // A player who owns the starting cards and has met kinds 30 and 31.
    Cardguide* openCatalogue() {
        makePlayer();
        markGot(30, 0);
        markGot(31, 0);
        takeLogin();
        NavigatorView* root = showMenus(kNavigatorTabMenu);
        EXPECT_NE(root, nullptr);
        Cardguide* page = Cardguide::create(root->getGroup());
        EXPECT_NE(page, nullptr);
        if (page)
            page->push();
        // Returned without settling, so the caller can still catch the page while it loads.
        return page;
    }
    // Cells come in child order, which the tests match index by index with getIds(). A grid with
    // no children yet gives an empty list.
    static std::vector<CCNode*> cells(Cardguide* page) {
        std::vector<CCNode*> out;
        if (page->getGridRow() && page->getGridRow()->getChildren())
            for (CCObject* child : *page->getGridRow()->getChildren())
                out.push_back(static_cast<CCNode*>(child));
        return out;
    }
    // The catalogue's tip shown again from its start, a fixed time ago.
    void showCardsHeaderTipForFrame() {
        showHeaderTip(getLocalizedString("浏览游戏中遇到过、获得过的所有幻兽。").c_str(), 0);
        advance(1.0);
    }
    // Null when no detail view is in the scene, so it serves to check both opening and closing.
    Carddetialinfo* detail() const { return findNodeOfType<Carddetialinfo>(runningScene()); }
};

TEST_F(CardguideGLTest, MarksFollowWhatThePlayerHasMetAndOwns) {
    Cardguide* page = openCatalogue();
    ASSERT_NE(page, nullptr);
    const std::vector<std::string>& ids = page->getIds();
    ASSERT_EQ(ids.size(), 130u) << "the shipped catalogue, with a gap before 244";
    EXPECT_EQ(ids.front(), "1");
    EXPECT_EQ(ids.back(), "244");
    EXPECT_EQ(cells(page).size(), size_t(Cardguide::kCellsAtOnce)) << "the first cells at once";
    // 130 kinds less the first 30 leave 100 cells, one a tick, and six seconds must cover them
    // all.
    advance(6.0);
    const std::vector<CCNode*> built = cells(page);
    ASSERT_EQ(built.size(), ids.size()) << "one more a tick";
    EXPECT_EQ(page->getActionByTag(Cardguide::kLoadingActionTag), nullptr) << "the loading ended";

    Cardmanager* cards = Cardmanager::sharedCardmanager();
    int owned = 0, met = 0, never = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        // 0 is never met, 1 met but not owned, 2 owned.
        const int state = cards->getCardGotState(std::atoi(ids[i].c_str()));
        auto* picture = dynamic_cast<Cardsprite*>(built[i]);
        // Cell positions are half the layout's units: cell 4 has its centre at 546 and stands at
        // 273. Only x is compared, so the height passed can be 0.
        EXPECT_EQ(built[i]->getPosition().x * 2, Cardguide::cellCentre(int(i), 0).x);
        if (state == 0) {
            ++never;
            EXPECT_EQ(picture, nullptr) << "a kind never met is an empty frame";
            continue;
        }
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->getTag(), std::atoi(ids[i].c_str()));
        auto* art = dynamic_cast<CCSprite*>(picture->getChildByTag(9527));
        ASSERT_NE(art, nullptr);
        EXPECT_EQ(art->getOpacity(), state == 1 ? 180 : 255);
        // Not every picture has a glow; where there is one, it may show only on an owned kind.
        if (CCNode* glow = picture->getChildByTag(350)) {
            EXPECT_EQ(glow->getIsVisible(), state == 2);
        }
        ++(state == 1 ? met : owned);
    }
    EXPECT_EQ(met, 2);
    // DISTINCT because several copies of one kind fill a single cell.
    EXPECT_EQ(owned, int(count("SELECT COUNT(DISTINCT card_id) FROM cards")));
    EXPECT_EQ(never, int(ids.size()) - met - owned);
}

TEST_F(CardguideGLTest, FramesOfTheTopAndTheScrolledCatalogue) {
    Cardguide* page = openCatalogue();
    ASSERT_NE(page, nullptr);
    advance(6.0);
    // Restarted after the loading, so the tip is at the same point of its run in each recorded
    // frame.
    showCardsHeaderTipForFrame();
    EXPECT_TRUE(expectFrame("cards/catalogue_top"));
    page->scrollBy(560); // the met kinds 30 and 31 in view
    advance(1.0);
    EXPECT_TRUE(expectFrame("cards/catalogue_scrolled"));
}

TEST_F(CardguideGLTest, OneDetailViewAtATime) {
    Cardguide* page = openCatalogue();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(settleMenus());
    std::vector<Cardsprite*> pictures;
    // Kinds never met are plain frames, not Cardsprites, and are left out here.
    for (CCNode* cell : cells(page))
        if (auto* picture = dynamic_cast<Cardsprite*>(cell))
            pictures.push_back(picture);
    ASSERT_GE(pictures.size(), 2u);
    tap(pictures[0]);
    tap(pictures[1]);
    advance(1.0);
    ASSERT_NE(detail(), nullptr);
    EXPECT_FALSE(page->isTapAllowed());
    EXPECT_EQ(detail()->getCard(),
              Cardmanager::sharedCardmanager()->getCatalogueCardById(pictures[0]->getTag()));
    // Calling the handler directly goes round the touch handling, so the page itself has to refuse
    // the second card while a detail view is open.
    page->onCardTapped(pictures[1]);
    EXPECT_EQ(detail()->getCard(),
              Cardmanager::sharedCardmanager()->getCatalogueCardById(pictures[0]->getTag()));

    const CCRect bar = screenRect(detail()->getTitleItem());
    // The back button sits at the left end of the title bar, hence a tenth of its width.
    tap(CCPoint(bar.origin.x + bar.size.width * 0.1f, bar.origin.y + bar.size.height / 2));
    advance(1.5);
    EXPECT_EQ(detail(), nullptr);
    EXPECT_TRUE(page->isTapAllowed());
}

TEST_F(CardguideGLTest, LeavingStopsTheLoadingForGood) {
    Cardguide* page = openCatalogue();
    ASSERT_NE(page, nullptr);
    // Keeps the page alive after it leaves the scene, since its cells and actions are read until
    // the release at the end.
    page->retain();
    // Short enough that the loading is still under way when the page goes; the count below the
    // full catalogue confirms it.
    advance(0.2);
    page->goBack();
    advance(2.0);
    const size_t built = cells(page).size();
    EXPECT_LT(built, page->getIds().size());
    EXPECT_EQ(page->getActionByTag(Cardguide::kLoadingActionTag), nullptr);
    // A loading action that was still running would add cells in this time.
    advance(2.0);
    EXPECT_EQ(cells(page).size(), built);
    page->release();
}

} // namespace
