// The summon page against the local game server on a manual clock: its rows,
// the balance checks that send nothing, free and paid draws whose replies
// raise the new-card badge and start the right animation, the free row
// replaced after its draw, a refused draw that only updates the record, the
// whole way through an eleven-card summary back to the summons tab, and
// draws whose replies were lost after the world drew, retried or cancelled.
#include <gtest/gtest.h>

#include "game/tutorial/Novice.h"
#include "cards/LotteryAnimationBase.h"
#include "cards/LotteryView.h"
#include "common/Cardmanager.h"
#include "common/header/Userinfo.h"
#include "common/pages/NavigatorMenu.h"
#include "common/widgets/QMSprite.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCUserSettings.h"
#include "net/records/PlayerRecord.h"
#include "net/resources/LocalizedStrings.h"
#include "tests/cards/CardsFixture.h"
#include "common/popups/HLModelView.h"
#include "engine/menus/CCMenuItem.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LostReplies.h"

namespace {

using cardscreen::CardsScreenTest;

class LotteryViewGLTest : public CardsScreenTest {
protected:
    void TearDown() override {
        CC_SAFE_RELEASE(page);
        CardsScreenTest::TearDown();
    }
    // A player with these gems and friend points at the local hour, on the
    // summons tab; the page is kept for looking at after it has gone.
    LotteryView* summonPage(int gems, int points, int hour = 9, int missionIdx = 8) {
        makeSummoner(gems, points, hour, missionIdx);
        return openSummons();
    }
    void makeSummoner(int gems, int points, int hour = 9, int missionIdx = 8) {
        atLocalHour(hour);
        makePlayer(missionIdx);
        sql("UPDATE players SET gems = " + std::to_string(gems) + ", pt = " + std::to_string(points) +
            ", bag_max = 200");
    }
    LotteryView* openSummons() {
        takeLogin();
        page = dynamic_cast<LotteryView*>(showMenus(kNavigatorTabSummons));
        EXPECT_NE(page, nullptr);
        CC_SAFE_RETAIN(page);
        return page;
    }
    LotteryItemView* row(int i) {
        return i < page->itemCount()
                   ? dynamic_cast<LotteryItemView*>(page->getItems()->getObjectAtIndex(unsigned(i)))
                   : nullptr;
    }
    std::vector<int> drawTypes() {
        std::vector<int> types;
        for (int i = 0; i < page->itemCount(); ++i)
            types.push_back(row(i)->getDrawType());
        return types;
    }
    // Scrolls the page so that row i stands at the top of the panel.
    void scrollToRow(int i) {
        page->scrollBy(-10000);
        page->scrollBy(370 * i);
        advance(kFrameSeconds);
    }
    LotteryAnimationBase* animation() {
        CCArray* children = runningScene()->getChildren();
        return children ? dynamic_cast<LotteryAnimationBase*>(children->objectAtIndex(0)) : nullptr;
    }
    // START, then skip to the first card's reveal, its text shown.
    void revealFirstCard(LotteryAnimationBase* layer) {
        tap(CCPoint(160, 279)); // start
        advance(1.0);
        tap(CCPoint(160, 60)); // skip
        advance(0.4);
        for (int i = 0; i < 300 && (layer->isBusy() || !layer->getTextPanel()); ++i)
            advance(kFrameSeconds);
        ASSERT_NE(layer->getTextPanel(), nullptr) << "no card revealed";
    }
    int newCardKey() { return CCUserSettings::sharedUserSettings()->getIntegerForKey("kGetNewCardKey", 0); }
    bool pageShows(const std::string& text) {
        std::vector<std::string> texts = labelTexts(page);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    LotteryView* page = nullptr;
};

TEST_F(LotteryViewGLTest, ThreeDrawsWithTheFreeRowOnTheDrawThatIsOpen) {
    struct Case {
        int hour;
        bool dailyTaken;
        int freeType;
    };
    for (const Case& c : {Case{9, false, 2}, Case{12, true, 3}, Case{9, true, 1}}) {
        SCOPED_TRACE(c.hour);
        TearDown();
        SetUp();
        makeSummoner(10, 0, c.hour);
        if (c.dailyTaken) {
            ASSERT_EQ(act("gacha/get", R"({"type":2})").retData.find("status").asInt(), 0);
        }
        openSummons();
        EXPECT_EQ(drawTypes(), (std::vector<int>{4, 0, c.freeType}));
        EXPECT_TRUE(page->isScrollEnabled());
    }
    EXPECT_TRUE(pageShows("友情PT召唤") && pageShows("黄金召唤") && pageShows("黄金11连续召唤"));
    EXPECT_TRUE(pageShows("第一次:3 Gems") && pageShows("11连抽每回:50 Gems") && pageShows("每回:200 PT"));
}

TEST_F(LotteryViewGLTest, TutorialSummonStepShowsOnlyItsOwnRow) {
    summonPage(0, 0, 9, 7);
    EXPECT_EQ(drawTypes(), std::vector<int>{6});
    EXPECT_FALSE(page->isScrollEnabled());
    // It appeared unseen, for the tutorial's alert to cover it (7.0 -> 7.1);
    // shown again it slides in and points at its summon button.
    EXPECT_EQ(Novice::sharedNovice()->getSingleStep(), 1);
    page->setSkipAnimation(false);
    page->showAnimated(nullptr, NavigatorView::kSlideDuration);
    EXPECT_TRUE(settleMenus());
    EXPECT_EQ(Novice::sharedNovice()->getSingleStep(), 2);
    EXPECT_EQ(Navigator::shared()->getDisabledTabs(), 255u);
    EXPECT_NE(std::find(shellRequests().begin(), shellRequests().end(), "showArrowWithPoint 156 220 0"),
              shellRequests().end());
    EXPECT_TRUE(expectFrame("cards/summon_page_tutorial"));
}

TEST_F(LotteryViewGLTest, TooFewGemsOrPointsSayHowManyAndSendNothing) {
    struct Case {
        const char* button;
        const char* title;
        const char* message;
    };
    for (const Case& c : {Case{"黄金召唤", "GEMS不足！", "当前gems:2\n 立即购买！"},
                          Case{"友情PT召唤", "友情PT不足", "当前友情PT:2\n 不能继续抽奖"}}) {
        SCOPED_TRACE(c.button);
        TearDown();
        SetUp();
        makeSummoner(2, 2);
        ASSERT_EQ(act("gacha/get", R"({"type":2})").retData.find("status").asInt(),
                  0); // today's free draw taken
        openSummons();
        const long long before = cardsOwned();
        scrollToRow(c.button == std::string("黄金召唤") ? 1 : 2);
        tap(findLabel(c.button));
        ASSERT_TRUE(settleMenus());
        EXPECT_NE(findLabel(c.title), nullptr);
        EXPECT_NE(findLabel(c.message), nullptr);
        EXPECT_TRUE(TelCom::shared()->describeRequests().empty());
        EXPECT_EQ(cardsOwned(), before);
        tap(findLabel("OK"));
        ASSERT_TRUE(settleMenus());
    }
}

TEST_F(LotteryViewGLTest, FreeDrawWithoutPointsDrawsOnceAndItsRowIsReplaced) {
    summonPage(0, 0);
    const long long before = cardsOwned();
    LotteryItemView* freeRow = row(2);
    freeRow->retain();
    scrollToRow(2);
    CCNode* button = findLabel("免费召唤");
    tap(button);
    tap(button);
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(cardsOwned(), before + 1) << "one draw, whatever the taps";
    EXPECT_EQ(newCardKey(), 1);
    ASSERT_NE(animation(), nullptr);
    EXPECT_EQ(animation()->getKind(), 0);
    EXPECT_EQ(animation()->getCardCount(), 1);
    EXPECT_FALSE(LotteryManager::sharedManager()->isFree(kGachaDailyFree));
    EXPECT_NE(row(2), freeRow);
    EXPECT_EQ(row(2)->getDrawType(), kGachaFriendPoints);
    freeRow->release();
}

// The day's free summon as a player takes it: the page gives its row away
// to the next free draw while the reply is handled, and the animation still
// reveals the card the server drew and ends on the summons tab.
TEST_F(LotteryViewGLTest, TheFreeSummonRevealsItsCardAndComesBackToTheSummonsTab) {
    summonPage(0, 0);
    scrollToRow(2);
    tap(findLabel("免费召唤"));
    ASSERT_TRUE(settleMenus());
    LotteryAnimationBase* layer = animation();
    ASSERT_NE(layer, nullptr) << "the summon ended on an empty scene";
    ASSERT_EQ(layer->getCardCount(), 1);

    ASSERT_NO_FATAL_FAILURE(revealFirstCard(layer));
    // The card the server drew: the newest in the player's bag.
    const CardKind* drawn = gametest::shippedContent().card(
        static_cast<int>(count("SELECT card_id FROM cards ORDER BY card_index DESC LIMIT 1")));
    ASSERT_NE(drawn, nullptr);
    const std::vector<std::string> texts = labelTexts(layer->getTextPanel());
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].rfind(drawn->name, 0), 0u) << texts[0] << " is not the drawn " << drawn->name;

