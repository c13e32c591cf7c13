// The cards tab's root page: its five rows and what each opens, the
// warehouse row's new-card badge, the tutorial's gates of main steps 2 (team)
// and 4 (combine) with the step's alert page on every second appearance, the
// guided warehouse's sort lines, and the COST redirect to the team editor.
#include <gtest/gtest.h>

#include "app/wiring/TutorialScreensInstall.h"
#include "battle/tutorial/NoviceAlertNavigateView.h"
#include "cards/Cardqueueview.h"
#include "common/pages/NavigatorItem.h"
#include "common/pages/NavigatorMenu.h"
#include "common/popups/DAlert.h"
#include "common/widgets/QMSprite.h"
#include "engine/support/CCLog.h"
#include "game/tutorial/Novice.h"
#include "tests/cards/WarehouseFixture.h"

namespace {

using cardscreen::WarehouseScreenTest;

class CardMenuGLTest : public WarehouseScreenTest {
protected:
    void SetUp() override {
        WarehouseScreenTest::SetUp();
        CardMenu::resetAppearances();
        installTutorialScreens();
    }
};

TEST_F(CardMenuGLTest, RowsOpenTheWarehouseInItsModes) {
    stockCards(2, 3, 20);
    CardMenu* menu = openCardMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->itemCount(), 5);
    EXPECT_FALSE(menu->getBadge()->getIsVisible()) << "no new cards";
    EXPECT_TRUE(expectFrame("cards/card_menu"));
    struct Case {
        const char* row;
        int mode;
        int selectionSize; // -1: none
    };
    const Case cases[] = {
        {"合成幻兽", Cardbrowse::kCombineMaster, 11},
        {"进化幻兽", Cardbrowse::kEvolvePick, -1},
        {"出售幻兽", Cardbrowse::kSell, 0},
        {"幻兽仓库", Cardbrowse::kBrowse, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        auto* page = dynamic_cast<Cardbrowse*>(tapRow(c.row));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->getMode(), c.mode);
        if (c.selectionSize < 0)
            EXPECT_EQ(page->getSelection(), nullptr);
        else
            EXPECT_EQ(strings(page->getSelection()),
                      std::vector<std::string>(static_cast<size_t>(c.selectionSize), "-1"));
        page->goBack();
        ASSERT_TRUE(settleMenus());
        EXPECT_EQ(topPage(), menu);
    }
    EXPECT_NE(dynamic_cast<Cardqueueview*>(tapRow("战队管理")), nullptr) << "the team row opens the editor";
}

TEST_F(CardMenuGLTest, BadgeShowsTheTabBarsNewCardCount) {
    stockCards(2, 3, 20);
    CardMenu* menu = openCardMenu();
    ASSERT_NE(menu, nullptr);
    Navigator::shared()->getMenu()->getNewCardBadge()->setNumber(4);
    Navigator::shared()->switchTo(kNavigatorTabHome);
    ASSERT_TRUE(settleMenus());
    Navigator::shared()->switchTo(kNavigatorTabCards);
    ASSERT_TRUE(settleMenus());
    EXPECT_TRUE(menu->getBadge()->getIsVisible());
    EXPECT_EQ(menu->getBadge()->getText(), "4");
    EXPECT_TRUE(expectFrame("cards/card_menu_badge"));
    // The warehouse clears it; the menu follows when it comes back.
    tapRow("幻兽仓库");
    topPage()->goBack();
    ASSERT_TRUE(settleMenus());
    EXPECT_FALSE(menu->getBadge()->getIsVisible());
}

TEST_F(CardMenuGLTest, TeamOverTheCostLimitSendsThePlayerToTheTeamEditor) {
    makePlayer();
    sql("DELETE FROM cards");
    addCard(23, 1, 0);
    addCard(4, 1, 1); // 18 + 12 of 20
    takeLogin();
    showMenus(kNavigatorTabCards);
    NavigatorViewGroup* cards = Navigator::shared()->currentGroup();
    EXPECT_EQ(cards->viewCount(), 2) << "the editor over the menu";
    EXPECT_NE(dynamic_cast<Cardqueueview*>(cards->topView()), nullptr);
}

