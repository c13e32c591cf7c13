// The tutorial's last lesson as the player meets it on the menus: the gems
// page and the gold-summon page over the summon tab, the tutorial's own draw
// on the local game server, the rare card's box, the way back to the summon
// tab and the closing page, and the server's record showing the tutorial done.
#include "battle/tutorial/NoviceAlertNavigateView.h"
#include "game/tutorial/NoviceScript.h"
#include "cards/LotteryAnimationBase.h"
#include "cards/LotteryView.h"
#include "common/pages/NavigatorMenu.h"
#include "common/popups/DAlert.h"
#include "common/widgets/CCButton.h"
#include "engine/menus/CCMenu.h"
#include "net/resources/LocalizedStrings.h"
#include "tests/battle/tutorial/screens/TutorialScreenFixture.h"

namespace {

using tutorialscreen::TutorialScreenTest;

class TutorialSummonLessonTest : public TutorialScreenTest {
protected:
    static bool at(int main, int single) { return Novice::sharedNovice()->isStep(main, single); }
    // The one item of the alert page's OK menu, or null.
    static CCNode* okButton(NavigatorView* page) {
        CCNode* menu = page ? page->getChildByTag(NoviceAlertNavigateView::kOkMenuTag) : nullptr;
        CCArray* items = menu ? menu->getChildren() : nullptr;
        return items && items->count() == 1 ? static_cast<CCNode*>(items->objectAtIndex(0)) : nullptr;
    }
    LotteryAnimationBase* animation() {
        CCArray* children = runningScene()->getChildren();
        return children ? dynamic_cast<LotteryAnimationBase*>(children->objectAtIndex(0)) : nullptr;
    }
    DAlert* speechBox() {
        CCArray* children = runningScene() ? runningScene()->getChildren() : nullptr;
        for (unsigned int i = 0; children && i < children->count(); ++i)
            if (auto* box = dynamic_cast<DAlert*>(children->objectAtIndex(i)))
                return box;
        return nullptr;
    }
    long long cardCount() {
        GameStatement query(*db, "SELECT COUNT(*) FROM cards");
        return query.step() ? query.integer(0) : -1;
    }
};

TEST_F(TutorialSummonLessonTest, TheSummonLessonDrawsTheRareCardAndFinishesTheTutorialOnTheServer) {
    logInAt(7);
    sql("UPDATE players SET bag_max = 200");
    const long long gems = playerValue("gems");
    const long long cards = cardCount();
    showMenus(kNavigatorTabSummons);

    // (7,1): the gems page; its OK brings the gold-summon page (7,2).
    auto* gemsPage = dynamic_cast<NoviceAlertNavigateView*>(topPage());
    ASSERT_NE(gemsPage, nullptr);
    ASSERT_TRUE(at(7, 1));
    tap(okButton(gemsPage));
    ASSERT_TRUE(settleMenus());
    ASSERT_TRUE(at(7, 2));

    // The summon tab, the one left open, brings the summon page back: (7,3).
    ASSERT_TRUE(Navigator::shared()->switchTo(kNavigatorTabSummons));
    ASSERT_TRUE(settleMenus());
    ASSERT_NE(dynamic_cast<LotteryView*>(topPage()), nullptr);
    ASSERT_TRUE(at(7, 3));

    // The tutorial's draw: one rare card, no gems spent, the progress reported.
    tap(findLabel("黄金召唤"));
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(playerValue("gems"), gems) << "the tutorial's draw is free";
    EXPECT_EQ(cardCount(), cards + 1);
    LotteryAnimationBase* layer = animation();
    ASSERT_NE(layer, nullptr);

    // (7,4): the rare card's box once its panel stands.
    tap(CCPoint(160, 279)); // start
    for (int i = 0; i < 900 && !speechBox(); ++i)
        advance(kFrameSeconds);
    ASSERT_NE(speechBox(), nullptr);
    EXPECT_TRUE(at(7, 4));
    EXPECT_NE(findLabel(getLocalizedString(noviceGuideText(7, 4))), nullptr);
    advance(0.5); // popped in
    tap(speechBox()->getOkButton());
    advance(0.5);
    EXPECT_TRUE(at(7, 5)) << Novice::sharedNovice()->getMainStep() << ","
                          << Novice::sharedNovice()->getSingleStep();

    // A tap on the finished animation: back to the summon tab, the closing
    // page, and main step 7 closed on the server.
    tap(CCPoint(160, 350));
    advance(1.5);
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(Navigator::shared()->currentTabIndex(), kNavigatorTabSummons);
    auto* last = dynamic_cast<NoviceAlertNavigateView*>(topPage());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getType(), 5);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(playerValue("mission_idx"), 99);
    EXPECT_FALSE(Novice::sharedNovice()->isActive());

    // Its OK opens every tab and goes to the tasks.
    ASSERT_NE(okButton(last), nullptr);
    tap(okButton(last));
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(Navigator::shared()->getDisabledTabs(), 0u);
    EXPECT_EQ(Navigator::shared()->currentTabIndex(), kNavigatorTabTasks);
}

} // namespace