    tap(CCPoint(160, 350));
    advance(1.5);
    ASSERT_TRUE(settleMenus());
    ASSERT_NE(dynamic_cast<GameScene*>(runningScene()->getChildren()->objectAtIndex(0)), nullptr);
    EXPECT_EQ(Navigator::shared()->currentTabIndex(), kNavigatorTabSummons);
    EXPECT_EQ(Navigator::shared()->getMenu()->getNewCardBadge()->getNumber(), 1);
}

TEST_F(LotteryViewGLTest, FirstGemsDrawPaysTheFirstPriceThenShowsTheRegularOne) {
    summonPage(3, 0);
    scrollToRow(1);
    tap(findLabel("黄金召唤"));
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(playerValue("gems"), 0);
    ASSERT_NE(animation(), nullptr);
    EXPECT_EQ(animation()->getKind(), 2);
    EXPECT_TRUE(pageShows("每回:5 Gems"));
}

// Whatever status the server refuses a draw with (its own, for a full
// warehouse; or a code of a server's own), nothing was drawn and nothing is
// said: the record the refusal carries is applied (the header's gems), the
// rows, their prices, the badge and the scene stay as they were.
TEST_F(LotteryViewGLTest, AnyRefusalOnlyUpdatesTheRecord) {
    summonPage(60, 0);
    struct Case {
        const char* what;
        long long forcedStatus; // 0: the world's own refusal
    };
    std::vector<Case> cases = {{"a warehouse too small for eleven", 0}};
    for (const long long status : lostreplies::refusalStatuses())
        cases.push_back({"refused", status});
    const int keyBefore = newCardKey();
    const long long cards = cardsOwned();
    long long gems = 55;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.forcedStatus));
        // The world's gems moved behind the header's back: the refusal brings them.
        sql("UPDATE players SET gems = " + std::to_string(--gems) +
            ", bag_max = " + std::to_string(cardsOwned() + 5));
        if (c.forcedStatus != 0)
            http->misbehave("gacha/get", FixtureMisbehaviour::Refusal, c.forcedStatus, 1);
        scrollToRow(0);
        tap(findLabel("黄金11连续召唤"));
        ASSERT_TRUE(settleMenus());
        EXPECT_EQ(animation(), nullptr) << "no animation";
        EXPECT_EQ(runningScene()->getChildren()->objectAtIndex(0), menus);
        EXPECT_EQ(queuedAlert(), nullptr) << testing::PrintToString(queuedAlertTexts());
        EXPECT_EQ(getUserGems(TelCom::shared()->getUserInfo()), gems);
        EXPECT_EQ(playerValue("gems"), gems) << "nothing charged";
        EXPECT_EQ(cardsOwned(), cards) << "nothing drawn";
        EXPECT_EQ(newCardKey(), keyBefore);
        EXPECT_EQ(drawTypes(), (std::vector<int>{4, 0, 2}));
        EXPECT_TRUE(pageShows("第一次:3 Gems"));
    }
}

