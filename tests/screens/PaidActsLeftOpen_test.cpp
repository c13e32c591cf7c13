// Paid acts the game was killed with, their replies lost after the world
// acted on them: the day's free summon, a stamina refill, a storage
// expansion. The next day the game starts through its start screen, whose
// login reads the world, and the player takes the same act again: that is a
// new act under a new id, charged and done, and the screen, the header and
// the world agree on it. Nothing the world did the day before is shown as
// done today.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/UpdateSourceLayer.h"
#include "cards/LotteryAnimationBase.h"
#include "cards/LotteryManager.h"
#include "cards/LotteryView.h"
#include "common/PaidAct.h"
#include "common/pages/NavigatorMenu.h"
#include "engine/menus/CCMenuItem.h"
#include "net/records/PlayerRecord.h"
#include "screens/BuyOtherItem.h"
#include "screens/BuyOtherScene.h"
#include "screens/BuySceneItem.h"
#include "screens/StoreScene.h"
#include "tests/screens/StartupScreenTest.h"

namespace {

using startupscreen::StartupScreenTest;

class PaidActsLeftOpenGLTest : public StartupScreenTest {
public:
    // What a case does and reads, as the player and as the world.
    void tapLabel(const std::string& text) { tap(findLabel(text)); }
    long long world(const std::string& column) { return playerValue(column); }
    NavigatorView* top() { return topPage(); }
    std::vector<std::string> textsIn(CCNode* node) { return textsOf(node); }
    long long recordValue(const char* key) { return TelCom::shared()->getUserInfo().find(key).asInt(); }

    // ---- the summons ----
    LotteryAnimationBase* animation() {
        CCArray* children = runningScene()->getChildren();
        return children ? dynamic_cast<LotteryAnimationBase*>(children->objectAtIndex(0)) : nullptr;
    }
    void scrollToRow(int i) {
        auto* page = dynamic_cast<LotteryView*>(topPage());
        ASSERT_NE(page, nullptr);
        page->scrollBy(-10000);
        page->scrollBy(370 * i);
        advance(kFrameSeconds);
    }

