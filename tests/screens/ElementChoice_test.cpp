// The element choice and its confirmation against the local game server: the
// three rotations, Cancel, the accepted element storing its cards and team,
// "already chosen", a failed task list, and replies that cannot be used.
#include <algorithm>
#include <set>

#include "common/Cardmanager.h"
#include "common/GameRandom.h"
#include "engine/director/CCDirector.h"
#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItem.h"
#include "engine/nodes/CCScene.h"
#include "missions/MissionManager.h"
#include "net/config/GameConfig.h"
#include "net/session/RetCodeText.h"
#include "screens/RaceDetailLayer.h"
#include "screens/RaceSelecterLayer.h"
#include "tests/game-server/GameServerTestSupport.h"
#include "tests/screens/StartupScreenTest.h"

namespace {

using startupscreen::StartupScreenTest;

// Drives the element choice and its confirmation through taps, or by handing a reply straight to
// the confirmation, and then checks what is left behind: the requests the server saw, the cards
// and user data in the shared managers, the message boxes, and the fixture's entered counter. The
// helpers build on each other: a test shows the choice scene, openConfirmation taps a picture, and
// pressOk needs the confirmation that opened. Both layers are looked up in the running scene on
// each call, so a null result means the layer is not on screen now.
class ElementChoiceGLTest : public StartupScreenTest {
protected:
    RaceSelecterLayer* choice() const { return findNodeOfType<RaceSelecterLayer>(runningScene()); }
    RaceDetailLayer* confirmation() const { return findNodeOfType<RaceDetailLayer>(runningScene()); }
    // The picture of the element on the choice screen.
    CCMenuItem* pictureOf(int element) const {
        // The choice layer is used unchecked, so it must be in the running scene. Pictures are
        // found by element number as their tag, never by position, which changes with the drawn
        // order.
        auto* menu = dynamic_cast<CCMenu*>(choice()->getChildByTag(RaceSelecterLayer::kTagMenu));
        return menu ? dynamic_cast<CCMenuItem*>(menu->getChildByTag(element)) : nullptr;
    }
    // A failed ASSERT in a helper returns from the helper alone; callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE so that the test stops too.
    void openConfirmation(int element) {
        ASSERT_NE(choice(), nullptr);
        tap(pictureOf(element));
        advance(0.2);
        ASSERT_NE(confirmation(), nullptr);
        ASSERT_EQ(confirmation()->getElementClass(), element);
    }
    void pressOk() {
        tap(confirmation()->getOkItem());
        // The replies must be in before the clock moves on, or the checks after this helper could
        // run ahead of what the replies set off.
        ASSERT_TRUE(waitForReplies());
        advance(1.5);
    }
    // The card_id of the team's leader, 0 without one.
    static int leaderCardId() {
        Cardmanager* cards = Cardmanager::sharedCardmanager();
        // Slot 0 holds the leader's card index as text, which is the key into the card dictionary;
        // the card_id is an attribute of the card found there.
        CCString* leader = cards->getTeam()->getObjectAtIndex(0);
        CardAttributes* card = leader ? cards->getCardDictionary()->objectForKey(leader->str()) : nullptr;
        return card ? cardAttributeInt(card, "card_id") : 0;
    }
};

TEST_F(ElementChoiceGLTest, EachRotationOccursAndAPictureKeepsItsElement) {
    std::set<std::array<int, 3>> seen;
    // Stops once three different orders have turned up; 64 seeds are the limit, and the count
    // after the loop fails if one is still missing.
    for (uint64_t seed = 0; seed < 64 && seen.size() < 3; ++seed) {
        // The seed has to be set before the scene is made, since the layer draws its order while
        // being created.
        GameRandom::shared()->seed(RandomStream::Looks, seed);
        show(RaceSelecterLayer::scene());
        const std::array<int, 3> order = choice()->getOrder();
        // Three numbers have six orders; only the three rotations may appear.
        EXPECT_TRUE(order == RaceSelecterLayer::orderOfDraw(0) ||
                    order == RaceSelecterLayer::orderOfDraw(1) || order == RaceSelecterLayer::orderOfDraw(2));
        // From the bottom up, the pictures stand in the drawn order.
        std::vector<std::pair<float, int>> placed;
        for (int element : {1, 2, 3}) {
            ASSERT_NE(pictureOf(element), nullptr);
            placed.push_back({screenRect(pictureOf(element)).origin.y, element});
        }
        // Pairs sort by height first, so the elements end up lowest first: heights 300, 100 and
        // 200 for elements 1, 2 and 3 give 2, 3, 1, which must equal the drawn order.
        std::sort(placed.begin(), placed.end());
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(placed[i].second, order[i]);
        // True only for an order not met before, so each rotation is compared with its own picture
        // once; the order 2, 3, 1 uses the name ending in 231.
        if (seen.insert(order).second) {
            const std::string name = "screens/element_choice_" + std::to_string(order[0]) +
                                     std::to_string(order[1]) + std::to_string(order[2]);
            EXPECT_TRUE(expectFrame(name));
        }
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(ElementChoiceGLTest, EachConfirmationShowsItsElementAndCancelGoesBackWithoutARequest) {
    GameRandom::shared()->seed(RandomStream::Looks, 1);
    show(RaceSelecterLayer::scene());
    // Kept to compare by identity: Cancel must come back to this same layer with its order, not to
    // a new one with a fresh draw.
    RaceSelecterLayer* first = choice();
    const std::array<int, 3> order = first->getOrder();
    for (int element : {1, 2, 3}) {
        SCOPED_TRACE(element);
        ASSERT_NO_FATAL_FAILURE(openConfirmation(element));
        EXPECT_TRUE(expectFrame("screens/element_confirm_" + std::to_string(element)));
        tap(confirmation()->getCancelItem());
        advance(0.2);
        EXPECT_EQ(choice(), first);
        EXPECT_EQ(first->getOrder(), order);
    }
    // A scene left on the stack by each of the three rounds would make this 4.
    EXPECT_EQ(CCDirector::sharedDirector()->getSceneCount(), 1u);
    EXPECT_TRUE(seenActs().empty());
}

TEST_F(ElementChoiceGLTest, AnAcceptedElementStoresItsCardsWithTheLeaderFirstThenEntersAfterTheTaskList) {
    ASSERT_NO_FATAL_FAILURE(makeNamedPlayer());
    show(RaceSelecterLayer::scene());
    ASSERT_NO_FATAL_FAILURE(openConfirmation(2));
    ASSERT_NO_FATAL_FAILURE(pressOk());
    EXPECT_TRUE(modalTexts().empty());
    // The exact list also fixes the order and rules out a repeated request.
    EXPECT_EQ(seenActs(), (std::vector<std::string>{"user/setClass", "task/all"}));
    const std::vector<int>& starters = gametest::shippedContent().login.starterCards.at(2);
    EXPECT_EQ(Cardmanager::sharedCardmanager()->getCardCount(),
              starters.size() + gametest::shippedContent().login.extraCards.size());
    EXPECT_EQ(leaderCardId(), starters.at(0));
    EXPECT_EQ(TelCom::shared()->getUserInfo().find("userInfo_Class").asInt(), 2);
    EXPECT_FALSE(MissionManager::sharedManager()->getTaskList().empty());
    EXPECT_EQ(entered, 1);
}

TEST_F(ElementChoiceGLTest, AnElementChosenBeforeStillEntersWithTheCardsOfTheReply) {
    ASSERT_NO_FATAL_FAILURE(makeNamedPlayer());
    // The server already holds element 1 before the screen opens, so the later tap on element 3 is
    // answered with status -2 and the cards of element 1.
    ASSERT_EQ(act("user/setClass", R"({"class":1})").retData.find("status").asInt(), 0);
    show(RaceSelecterLayer::scene());
    ASSERT_NO_FATAL_FAILURE(openConfirmation(3));
    ASSERT_NO_FATAL_FAILURE(pressOk());
    EXPECT_EQ(modalTexts(), (std::vector<std::string>{getClassRetCodeText(-2), "OK"}));
    EXPECT_EQ(leaderCardId(), gametest::shippedContent().login.starterCards.at(1).at(0));
    EXPECT_EQ(entered, 1);
}

TEST_F(ElementChoiceGLTest, AFailedTaskListLeavesTheConfirmationAndOkAgainCompletes) {
    ASSERT_NO_FATAL_FAILURE(makeNamedPlayer());
    show(RaceSelecterLayer::scene());
    ASSERT_NO_FATAL_FAILURE(openConfirmation(1));
    // The element is accepted; then the server cannot be reached for the task list.
    JSONNode reply = JSONNode::object();
    reply.push_back("retCode", JSONNode(0));
    // This request really stores element 1 on the server. Its reply is delivered by hand after the
    // host is changed, because pressing OK would send both requests to the same host and the
    // choice itself would fail first.
    reply.push_back("retData", act("user/setClass", R"({"class":1})").retData);
    GameConfig::shared().setOverride(GameConfig::kGameServerHost, "127.0.0.1:1");
    confirmation()->onReply(0, reply);
    ASSERT_TRUE(waitForReplies());
    advance(1.5);
    EXPECT_EQ(modalTexts().size(), 3u) << "the mission manager's alert";
    EXPECT_EQ(modalTexts().at(1), "网络错误");
    ASSERT_NO_FATAL_FAILURE(closeModal());
    EXPECT_EQ(entered, 0);
    ASSERT_NE(confirmation(), nullptr);
    // Both buttons must work again, or the player would be stuck on this screen.
    EXPECT_TRUE(confirmation()->getOkItem()->getIsEnabled());
    EXPECT_TRUE(confirmation()->getCancelItem()->getIsEnabled());

    GameConfig::shared().setOverride(GameConfig::kGameServerHost, http->host());
    ASSERT_NO_FATAL_FAILURE(pressOk());
    // The first attempt already stored the element, so the repeated request reports it as chosen
    // before, and the player still enters.
    EXPECT_EQ(modalTexts(), (std::vector<std::string>{getClassRetCodeText(-2), "OK"}));
    EXPECT_EQ(entered, 1);
}

TEST_F(ElementChoiceGLTest, RepliesThatCannotBeUsedNeitherEnterNorEmptyTheCards) {
    struct Case {
        const char* name;
        const char* reply;
        const char* box; // the message shown, null for none
        bool enters;
        // Whether the reply's card list replaces the held cards. Entering does not depend on it:
        // status 0 without a list enters and keeps the old cards.
        bool storesCards;
    };
    const Case cases[] = {
        {"not an object", "[]", getRetCodeText(-1), false, false},
        {"no status", R"({"retCode":0,"retData":{"userCards":[]}})", "未知错误", false, false},
        {"illegal element", R"({"retCode":0,"retData":{"status":-1,"userCards":[]}})",
         getClassRetCodeText(-1), false, false},
        {"unknown status", R"({"retCode":0,"retData":{"status":-7,"userCards":[]}})", "未知错误", false,
         false},
        {"no card list", R"({"retCode":0,"retData":{"status":0,"userData":{"userInfo_Class":2}}})", nullptr,
         true, false},
        {"accepted", R"({"retCode":0,"retData":{"status":0,"userCards":[],"userData":{}}})", nullptr, true,
         true},
    };
    ASSERT_NO_FATAL_FAILURE(makeNamedPlayer());
    show(RaceSelecterLayer::scene());
    ASSERT_NO_FATAL_FAILURE(openConfirmation(2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter adds up over the cases, so each starts from zero.
        entered = 0;
        // One held card makes the outcome visible: the lists in these replies are empty, so a
        // count of 0 means the list was stored and 1 means the cards were left alone.
        Cardmanager::sharedCardmanager()->setCards(
            *JSONNode::parse(R"([{"card_index":"7","card_id":5,"card_lv":1,"teamIdx":0}])"));
        JSONNode reply = *JSONNode::parse(c.reply);
        // The confirmation serves all the cases, so it must still be in the scene even after a
        // case that enters.
        confirmation()->onReply(0, reply);
        ASSERT_TRUE(waitForReplies());
        advance(1.5);
        if (c.box) {
            ASSERT_GE(modalTexts().size(), 1u);
            EXPECT_EQ(modalTexts().front(), c.box);
            // A box left open would be read as the next case's message.
            ASSERT_NO_FATAL_FAILURE(closeModal());
        } else {
            EXPECT_TRUE(modalTexts().empty());
        }
        EXPECT_EQ(entered, c.enters ? 1 : 0);
        EXPECT_EQ(Cardmanager::sharedCardmanager()->getCardCount(), c.storesCards ? 0u : 1u);
        if (!c.enters) {
            EXPECT_NE(confirmation(), nullptr) << "the confirmation stays";
        }
    }
}

} // namespace