TEST_F(LotteryViewGLTest, ElevenCardsFromTheTapToTheSummaryAndBackToTheSummonsTab) {
    summonPage(60, 0);
    tap(findLabel("黄金11连续召唤"));
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(playerValue("gems"), 10);
    EXPECT_EQ(newCardKey(), 11);
    LotteryAnimationBase* layer = animation();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getKind(), 3);
    EXPECT_EQ(layer->getCardCount(), 11);

    tap(CCPoint(160, 279)); // start
    advance(1.0);
    tap(CCPoint(160, 60)); // skip: the three seconds left take 0.3
    advance(0.4);
    EXPECT_NE(layer->getCardFrame(), nullptr);
    for (int card = 0; card < 11; ++card) {
        for (int i = 0; i < 300 && (layer->isBusy() || !layer->getTextPanel()); ++i)
            advance(kFrameSeconds);
        tap(CCPoint(160, 350));
    }
    advance(1.6);
    ASSERT_TRUE(layer->isSummaryShown());
    tap(CCPoint(160, 350));
    advance(1.5);
    ASSERT_TRUE(settleMenus());
    ASSERT_NE(dynamic_cast<GameScene*>(runningScene()->getChildren()->objectAtIndex(0)), nullptr);
    EXPECT_EQ(Navigator::shared()->currentTabIndex(), kNavigatorTabSummons);
    EXPECT_EQ(Navigator::shared()->getMenu()->getNewCardBadge()->getNumber(), 11);
}

