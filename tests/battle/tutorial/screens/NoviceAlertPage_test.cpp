// The tutorial's alert page: its five texts on the alert panel without title
// or back button, the OK button its opener asks for (once), the tabs it leaves
// open and the arrow it shows when it has appeared and hides when it goes.
#include <algorithm>

#include "app/shell/DesktopShell.h"
#include "battle/tutorial/NoviceAlertNavigateView.h"
#include "common/pages/NavigatorItem.h"
#include "engine/menus/CCMenu.h"
#include "services/PlatformServices.h"
#include "tests/battle/tutorial/screens/TutorialScreenFixture.h"

namespace {

using tutorialscreen::TutorialScreenTest;

class NoviceAlertPageTest : public TutorialScreenTest {
protected:
    bool shellDid(const std::string& request) {
        return std::find(shellRequests().begin(), shellRequests().end(), request) != shellRequests().end();
    }
    NoviceAlertNavigateView* pushPage(int type) {
        NoviceAlertNavigateView* page =
            NoviceAlertNavigateView::create(Navigator::shared()->currentGroup(), type);
        EXPECT_NE(page, nullptr);
        if (page)
            page->push();
        EXPECT_TRUE(settleMenus());
        return page;
    }
    // The OK button of the page (the one item of its menu 111), or null.
    CCNode* okButton(NavigatorView* page) {
        CCNode* menu = page ? page->getChildByTag(NoviceAlertNavigateView::kOkMenuTag) : nullptr;
        CCArray* items = menu ? menu->getChildren() : nullptr;
        return items && items->count() == 1 ? static_cast<CCNode*>(items->objectAtIndex(0)) : nullptr;
    }
    static int menusTagged(NavigatorView* page, int tag) {
        int found = 0;
        CCArray* children = page->getChildren();
        for (unsigned int i = 0; children && i < children->count(); ++i)
            found += static_cast<CCNode*>(children->objectAtIndex(i))->getTag() == tag;
        return found;
    }
};

TEST_F(NoviceAlertPageTest, TheSummonLessonOpensTheGemsPageWhoseOkLeadsToTheGoldSummon) {
    logInAt(7);
    showMenus(4);
    auto* gems = dynamic_cast<NoviceAlertNavigateView*>(topPage());
    ASSERT_NE(gems, nullptr) << "the summon page at (7,0) pushes the gems page";
    EXPECT_EQ(gems->getType(), 3);
    EXPECT_TRUE(Novice::sharedNovice()->isStep(7, 1));
    EXPECT_EQ(Navigator::shared()->getDisabledTabs(), 255u);
    EXPECT_TRUE(shellDid("showArrowWithPoint 288 432 0"));
    EXPECT_FALSE(gems->getTitleItem() && gems->getTitleItem()->getIsVisible()) << "no title, no back button";
    EXPECT_TRUE(expectFrame("tutorial/alert_page_3"));

    ASSERT_NE(okButton(gems), nullptr);
    tap(okButton(gems));
    EXPECT_TRUE(settleMenus());
    auto* gold = dynamic_cast<NoviceAlertNavigateView*>(topPage());
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->getType(), 4);
    EXPECT_TRUE(Novice::sharedNovice()->isStep(7, 2));
    EXPECT_EQ(okButton(gold), nullptr) << "type 4 has no OK";
    EXPECT_EQ(Navigator::shared()->getDisabledTabs(), ~(1u << 4));
    EXPECT_TRUE(shellDid("showArrowWithPoint 240 40 0"));
    EXPECT_TRUE(expectFrame("tutorial/alert_page_4"));
}

// The gems page's arrow, drawn by the desktop's shell, points up at the
// header's gem counter from below it, whole at the top of its bounce.
TEST_F(NoviceAlertPageTest, TheGemsPageArrowPointsUpAtTheGemCounter) {
    DesktopShell::install();
    logInAt(7);
    showMenus(4);
    ASSERT_NE(dynamic_cast<NoviceAlertNavigateView*>(topPage()), nullptr);
    ASSERT_NE(DesktopShell::shared()->getArrow(), nullptr);
    advance(0.7);
    EXPECT_TRUE(expectFrame("tutorial/alert_page_3_arrow"));
    hideGuideArrow();
}

TEST_F(NoviceAlertPageTest, TheCardLessonPagesPointAtTheCardsTabAndHideTheArrowWhenLeft) {
    logInAt(2);
    showMenus(1);
    for (int type : {1, 2}) {
        SCOPED_TRACE(type);
        NoviceAlertNavigateView* page = pushPage(type);
        EXPECT_EQ(Navigator::shared()->getDisabledTabs(), ~(1u << 2));
        EXPECT_TRUE(shellDid("showArrowWithPoint 140 40 0"));
        EXPECT_TRUE(expectFrame("tutorial/alert_page_" + std::to_string(type)));
        EXPECT_EQ(okButton(page), nullptr);
        const size_t before = shellRequests().size();
        page->goBack();
        EXPECT_TRUE(settleMenus());
        // The page hides its arrow as it goes (the page it uncovers may point again).
        ASSERT_GT(shellRequests().size(), before);
        EXPECT_EQ(shellRequests()[before], "hiddenArrow");
    }
    // Left by a tab switch: the arrow goes at once.
    pushPage(1);
    ASSERT_TRUE(Navigator::shared()->switchTo(2));
    EXPECT_EQ(shellRequests().back(), "hiddenArrow");
    EXPECT_TRUE(settleMenus());
}

TEST_F(NoviceAlertPageTest, TheLastPageLeavesTheTabsAndItsOkButtonStandsOnce) {
    logInAt(8);
    showMenus(1);
    Navigator::shared()->setDisabledTabs(0);
    NoviceAlertNavigateView* page = pushPage(5);
    EXPECT_EQ(Navigator::shared()->getDisabledTabs(), 0u);
    EXPECT_EQ(okButton(page), nullptr) << "no call-back, no button";
    page->showOkButton();
    EXPECT_EQ(okButton(page), nullptr);

    int okPressed = 0;
    struct Counter : CCObject {
        int* count = nullptr;
        void pressed() { ++*count; }
    } counter;
    counter.count = &okPressed;
    page->setOkCallback(&counter, callfunc_selector(Counter::pressed));
    page->showOkButton();
    EXPECT_EQ(menusTagged(page, NoviceAlertNavigateView::kOkMenuTag), 1);
    advance(0.2);
    EXPECT_TRUE(expectFrame("tutorial/alert_page_5"));
    tap(okButton(page));
    EXPECT_EQ(okPressed, 1);
    page->goBack();
    EXPECT_TRUE(settleMenus());

    // A type the script does not know shows no text.
    EXPECT_STREQ(NoviceAlertNavigateView::textOfType(6), "");
    EXPECT_STREQ(NoviceAlertNavigateView::textOfType(0), "");
}

} // namespace