TEST_F(CardMenuGLTest, TeamWithinTheLimitStaysOnTheMenu) {
    stockCards(2, 0, 20);
    CardMenu* menu = openCardMenu();
    EXPECT_EQ(topPage(), menu);
}

// Main step 2 allows the team row only, main step 4 the combine row only;
// evolve, sell and warehouse do nothing in either. The first appearance of
// the run pushes the step's alert page.
class CardMenuTutorialGLTest : public CardMenuGLTest {
protected:
    void checkStep(int mainStep, int alertType, const char* allowed) {
        makePlayer(mainStep);
        takeLogin();
        Novice::purge();
        ASSERT_TRUE(Novice::sharedNovice()->isMainStep(mainStep));
        EXPECT_EQ(Navigator::initialTab(), kNavigatorTabCards) << "the menus open on the cards tab";
        showMenus(kNavigatorTabCards);
        auto* alert = dynamic_cast<NoviceAlertNavigateView*>(topPage());
        ASSERT_NE(alert, nullptr) << "the first appearance: the step's alert page";
        EXPECT_EQ(alert->getType(), alertType);
        // The cards tab again: back to the menu, which now guides.
        Navigator::shared()->setDisabledTabs(0);
        Navigator::shared()->switchTo(kNavigatorTabCards);
        ASSERT_TRUE(settleMenus());
        auto* menu = dynamic_cast<CardMenu*>(topPage());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->getTutorialTarget(), mainStep == 2 ? menu->getTeamItem() : menu->getCombineItem());
        EXPECT_EQ(Navigator::shared()->getDisabledTabs(), 255u);
        for (const char* row :
             {"进化幻兽", "出售幻兽", "幻兽仓库", mainStep == 2 ? "合成幻兽" : "战队管理"}) {
            tapRow(row);
            EXPECT_EQ(topPage(), menu) << row;
        }
        NavigatorView* opened = tapRow(allowed);
        EXPECT_NE(opened, menu);
        if (mainStep == 4)
            EXPECT_NE(dynamic_cast<Cardbrowse*>(opened), nullptr);
        else
            EXPECT_NE(dynamic_cast<Cardqueueview*>(opened), nullptr);
    }
};

TEST_F(CardMenuTutorialGLTest, TeamStepAllowsTheTeamRowOnly) {
    checkStep(2, 1, "战队管理");
}

TEST_F(CardMenuTutorialGLTest, CombineStepAllowsTheCombineRowOnly) {
    checkStep(4, 2, "合成幻兽");
}

// A guided step hides the warehouse's sort button; the title bar still shows
// the sort order's two lines, which are its own.
TEST_F(CardMenuTutorialGLTest, GuidedWarehouseKeepsTheSortLinesOnItsTitleBar) {
    checkStep(4, 2, "合成幻兽");
    auto* page = dynamic_cast<Cardbrowse*>(topPage());
    ASSERT_NE(page, nullptr);
    // The step's two hints about the combine, one after the other.
    for (int i = 0; i < 4; ++i)
        if (DAlert* hint = findNodeOfType<DAlert>(runningScene())) {
            hint->onOk();
            advance(1.0);
        }
    EXPECT_EQ(findNodeOfType<DAlert>(runningScene()), nullptr);
    CCNode* sort = findNode(Cardbrowse::kSortButtonTag);
    ASSERT_NE(sort, nullptr);
    EXPECT_FALSE(sort->getIsVisible());
    const std::vector<std::string> title = labelTexts(page->getTitleItem());
    for (const char* line : {"排列顺序", "属性"})
        EXPECT_NE(std::find(title.begin(), title.end(), line), title.end()) << line;
    EXPECT_TRUE(expectFrame("cards/warehouse_guided"));
}

} // namespace