    // ---- the store ----
    BuyOtherScene* openOffer(int kind) {
        auto* store = dynamic_cast<StoreScene*>(topPage());
        EXPECT_NE(store, nullptr);
        if (!store)
            return nullptr;
        for (NavigatorItem* row : rowsOf(store))
            if (static_cast<BuySceneItem*>(row)->getKind() == kind)
                tap(row);
        EXPECT_TRUE(settleMenus());
        return dynamic_cast<BuyOtherScene*>(topPage());
    }
    BuyOtherItem* popupOf(NavigatorView* page) {
        std::vector<NavigatorItem*> rows = rowsOf(page);
        return rows.size() == 1 ? dynamic_cast<BuyOtherItem*>(rows[0]) : nullptr;
    }

protected:
    // The game killed and started again through its start screen: the
    // login, then the menus on the tab.
    NavigatorView* startAgainOn(int tab) {
        relaunch();
        setReplyLatency(0);
        show(UpdateSourceLayer::scene(0));
        auto* start = dynamic_cast<UpdateSourceLayer*>(
            static_cast<CCNode*>(runningScene()->getChildren()->objectAtIndex(0)));
        EXPECT_NE(start, nullptr);
        if (!start)
            return nullptr;
        for (int i = 0; i < 600 && !start->getStartItem(); ++i) {
            EXPECT_TRUE(waitForReplies());
            advance(kFrameSeconds);
        }
        EXPECT_NE(start->getStartItem(), nullptr) << "no tap-to-start button";
        if (!start->getStartItem())
            return nullptr;
        EXPECT_TRUE(waitForReplies());
        advance(0.5);
        auto logins = [this] {
            const std::vector<std::string> seen = seenActs();
            return std::count(seen.begin(), seen.end(), "user/login");
        };
        const long loginsBefore = logins();
        tap(start->getStartItem());
        for (int i = 0; i < 300 && logins() == loginsBefore; ++i)
            advance(kFrameSeconds);
        EXPECT_TRUE(waitForReplies());
        advance(2.0);
        const std::time_t now = static_cast<std::time_t>(serverNow);
        LotteryManager::sharedManager()->setClock([now] { return now; });
        // The helpers' points the login brought would hold the home page.
        TelCom::shared()->setHelperPT(JSONNode());
        return showMenus(tab);
    }
    // The ids the world was sent with the act, in order.
    std::vector<std::string> idsOf(const std::string& name) {
        std::lock_guard<std::mutex> lock(actsLock);
        std::vector<std::string> ids;
        for (size_t i = 0; i < acts.size(); ++i)
            if (acts[i] == name)
                ids.push_back(sentParams[i].find(PaidAct::kIdMember).asString());
        return ids;
    }
    bool boxOffersReconnect() {
        const std::vector<std::string> texts = queuedAlertTexts();
        return std::find(texts.begin(), texts.end(), "重新连接") != texts.end();
    }
};

struct LeftOpen {
    const char* name;
    const char* act;
    int tab;
    // The world as the case needs it each day, at the server's time `now`.
    std::function<std::string(long long now)> worldSql;
    // The player takes the act on the open tab.
    std::function<void(PaidActsLeftOpenGLTest&)> take;
    // The world's figure the act changes.
    const char* figure;
    // What the next day's act leaves on the screen; the figure the world
    // holds before it.
    std::function<void(PaidActsLeftOpenGLTest&, long long before)> shows;
};

class LeftOpenCaseGLTest : public PaidActsLeftOpenGLTest, public ::testing::WithParamInterface<LeftOpen> {};

TEST_P(LeftOpenCaseGLTest, TheNextDaysActIsANewActChargedAndDone) {
    const LeftOpen& c = GetParam();
    atLocalHour(9);
    ASSERT_NO_FATAL_FAILURE(makePlayer());
    sql("UPDATE players SET gems = 1000, bag_max = 60");
    sql(c.worldSql(serverNow));
    takeLogin();
    showMenus(c.tab);

    // Day one: the act, its reply lost after the world acted; killed with the box up.
    const long long gemsBefore = playerValue("gems");
    const long long figureBefore = playerValue(c.figure);
    const long long cardsBefore = cardsOwned();
    http->misbehave(c.act, FixtureMisbehaviour::DropConnection, 0, 1);
    ASSERT_NO_FATAL_FAILURE(c.take(*this));
    ASSERT_TRUE(settleMenus());
    ASSERT_TRUE(boxOffersReconnect()) << testing::PrintToString(queuedAlertTexts());
    const long long gemsDayOne = playerValue("gems");
    const long long figureDayOne = playerValue(c.figure);
    const long long cardsDayOne = cardsOwned();
    ASSERT_TRUE(gemsDayOne < gemsBefore || figureDayOne != figureBefore || cardsDayOne > cardsBefore)
        << "the world acted on day one";
    ASSERT_EQ(idsOf(c.act).size(), 1u);

    // Day two.
    serverNow += 86400;
    sql(c.worldSql(serverNow));
    NavigatorView* page = startAgainOn(c.tab);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(queuedAlert(), nullptr) << testing::PrintToString(queuedAlertTexts());
    EXPECT_EQ(recordValue("userInfo_Gems"), gemsDayOne) << "the header shows the world's";

    const long long figureDayTwo = playerValue(c.figure);
    ASSERT_NO_FATAL_FAILURE(c.take(*this));
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(queuedAlert(), nullptr) << testing::PrintToString(queuedAlertTexts());
    const std::vector<std::string> ids = idsOf(c.act);
    ASSERT_EQ(ids.size(), 2u) << "one request each day";
    EXPECT_NE(ids[1], ids[0]) << "a new act, under a new id";
    ASSERT_NO_FATAL_FAILURE(c.shows(*this, figureDayTwo));
    EXPECT_EQ(recordValue("userInfo_Gems"), playerValue("gems")) << "the header shows the world's";
}

const LeftOpen kLeftOpen[] = {
    {"free_summon", "gacha/get", kNavigatorTabSummons,
     [](long long) { return std::string("UPDATE players SET bag_max = 200"); },
     [](PaidActsLeftOpenGLTest& t) {
         t.scrollToRow(2);
         t.tapLabel("免费召唤");
     },
     "next_card",
     [](PaidActsLeftOpenGLTest& t, long long before) {
         // A card drawn today, revealed: not yesterday's answer.
         EXPECT_EQ(t.world("next_card"), before + 1) << "drawn today";
         ASSERT_NE(t.animation(), nullptr) << "the card drawn today is revealed";
         EXPECT_EQ(t.animation()->getCardCount(), 1);
     }},
    // The stamina spent each day before the refill.
    {"stamina_refill", "buy/item", kNavigatorTabShop,
     [](long long now) { return "UPDATE players SET power = 3, power_time = " + std::to_string(now); },
     [](PaidActsLeftOpenGLTest& t) {
         BuyOtherScene* page = t.openOffer(BuyOtherScene::kStaminaRefill);
         ASSERT_NE(page, nullptr);
         ASSERT_EQ(t.popupOf(page)->getKind(), BuyOtherScene::kStaminaRefill) << "the offer, the stamina low";
         t.tapLabel("OK");
     },
     "power",
     [](PaidActsLeftOpenGLTest& t, long long before) {
         EXPECT_EQ(before, 3);
         EXPECT_EQ(t.world("power"), t.recordValue("userInfo_powerMax")) << "refilled today";
         EXPECT_EQ(t.recordValue("userInfo_Power"), t.world("power")) << "the header shows it";
         EXPECT_NE(dynamic_cast<StoreScene*>(t.top()), nullptr) << "back on the store";
     }},
    {"storage", "buy/item", kNavigatorTabShop, [](long long) { return std::string("SELECT 1"); },
     [](PaidActsLeftOpenGLTest& t) {
         BuyOtherScene* page = t.openOffer(BuyOtherScene::kStorageExpansion);
         ASSERT_NE(page, nullptr);
         t.tapLabel("OK");
     },
     "bag_max",
     [](PaidActsLeftOpenGLTest& t, long long before) {
         EXPECT_EQ(t.world("bag_max"), before + 5) << "expanded today";
         BuyOtherItem* popup = t.popupOf(t.top());
         ASSERT_NE(popup, nullptr);
         EXPECT_EQ(popup->getKind(), BuyOtherItem::kStorageExpanded);
         const std::vector<std::string> texts = t.textsIn(popup);
         EXPECT_NE(std::find(texts.begin(), texts.end(), std::to_string(before + 5) + "个"), texts.end())
             << testing::PrintToString(texts);
     }},
};

INSTANTIATE_TEST_SUITE_P(Acts, LeftOpenCaseGLTest, ::testing::ValuesIn(kLeftOpen),
                         [](const ::testing::TestParamInfo<LeftOpen>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
