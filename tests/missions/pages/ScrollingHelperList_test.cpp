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

    dragListByCardThenTapIt(page, card, [&] {
        EXPECT_FALSE(overviewShown()) << "the drag opened the card";
        EXPECT_EQ(topPage(), page) << "the drag chose a helper";
    });
    EXPECT_TRUE(overviewShown()) << "a tap on the card opens its summary";
}

} // namespace
