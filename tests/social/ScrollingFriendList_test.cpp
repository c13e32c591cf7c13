// The friend list scrolls under a finger that goes down on a friend's leader
// card: the list carries the card along under the finger and the lift opens
// nothing; a tap on the card where it is drawn still opens its summary.
// Through the real touch dispatch, on a list long enough to scroll.
#include <string>

#include "cards/CardOverview.h"
#include "engine/nodes/CCScene.h"
#include "social/FriendListView.h"
#include "tests/social/FriendsFixture.h"
#include "tests/support/CardsInPanel.h"

namespace {

using friendscreens::FriendsScreenTest;

class ScrollingFriendListGLTest : public FriendsScreenTest {
protected:
    bool overviewShown() const { return findNodeOfType<CardOverview>(runningScene()) != nullptr; }
};

TEST_F(ScrollingFriendListGLTest, ADragThatScrollsTheListOpensNoCardAndATapOnTheCardStillDoes) {
    for (int uid = 900001; uid <= 900012; ++uid)
        befriend(std::to_string(uid));
    openHub();
    auto* page = dynamic_cast<FriendListView*>(openFromHub(1));
    ASSERT_NE(page, nullptr);
    ASSERT_GT(page->getScrollMaximum() - page->getScrollMinimum(), 200) << "a list that scrolls";
    Cardsprite* card = cardsinpanel::nearestTo(page->getPanel(), 250, screenCentre);
    ASSERT_NE(card, nullptr);

    const CCPoint panelAtStart = page->getPanel()->getPositionInPixels();
    const CCPoint down = screenCentre(card);
    const CCPoint lift(down.x, down.y + 80);
    drag(down, lift);
    EXPECT_GE(screenCentre(card).y, lift.y - 2) << "the list carried the card along under the finger";
    advance(1.0); // longer than a long press
    EXPECT_FALSE(overviewShown()) << "the drag opened the card";
    EXPECT_EQ(topPage(), page);

    page->getPanel()->stopAllActions();                  // the fling
    page->getPanel()->setPositionInPixels(panelAtStart); // the card where it was
    advance(1.0);
    ASSERT_NEAR(screenCentre(card).y, down.y, 1);
    tap(down);
    advance(1.0);
    EXPECT_TRUE(overviewShown()) << "a tap on the card opens its summary";
}

} // namespace