// A gem summon the world drew and charged for, its reply lost on the way
// back in each shape the tester met: the box offers "重新连接", the header's
// gems and the warehouse's count are the world's meanwhile, and the retry,
// under the same id, reveals the card the world drew, charged once.
TEST_F(LotteryViewGLTest, ASummonWhoseReplyWasLostRevealsItsCardOnTheRetryChargedOnce) {
    makeSummoner(1000, 0);
    for (const lostreplies::Shape& shape : lostreplies::everyShape()) {
        SCOPED_TRACE(shape.name);
        openSummons();
        scrollToRow(1);
        const long long gems = playerValue("gems");
        const long long cards = cardsOwned();
        http->misbehave("gacha/get", shape.how, shape.amount, 1);
        tap(findLabel("黄金召唤"));
        ASSERT_TRUE(settleMenus());
        EXPECT_EQ(animation(), nullptr);
        const std::vector<std::string> box = queuedAlertTexts();
        ASSERT_NE(std::find(box.begin(), box.end(), "重新连接"), box.end()) << testing::PrintToString(box);
        const long long charged = playerValue("gems");
        EXPECT_LT(charged, gems) << "the world drew";
        EXPECT_EQ(cardsOwned(), cards + 1);
        EXPECT_EQ(getUserGems(TelCom::shared()->getUserInfo()), charged)
            << "the header shows the world's gems";
        EXPECT_EQ(Cardmanager::sharedCardmanager()->getCardCount(), cards + 1)
            << "and the warehouse its cards";

        static_cast<CCMenuItem*>(queuedAlert()->getItems()->objectAtIndex(0))->activate();
        ASSERT_TRUE(settleMenus());
        ASSERT_NE(animation(), nullptr) << "the card revealed";
        EXPECT_EQ(animation()->getCardCount(), 1);
        EXPECT_EQ(playerValue("gems"), charged) << "charged once";
        EXPECT_EQ(cardsOwned(), cards + 1);
        EXPECT_EQ(getUserGems(TelCom::shared()->getUserInfo()), charged);
        CC_SAFE_RELEASE_NULL(page);
    }
}

