// The daily login reward as a new player meets it over the first days: the
// start screen's login against the local game server's rules, the reward
// screen it leads to, and what the server and the screen say was paid.
#include <algorithm>
#include <string>
#include <vector>

#include "app/shell/UpdateSourceLayer.h"
#include "common/PaidAct.h"
#include "engine/menus/CCMenuItem.h"
#include "engine/nodes/CCScene.h"
#include "net/records/PlayerRecord.h"
#include "screens/CreatePlayerInfoScene.h"
#include "screens/TodayAwardLayer.h"
#include "tests/screens/StartupScreenTest.h"
#include "tests/support/LostReplies.h"

namespace {

using startupscreen::StartupScreenTest;

class DailyRewardLoginTest : public StartupScreenTest {
protected:
    // The game started (again, after the first time) on this device and its
    // start screen tapped, up to the screen the login leads to.
    void startTheGame() {
        if (m_started) {
            relaunch();
            setReplyLatency(0);
            TelCom::shared()->setEnterGameHandler([this] { ++entered; });
        }
        m_started = true;
        show(UpdateSourceLayer::scene(0));
        auto* start = dynamic_cast<UpdateSourceLayer*>(
            static_cast<CCNode*>(runningScene()->getChildren()->objectAtIndex(0)));
        ASSERT_NE(start, nullptr);
        for (int i = 0; i < 600 && !start->getStartItem(); ++i) {
            ASSERT_TRUE(waitForReplies());
            advance(kFrameSeconds);
        }
        ASSERT_NE(start->getStartItem(), nullptr) << "no tap-to-start button";
        ASSERT_TRUE(waitForReplies());
        advance(0.5);
        const int enteredBefore = entered;
        tap(start->getStartItem());
        // The login, then the next screen, or the task list and the way in.
        for (int i = 0; i < 300 && !shown<TodayAwardLayer>() && !shown<CreatePlayerInfoScene>() &&
                        entered == enteredBefore;
             ++i) {
            ASSERT_TRUE(waitForReplies());
            advance(kFrameSeconds);
        }
        advance(2.0); // the fade into it
    }
    template <class T> T* shown() const {
        CCScene* scene = runningScene();
        if (!scene || !scene->getChildren() || scene->getChildren()->count() == 0)
            return nullptr;
        return dynamic_cast<T*>(static_cast<CCNode*>(scene->getChildren()->objectAtIndex(0)));
    }
    // Collects the day due on the reward screen; the message it shows.
    std::vector<std::string> collect(TodayAwardLayer* reward) {
        const int due = reward->getReward().count - 1;
        CCMenuItem* day = reward->getDayItem(due);
        EXPECT_NE(day, nullptr) << "no day " << due;
        if (!day)
            return {};
        tap(day);
        advance(0.5);
        std::vector<std::string> texts = modalTexts();
        closeModal();
        return texts;
    }
    static bool holds(const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    int clientCoins() { return getUserCoins(TelCom::shared()->getUserInfo()); }

private:
    bool m_started = false;
};

TEST_F(DailyRewardLoginTest, ARewardIsShownOnlyByTheLoginThatPaidItWithTheAmountTheServerAdded) {
    atLocalHour(10);
    const LoginSpec& login = gametest::shippedContent().login;
    const long long startCoins = login.newCoins;
    ASSERT_GE(login.loginGiftDays.size(), 2u);
    const LoginGiftDay& first = login.loginGiftDays[0];
    const LoginGiftDay& second = login.loginGiftDays[1];
    ASSERT_EQ(first.type, "coin");
    ASSERT_EQ(second.type, "pt");
    const long long firstCoins = std::stoll(first.val), secondPt = std::stoll(second.val);

    // A new player: the login leads into the creation and pays nothing.
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    EXPECT_NE(shown<CreatePlayerInfoScene>(), nullptr);
    EXPECT_EQ(shown<TodayAwardLayer>(), nullptr);
    EXPECT_EQ(playerValue("coins"), startCoins);
    // The nickname and the element, as the creation's screens send them.
    ASSERT_EQ(act("user/setNick", R"({"nick":"测试者"})").retData.find("status").asInt(), 0);
    ASSERT_EQ(act("user/setClass", R"({"class":1})").retData.find("status").asInt(), 0);

    // The next start that day: its login pays the first day, and says so.
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    TodayAwardLayer* reward = shown<TodayAwardLayer>();
    ASSERT_NE(reward, nullptr) << "the first login of the named player pays the day";
    EXPECT_EQ(reward->getReward().count, 1);
    EXPECT_EQ(playerValue("coins"), startCoins + firstCoins);
    EXPECT_EQ(clientCoins(), startCoins + firstCoins) << "the screen's coins are the server's";
    EXPECT_TRUE(holds(collect(reward), first.text));

    // Another start that day: nothing paid, nothing shown.
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    EXPECT_EQ(shown<TodayAwardLayer>(), nullptr);
    const std::vector<std::string> acts = seenActs();
    EXPECT_EQ(std::count(acts.begin(), acts.end(), "user/login"), 3)
        << "the third start's login was answered";
    EXPECT_EQ(playerValue("coins"), startCoins + firstCoins);
    EXPECT_EQ(clientCoins(), startCoins + firstCoins);

    // The next day: its reward, paid by that login.
    const long long pt = playerValue("pt");
    serverNow += 86400;
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    reward = shown<TodayAwardLayer>();
    ASSERT_NE(reward, nullptr) << "the next day's first login pays its day";
    EXPECT_EQ(reward->getReward().count, 2);
    EXPECT_EQ(playerValue("pt"), pt + secondPt);
    EXPECT_EQ(getUserPtVal(TelCom::shared()->getUserInfo()), pt + secondPt);
    EXPECT_TRUE(holds(collect(reward), second.text));
}

// The day's first login, its reply lost after the world paid the day's
// reward (a 502, a connection closed, a reply cut in half): the start screen
// says the login failed; tapped again, the login goes under the same id and
// the world answers what it answered the first time, so the reward screen
// shows the day it paid, paid once.
TEST_F(DailyRewardLoginTest, ADaysFirstLoginWhoseReplyWasLostShowsItsRewardWhenTappedAgain) {
    atLocalHour(10);
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    ASSERT_NE(shown<CreatePlayerInfoScene>(), nullptr);
    ASSERT_EQ(act("user/setNick", R"({"nick":"测试者"})").retData.find("status").asInt(), 0);
    ASSERT_EQ(act("user/setClass", R"({"class":1})").retData.find("status").asInt(), 0);
    std::vector<lostreplies::Shape> shapes = lostreplies::transportShapes();
    shapes.push_back(lostreplies::spoiledShapes().front());
    int day = 0;
    for (const lostreplies::Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        if (day++ > 0)
            serverNow += 86400;
        const long long coins = playerValue("coins"), pt = playerValue("pt"), gems = playerValue("gems");
        http->misbehave("user/login", shape.how, shape.amount, 1);
        ASSERT_NO_FATAL_FAILURE(startTheGame());
        ASSERT_EQ(shown<TodayAwardLayer>(), nullptr);
        EXPECT_TRUE(holds(modalTexts(), "服务器请求错误")) << testing::PrintToString(modalTexts());
        const long long paidCoins = playerValue("coins"), paidPt = playerValue("pt"),
                        paidGems = playerValue("gems");
        EXPECT_GT(paidCoins + paidPt + paidGems, coins + pt + gems) << "the world paid the day";
        closeModal();

        auto* start = dynamic_cast<UpdateSourceLayer*>(
            static_cast<CCNode*>(runningScene()->getChildren()->objectAtIndex(0)));
        ASSERT_NE(start, nullptr);
        tap(start->getStartItem());
        for (int i = 0; i < 300 && !shown<TodayAwardLayer>(); ++i) {
            ASSERT_TRUE(waitForReplies());
            advance(kFrameSeconds);
        }
        advance(2.0);
        TodayAwardLayer* reward = shown<TodayAwardLayer>();
        ASSERT_NE(reward, nullptr) << "the day the lost login paid";
        EXPECT_EQ(reward->getReward().count, day);
        ASSERT_TRUE(waitForReplies());
        EXPECT_EQ(playerValue("coins"), paidCoins) << "paid once";
        EXPECT_EQ(playerValue("pt"), paidPt);
        EXPECT_EQ(clientCoins(), paidCoins);
        EXPECT_TRUE(holds(collect(reward), gametest::shippedContent().login.loginGiftDays[day - 1].text));
    }
}

// The day's first login, its reply lost after the world paid the day, and the
// game killed with the failure on the screen. The next day's start logs in as
// a login of its own, under a new id: it shows the next day's reward, paid by
// that login, and the day before's is never shown again.
TEST_F(DailyRewardLoginTest, ALoginKilledOnOneDayLeavesTheNextDaysLoginItsOwnReward) {
    atLocalHour(10);
    const LoginSpec& login = gametest::shippedContent().login;
    ASSERT_GE(login.loginGiftDays.size(), 2u);
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    ASSERT_NE(shown<CreatePlayerInfoScene>(), nullptr);
    ASSERT_EQ(act("user/setNick", R"({"nick":"测试者"})").retData.find("status").asInt(), 0);
    ASSERT_EQ(act("user/setClass", R"({"class":1})").retData.find("status").asInt(), 0);

    const long long coins = playerValue("coins"), pt = playerValue("pt");
    http->misbehave("user/login", FixtureMisbehaviour::DropConnection, 0, 1);
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    ASSERT_EQ(shown<TodayAwardLayer>(), nullptr);
    ASSERT_TRUE(holds(modalTexts(), "服务器请求错误")) << testing::PrintToString(modalTexts());
    const long long dayOneCoins = playerValue("coins");
    ASSERT_GT(dayOneCoins, coins) << "the world paid the first day";
    ASSERT_EQ(playerValue("pt"), pt);

    // Killed there; the next day.
    serverNow += 86400;
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    TodayAwardLayer* reward = shown<TodayAwardLayer>();
    ASSERT_NE(reward, nullptr) << "the next day's first login pays its day";
    EXPECT_EQ(reward->getReward().count, 2) << "the second day, not the first again";
    const long long secondPt = std::stoll(login.loginGiftDays[1].val);
    EXPECT_EQ(playerValue("pt"), pt + secondPt) << "paid by this login";
    EXPECT_EQ(playerValue("coins"), dayOneCoins) << "the first day paid once";
    EXPECT_EQ(getUserPtVal(TelCom::shared()->getUserInfo()), pt + secondPt) << "the header shows the world's";
    EXPECT_EQ(clientCoins(), dayOneCoins);
    const std::vector<std::string> message = collect(reward);
    EXPECT_TRUE(holds(message, login.loginGiftDays[1].text)) << testing::PrintToString(message);
    EXPECT_FALSE(holds(message, login.loginGiftDays[0].text));

    std::vector<std::string> ids;
    {
        std::lock_guard<std::mutex> lock(actsLock);
        for (size_t i = 0; i < acts.size(); ++i)
            if (acts[i] == "user/login")
                ids.push_back(sentParams[i].find(PaidAct::kIdMember).asString());
    }
    ASSERT_GE(ids.size(), 2u);
    EXPECT_NE(ids.back(), ids[ids.size() - 2]) << "the next day's login is an act of its own";
}

// The game closed on the reward screen before the day was collected: the next
// start that day shows the reward again from the flag the paying login saved,
// and the server, which pays once a day, adds nothing more.
TEST_F(DailyRewardLoginTest, ARewardClosedBeforeItWasCollectedIsShownAgainWithoutASecondPayment) {
    atLocalHour(10);
    const LoginSpec& login = gametest::shippedContent().login;
    const LoginGiftDay& first = login.loginGiftDays[0];
    ASSERT_EQ(first.type, "coin");
    const long long paid = login.newCoins + std::stoll(first.val);

    ASSERT_NO_FATAL_FAILURE(startTheGame());
    ASSERT_NE(shown<CreatePlayerInfoScene>(), nullptr);
    ASSERT_EQ(act("user/setNick", R"({"nick":"测试者"})").retData.find("status").asInt(), 0);
    ASSERT_EQ(act("user/setClass", R"({"class":1})").retData.find("status").asInt(), 0);

    ASSERT_NO_FATAL_FAILURE(startTheGame());
    ASSERT_NE(shown<TodayAwardLayer>(), nullptr) << "the paying login";
    EXPECT_EQ(playerValue("coins"), paid);

    // Closed here, the day not collected.
    ASSERT_NO_FATAL_FAILURE(startTheGame());
    TodayAwardLayer* reward = shown<TodayAwardLayer>();
    ASSERT_NE(reward, nullptr) << "a reward not collected is offered again";
    EXPECT_EQ(reward->getReward().count, 1) << "the same day";
    EXPECT_EQ(playerValue("coins"), paid) << "paid once";
    EXPECT_EQ(clientCoins(), paid);
    EXPECT_TRUE(holds(collect(reward), first.text));

    ASSERT_NO_FATAL_FAILURE(startTheGame());
    EXPECT_EQ(shown<TodayAwardLayer>(), nullptr) << "collected: not offered again";
    EXPECT_EQ(playerValue("coins"), paid);
}

} // namespace
