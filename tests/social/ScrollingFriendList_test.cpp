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

    dragListByCardThenTapIt(page, card, [&] {
        EXPECT_FALSE(overviewShown()) << "the drag opened the card";
        EXPECT_EQ(topPage(), page);
    });
    EXPECT_TRUE(overviewShown()) << "a tap on the card opens its summary";
}

} // namespace