// A summon the world drew with its reply lost, the box's Cancel tapped: the
// figures read show what was done. The card drawn is revealed as any draw's
// (charged once, counted new once), and back on the summons tab the rows
// are made from the world's summon configuration: the gold draw's next
// price, the day's free draw gone. The next tap pays that price.
TEST_F(LotteryViewGLTest, ASummonLostThenCancelledRevealsItsCardAndShowsTheNextPrice) {
    const struct {
        const char* button;
        int row;
        int animationKind;
        const char* shownAfter; // a text the summons tab shows after it
        const char* goneAfter;  // one it no longer shows
    } cases[] = {
        {"黄金召唤", 1, 2, "每回:5 Gems", "第一次:3 Gems"},
        {"免费召唤", 2, 0, "友情PT召唤", "免费召唤"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        summonPage(10, 0);
        scrollToRow(c.row);
        const long long cards = cardsOwned();
        http->misbehave("gacha/get", FixtureMisbehaviour::CutBody, 0, 1);
        tap(findLabel(c.button));
        ASSERT_TRUE(settleMenus());
        ASSERT_NE(queuedAlertButton("Cancel"), nullptr) << testing::PrintToString(queuedAlertTexts());
        const long long charged = playerValue("gems");
        EXPECT_EQ(cardsOwned(), cards + 1) << "the world drew";
        tap(queuedAlertButton("Cancel"));
        ASSERT_TRUE(settleMenus());
        LotteryAnimationBase* layer = animation();
        ASSERT_NE(layer, nullptr) << "the card drawn is shown";
        EXPECT_EQ(layer->getKind(), c.animationKind);
        EXPECT_EQ(layer->getCardCount(), 1);
        ASSERT_NO_FATAL_FAILURE(revealFirstCard(layer));
        const CardKind* drawn = gametest::shippedContent().card(
            static_cast<int>(count("SELECT card_id FROM cards ORDER BY card_index DESC LIMIT 1")));
        ASSERT_NE(drawn, nullptr);
        const std::vector<std::string> texts = labelTexts(layer->getTextPanel());
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0].rfind(drawn->name, 0), 0u) << texts[0] << " is not the drawn " << drawn->name;
        tap(CCPoint(160, 350));
        advance(1.5);
        ASSERT_TRUE(settleMenus());
        EXPECT_EQ(Navigator::shared()->currentTabIndex(), kNavigatorTabSummons);
        EXPECT_EQ(newCardKey(), 1) << "counted new once";
        CC_SAFE_RELEASE_NULL(page);
        page = topPageAs<LotteryView>();
        ASSERT_NE(page, nullptr);
        page->retain();
        EXPECT_TRUE(pageShows(c.shownAfter));
        EXPECT_FALSE(pageShows(c.goneAfter));
        EXPECT_EQ(playerValue("gems"), charged) << "charged once";
        EXPECT_EQ(getUserGems(TelCom::shared()->getUserInfo()), charged);
        EXPECT_EQ(cardsOwned(), cards + 1);

        if (c.row == 1) {
            // The next gold draw is a draw of its own, at the price shown.
            scrollToRow(1);
            tap(findLabel("黄金召唤"));
            ASSERT_TRUE(settleMenus());
            EXPECT_EQ(playerValue("gems"), charged - 5);
            EXPECT_NE(animation(), nullptr);
        }
        CC_SAFE_RELEASE_NULL(page);
        ASSERT_NO_FATAL_FAILURE(startWorld());
        CCUserSettings::sharedUserSettings()->setIntegerForKey("kGetNewCardKey", 0);
    }
}

// A summon the world never drew (the connection closed before it), the box
// cancelled: nothing new in the figures read, so nothing is revealed; the
// page stays, its rows made again, and the next tap is that draw's retry.
TEST_F(LotteryViewGLTest, ASummonLostBeforeTheWorldThenCancelledRevealsNothing) {
    summonPage(10, 0);
    scrollToRow(1);
    const long long cards = cardsOwned();
    LotteryItemView* gold = row(1);
    ASSERT_NE(gold, nullptr);
    // The reply of a draw the world refused is lost on its way back: nothing done.
    sql("UPDATE players SET gems = 0");
    http->misbehave("gacha/get", FixtureMisbehaviour::DropConnection, 0, 1);
    gold->onSummonTapped(nullptr);
    ASSERT_TRUE(settleMenus());
    ASSERT_NE(queuedAlertButton("Cancel"), nullptr) << testing::PrintToString(queuedAlertTexts());
    tap(queuedAlertButton("Cancel"));
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(animation(), nullptr);
    EXPECT_EQ(runningScene()->getChildren()->objectAtIndex(0), menus);
    EXPECT_EQ(cardsOwned(), cards);
    EXPECT_EQ(getUserGems(TelCom::shared()->getUserInfo()), 0) << "the header on the world's gems";
    EXPECT_EQ(drawTypes(), (std::vector<int>{4, 0, 2}));
    EXPECT_TRUE(pageShows("第一次:3 Gems"));
}

