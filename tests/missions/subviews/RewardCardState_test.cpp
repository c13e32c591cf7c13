// The reward cards state on the manual clock: face-down backs by rarity, the
// card tab's badge, flips 0.4 s apart with their sound, a card not owned yet
// stopping the run and opening its detail, and the card list replaced on the
// last tap.
#include <set>

#include "common/Cardmanager.h"
#include "common/pages/Navigator.h"
#include "common/pages/NavigatorMenu.h"
#include "common/widgets/QMSprite.h"
#include "engine/support/CCUserSettings.h"
#include "missions/result/TaskCompletedSubViewRewardCard.h"
#include "tests/missions/subviews/ResultStatesFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using resultstates::ResultStatesTest;

// Owned from the start: the starter cards of element 1.
constexpr int kOwnedA = 5;
constexpr int kOwnedB = 6;
// Never owned before: rarity 6.
constexpr int kNewCard = 24;

class RewardCardStateGLTest : public ResultStatesTest {
protected:
    void SetUp() override {
        ResultStatesTest::SetUp();
        if (HasFatalFailure())
            return;
        showResultFrame();
        Cardmanager::sharedCardmanager()->markCardGot(kOwnedA);
        Cardmanager::sharedCardmanager()->markCardGot(kOwnedB);
        // The result's card list: what the player holds, and one card more.
        m_newBag = serverCards();
        JSONNode extra = looseCardRecord(missionpages::shippedContent(), 21, 1);
        extra.erase("card_index");
        extra.push_back("card_index", JSONNode(999));
        m_newBag.push_back(extra);
    }
    JSONNode serverCards() { return act("user/login").retData.find("userCards").duplicate(); }
    TaskCompletedSubViewRewardCard* startWithDrops(const std::vector<std::pair<int, int>>& drops) {
        setDrops(drops);
        JSONNode record = JSONNode::object();
        record.push_back("cards", m_newBag);
        makeResult(record);
        auto* state = makeState<TaskCompletedSubViewRewardCard>();
        state->start();
        advance(0.2);
        return state;
    }
    int badgeNumber() { return Navigator::shared()->getMenu()->getNewCardBadge()->getNumber(); }
    int newCardKey() { return CCUserSettings::sharedUserSettings()->getIntegerForKey("kGetNewCardKey", 0); }
    long revealSounds() { return std::count(sounds().begin(), sounds().end(), "effect 40.mp3"); }
    std::vector<bool> turned(TaskCompletedSubViewRewardCard* state) {
        std::vector<bool> result;
        for (CCObject* back : *state->getCardBacks())
            result.push_back(static_cast<CCSprite*>(back)->getOpacity() == 0);
        return result;
    }

    JSONNode m_newBag;
};

TEST_F(RewardCardStateGLTest, WithoutDropsTheStateEndsInsideStartAndCountsNothing) {
    const int badge = badgeNumber();
    startWithDrops({});
    EXPECT_EQ(m_recorder.finished, 1);
    EXPECT_EQ(m_content->getChildrenCount(), 0u);
    EXPECT_EQ(badgeNumber(), badge);
    EXPECT_EQ(newCardKey(), badge);
}

