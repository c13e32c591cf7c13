// The helper choice before a task scrolls under a finger that goes down on a
// helper's card: the list carries the card along under the finger and the
// lift neither opens the card nor chooses the helper; a tap on the card where
// it is drawn still opens its summary. Through the real touch dispatch.
#include <vector>

#include "cards/CardOverview.h"
#include "engine/nodes/CCScene.h"
#include "missions/pages/FriendsHelpSelectView.h"
#include "missions/pages/Tasklist.h"
#include "tests/missions/pages/MissionPagesFixture.h"
#include "tests/support/CardsInPanel.h"

namespace {

using missionpages::MissionPagesTest;

class ScrollingHelperListGLTest : public MissionPagesTest {
protected:
    bool overviewShown() const { return findNodeOfType<CardOverview>(runningScene()) != nullptr; }
};

TEST_F(ScrollingHelperListGLTest, ADragThatScrollsTheListOpensAndChoosesNothingAndATapOnTheCardStillOpensIt) {
    FriendsHelpSelectView* page = openHelperChoice();
    ASSERT_NE(page, nullptr);
    ASSERT_GT(page->getScrollMaximum() - page->getScrollMinimum(), 200) << "a list that scrolls";
    Cardsprite* card = cardsinpanel::nearestTo(page->getPanel(), 250, screenCentre);
    ASSERT_NE(card, nullptr);

    const CCPoint panelAtStart = page->getPanel()->getPositionInPixels();
    const CCPoint down = screenCentre(card);
    const CCPoint lift(down.x, down.y + 80);
    drag(down, lift);
    EXPECT_GE(screenCentre(card).y, lift.y - 2) << "the list carried the card along under the finger";
    pass(1.0); // longer than a long press
    EXPECT_FALSE(overviewShown()) << "the drag opened the card";
    EXPECT_EQ(topPage(), page) << "the drag chose a helper";

    page->getPanel()->stopAllActions();                  // the fling
    page->getPanel()->setPositionInPixels(panelAtStart); // the card where it was
    pass(1.0);
    ASSERT_NEAR(screenCentre(card).y, down.y, 1);
    tap(down);
    pass(1.0);
    EXPECT_TRUE(overviewShown()) << "a tap on the card opens its summary";
}

} // namespace