// A draw whose reply lists more cards than the animation shows: every card
// counts on the badge, the animation reveals the first ones and says once
// that it left the rest out.
TEST_F(LotteryViewGLTest, ADrawOfMoreCardsThanShownRevealsTheFirstOnes) {
    summonPage(60, 0);
    const int before = newCardKey();
    const int drawn = LotteryAnimationBase::kShownCards + 3;
    const JSONNode owned = Cardmanager::sharedCardmanager()->getCardJson(0);
    JSONNode cards = JSONNode::array();
    for (int i = 0; i < drawn; ++i) {
        JSONNode card = owned.duplicate();
        card.replace("card_index", JSONNode(std::to_string(1000 + i)));
        cards.push_back(card);
    }
    JSONNode reply = *JSONNode::parse(R"({"retCode":0,"retData":{"status":0}})");
    reply.find("retData").push_back("gotCard", cards);
    LogCapture log;
    row(0)->onReply(4, reply);
    ASSERT_TRUE(settleMenus());
    ASSERT_NE(animation(), nullptr);
    EXPECT_EQ(animation()->getCardCount(), LotteryAnimationBase::kShownCards);
    EXPECT_EQ(newCardKey(), before + drawn);
    EXPECT_EQ(log.count(CCLogLevel::Warning, "gotCard"), 1u);
}

// A drawn card without its card data is revealed as the collection has it,
// never as a "?" of 0 HP; entries that name no card of the player's are left
// out, said in one line for the list; a draw of none the game can reveal says
// so in a box and stays on the page.
TEST_F(LotteryViewGLTest, DrawnCardsWithoutTheirDataAreRevealedAsTheCollectionHasThem) {
    summonPage(60, 0);
    const JSONNode owned = Cardmanager::sharedCardmanager()->getCardJson(0);
    const std::string index = owned.find("card_index").asString();
    const std::string name = owned.find("cardData").find("cardName").asString();
    const std::string hp = owned.find("cardData").find("HP").asString();
    const auto draw = [&](const std::string& gotCard) {
        JSONNode reply =
            *JSONNode::parse(R"({"retCode":0,"retData":{"status":0,"gotCard":)" + gotCard + "}}");
        row(0)->onReply(4, reply);
        ASSERT_TRUE(settleMenus());
    };

    // None the game can reveal: a box, and the page stays.
    draw(R"([{"card_index":"999999"},"x",{}])");
    EXPECT_EQ(log().count(CCLogLevel::Error, "gacha/get gotCard: 3 of its entries are damaged"), 1u)
        << log().text();
    EXPECT_EQ(animation(), nullptr);
    ASSERT_NE(findLabel("无数据返回"), nullptr);
    tap(findLabel("OK"));
    ASSERT_TRUE(settleMenus());

    // One named by its card_index, two that are no card of the player's: the
    // one is revealed as the collection has it, the others said in one line.
    draw(R"([{"card_index":")" + index + R"("},{"card_index":"999999"},7])");
    EXPECT_EQ(log().count(CCLogLevel::Error, "gacha/get gotCard: 2 of its entries are damaged"), 1u)
        << log().text();
    LotteryAnimationBase* layer = animation();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getCardCount(), 1);
    ASSERT_NO_FATAL_FAILURE(revealFirstCard(layer));
    const std::vector<std::string> texts = labelTexts(layer->getTextPanel());
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0].rfind(name, 0), 0u) << texts[0];
    EXPECT_NE(std::find(texts.begin(), texts.end(), getLocalizedString("HP:") + hp), texts.end())
        << testing::PrintToString(texts);
}

TEST_F(LotteryViewGLTest, Frame) {
    summonPage(60, 0);
    EXPECT_TRUE(expectFrame("cards/summon_page"));
}

} // namespace