TEST_F(RewardCardStateGLTest, ThreeOwnedCardsTurnOnOneTapAndTheNextTapTakesTheNewList) {
    const int badge = badgeNumber();
    auto* state = startWithDrops({{kOwnedA, 1}, {kOwnedB, 2}, {kOwnedA, 3}});
    // Every drop counts on the card tab, and the count is on the device.
    EXPECT_EQ(badgeNumber(), badge + 3);
    EXPECT_EQ(newCardKey(), badge + 3);
    EXPECT_EQ(turned(state), (std::vector<bool>{false, false, false}));

    tapAway();
    advance(0.2);
    EXPECT_EQ(turned(state), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(revealSounds(), 1);
    advance(0.4);
    EXPECT_EQ(turned(state), (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(state->isBusy());
    tapAway(); // locked while the cards turn
    advance(0.4);
    EXPECT_EQ(turned(state), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(revealSounds(), 3);
    EXPECT_FALSE(state->isBusy());
    EXPECT_EQ(m_recorder.finished, 0);
    EXPECT_TRUE(m_recorder.newCards.empty());

    const unsigned int before = Cardmanager::sharedCardmanager()->getCardCount();
    tapAway();
    EXPECT_EQ(m_recorder.finished, 1);
    EXPECT_EQ(Cardmanager::sharedCardmanager()->getCardCount(), before + 1);
    EXPECT_EQ(m_content->getChildrenCount(), 0u);
}

// The third card is new: the run stops on it and its detail opens as it
// turns; 0.5 s after the detail closes the result view taps again and the
// rest turn at their own places in the rhythm. The same new card dropped
// again is owned by then.
TEST_F(RewardCardStateGLTest, ACardNotOwnedStopsTheRunAndOpensItsDetailOnce) {
    auto* state = startWithDrops({{kOwnedA, 1}, {kOwnedB, 1}, {kNewCard, 1}, {kOwnedB, 1}, {kNewCard, 1}});
    EXPECT_NE(Cardmanager::sharedCardmanager()->getCardGotState(kNewCard), 2);
    tapAway();
    // Planned as owned at the tap.
    EXPECT_EQ(Cardmanager::sharedCardmanager()->getCardGotState(kNewCard), 2);
    advance(0.7);
    EXPECT_TRUE(m_recorder.newCards.empty());
    advance(0.15);
    ASSERT_EQ(m_recorder.newCards.size(), 1u);
    EXPECT_EQ(m_recorder.newCards[0], std::make_pair(kNewCard, 2));
    advance(0.1); // its back's fade
    EXPECT_EQ(turned(state), (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(state->getNextIndex(), 3);

    // The detail closes; the view resumes half a second later.
    advance(0.5);
    state->onTouch();
    advance(1.15);
    EXPECT_EQ(turned(state), (std::vector<bool>{true, true, true, false, false}));
    advance(0.2); // 1.2 s after the resume, and its fade
    EXPECT_EQ(turned(state), (std::vector<bool>{true, true, true, true, false}));
    advance(0.4);
    EXPECT_EQ(turned(state), (std::vector<bool>{true, true, true, true, true}));
    EXPECT_EQ(m_recorder.newCards.size(), 1u);
    EXPECT_EQ(revealSounds(), 5);
    tapAway();
    EXPECT_EQ(m_recorder.finished, 1);
}

// A drop without "card_id" turns like an owned card; an unknown rarity lies
// under the first back; a result without cards keeps the player's list.
TEST_F(RewardCardStateGLTest, BrokenDropsTurnLikeOwnedCardsAndAnEmptyResultKeepsTheList) {
    JSONNode egg = looseCardRecord(missionpages::shippedContent(), kNewCard, 1);
    egg.erase("card_id");
    JSONNode data = egg.find("cardData");
    data.erase("rarityNo");
    data.push_back("rarityNo", JSONNode(9));
    JSONNode round = JSONNode::object();
    round.push_back(
        "card", *JSONNode::parse("[" + looseCardRecord(missionpages::shippedContent(), 1, 1).write() + "]"));
    round.push_back("egg", *JSONNode::parse("[" + egg.write() + "]"));
    setRound(round);
    makeResult(JSONNode::object());
    auto* state = makeState<TaskCompletedSubViewRewardCard>();
    state->start();
    const unsigned int cards = Cardmanager::sharedCardmanager()->getCardCount();
    tapAway();
    advance(0.3);
    EXPECT_TRUE(m_recorder.newCards.empty());
    EXPECT_EQ(turned(state), (std::vector<bool>{true}));
    tapAway();
    EXPECT_EQ(m_recorder.finished, 1);
    EXPECT_EQ(Cardmanager::sharedCardmanager()->getCardCount(), cards);
}

TEST(RewardCardBacks, EachRarityHasItsBack) {
    const std::pair<int, const char*> table[] = {
        {-1, "unknow_card_bg1.png"}, {0, "unknow_card_bg1.png"}, {1, "unknow_card_bg1.png"},
        {2, "unknow_card_bg2.png"},  {3, "unknow_card_bg3.png"}, {4, "unknow_card_bg4.png"},
        {5, "unknow_card_bg5.png"},  {6, "unknow_card_bg5.png"}, {7, "unknow_card_bg1.png"},
    };
    for (const auto& [rarity, back] : table)
        EXPECT_STREQ(cardBackImageName(rarity), back) << rarity;
}

TEST_F(RewardCardStateGLTest, Frames) {
    startWithDrops({{kOwnedA, 1}, {2, 1}, {3, 1}, {4, 1}, {20, 1}, {kNewCard, 1}, {kOwnedB, 1}});
    EXPECT_TRUE(expectFrame("missions/result_cards_face_down"));
    tapAway();
    advance(0.6);
    EXPECT_TRUE(expectFrame("missions/result_cards_turning"));
}

// Thirteen owned cards: all count on the badge, the two rows of five hold the
// first ten, each on a place of its own, and the rest are said once.
TEST_F(RewardCardStateGLTest, DropsPastTheTwoRowsAreCountedButNotLaidOut) {
    const int badge = badgeNumber();
    LogCapture log;
    auto* state = startWithDrops(std::vector<std::pair<int, int>>(13, {kOwnedA, 1}));
    EXPECT_EQ(badgeNumber(), badge + 13);
    ASSERT_EQ(state->getCardBacks()->count(), size_t(TaskCompletedSubViewRewardCard::kShownCards));
    EXPECT_EQ(state->getCardPictures()->count(), size_t(TaskCompletedSubViewRewardCard::kShownCards));
    EXPECT_EQ(log.count(CCLogLevel::Warning, "dropped cards"), 1u);
    std::set<std::pair<int, int>> places;
    for (CCObject* back : *state->getCardBacks()) {
        const CCPoint at = static_cast<CCNode*>(back)->getPositionInPixels();
        places.insert({int(at.x), int(at.y)});
    }
    EXPECT_EQ(places.size(), size_t(TaskCompletedSubViewRewardCard::kShownCards));
    tapAway();
    advance(5.0);
    EXPECT_EQ(turned(state), std::vector<bool>(TaskCompletedSubViewRewardCard::kShownCards, true));
    tapAway();
    EXPECT_EQ(m_recorder.finished, 1);
}

} // namespace
