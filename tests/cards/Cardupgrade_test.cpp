// The combine screen against the local game server, opened as a player opens
// it: the card menu's row, the master picked in the warehouse, materials from
// the batch panel; the combine with its animation and what stays after a
// relaunch; the server's refusal, a lost connection and replies that cannot
// be trusted, each changing nothing; materials that may not be spent never
// sent; a master at its top level. Frames of each state.
#include <gtest/gtest.h>

#include "cards/CardUpgradeAnimation.h"
#include "cards/Cardupgrade.h"
#include "common/pages/NavigatorItem.h"
#include "common/popups/HLModelView.h"
#include "engine/menus/CCMenuItem.h"
#include "common/widgets/CCMenuItemBT.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/misc/CCProgressTimer.h"
#include "engine/support/CCUserSettings.h"
#include "net/records/PlayerRecord.h"
#include "tests/cards/WarehouseFixture.h"
#include "tests/support/LostReplies.h"

namespace {

using cardscreen::WarehouseScreenTest;

class CardupgradeGLTest : public WarehouseScreenTest {
protected:
    // A player (past the tutorial) with a master of kind 6 (element 1, level
    // `level`) in the team's first slot and `materials` cards of kind 1
    // (element 1, forCombineExp 180) outside it, and the coins.
    void stock(int materials, long long coins, int level = 1) {
        makePlayer();
        sql("DELETE FROM cards");
        master = addCard(6, level, 0);
        sql("UPDATE cards SET exp = " + std::to_string(8 * (level - 1) * (level - 1)));
        for (int i = 0; i < materials; ++i)
            spare.push_back(oneCard(1));
        sql("UPDATE cards SET got_time = 0");
        sql("UPDATE players SET coins = " + std::to_string(coins));
    }
    // Card menu -> combine row -> the master picked: the combine screen.
    Cardupgrade* openCombine() {
        openCardMenu();
        auto* warehouse = dynamic_cast<Cardbrowse*>(tapRow("合成幻兽"));
        EXPECT_NE(warehouse, nullptr);
        if (!warehouse)
            return nullptr;
        tapCard(warehouse, master);
        confirmOverview();
        auto* page = topPageAs<Cardupgrade>();
        EXPECT_NE(page, nullptr) << "the master's pick opens the combine screen";
        return page;
    }
    // The batch button, the cards tapped in the warehouse, its "OK".
    void batchMaterials(Cardupgrade* page, const std::vector<long long>& cards, const char* frame = nullptr) {
        tap(page->getBatchButton());
        ASSERT_TRUE(settleMenus());
        auto* warehouse = topPageAs<Cardbrowse>();
        ASSERT_NE(warehouse, nullptr);
        ASSERT_EQ(warehouse->getSlot(), Cardupgrade::kBatchSlot);
        loadAll(warehouse);
        for (long long card : cards)
            tapCard(warehouse, card);
        if (frame) {
            advance(0.5);
            EXPECT_TRUE(expectFrame(frame));
        }
        tap(warehouse->getOkButton());
        ASSERT_TRUE(settleMenus());
        ASSERT_EQ(topPage(), page);
    }
    // The queued alert's texts, then its OK.
    std::vector<std::string> closeQueuedAlert() {
        std::vector<std::string> texts = queuedAlertTexts();
        HLModelView* view = queuedAlert();
        EXPECT_NE(view, nullptr) << "no alert on screen";
        if (view && view->getItems()->count() > 0)
            static_cast<CCMenuItem*>(view->getItems()->objectAtIndex(0))->activate();
        advance(0.5);
        return texts;
    }
    CardUpgradeAnimation* animation() { return findNodeOfType<CardUpgradeAnimation>(runningScene()); }
    std::vector<std::string> selection(Cardupgrade* page) { return strings(page->getSelection()); }
    int currentExpSetting() {
        return CCUserSettings::sharedUserSettings()->getIntegerForKey("CURRENTGETEXP", -1);
    }
    std::string costShown(Cardupgrade* page) { return page->getCostLabel()->getString(); }
    long long cardLevel(long long index) {
        return count("SELECT level FROM cards WHERE card_index = " + std::to_string(index));
    }

    static std::vector<std::string> combineSelection(const std::string& masterIndex) {
        std::vector<std::string> entries(11, "-1");
        entries[0] = masterIndex;
        return entries;
    }

    long long master = 0;
    std::vector<long long> spare;
};

TEST_F(CardupgradeGLTest, TheCardMenuOpensAnEmptyCombineScreen) {
    stock(2, 5000);
    Cardupgrade* page = openCombine();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(selection(page)[0], text(master));
    EXPECT_FALSE(page->getStartButton()->getIsEnabled()) << "no material";
    EXPECT_EQ(costShown(page), "0");
    EXPECT_EQ(page->getExpPreview(), 0);
    EXPECT_EQ(currentExpSetting(), 0);
    EXPECT_NE(findLabel("合成幻兽"), nullptr);
    EXPECT_EQ(page->getCostLabel()->numberOfRunningActions(), 0u);
    advance(0.5);
    EXPECT_TRUE(expectFrame("cards/combine_empty"));
}

// The whole road: three materials from the batch panel, the preview, start
// (tapped twice: one request), the animation, the result, the page rebuilt,
// and the world as the server keeps it after a relaunch.
TEST_F(CardupgradeGLTest, ThreeMaterialsCombineOnTheServerAndStayAfterARelaunch) {
    stock(3, 5000);
    Cardupgrade* page = openCombine();
    ASSERT_NE(page, nullptr);
    page->retain();
    ASSERT_NO_FATAL_FAILURE(batchMaterials(page, spare, "cards/combine_batch_panel"));
    EXPECT_EQ(selection(page),
              (std::vector<std::string>{text(master), text(spare[0]), text(spare[1]), text(spare[2]), "-1",
                                        "-1", "-1", "-1", "-1", "-1", "-1"}));
    EXPECT_EQ(page->getExpPreview(), 3 * 270); // 180 x 1, half as much again for the element
    EXPECT_EQ(costShown(page), "300");         // level 1 x 3 x 100
    EXPECT_EQ(currentExpSetting(), 810);
    EXPECT_TRUE(page->getStartButton()->getIsEnabled());
    EXPECT_FLOAT_EQ(page->getPreviewBar()->getPercentage(), 100) << "the preview passes the level";
    advance(0.5);
    EXPECT_TRUE(expectFrame("cards/combine_three_materials"));

    // Two taps before the reply: one request.
    page->onStartCombine(nullptr);
    page->onStartCombine(nullptr);
    EXPECT_EQ(TelCom::shared()->describeRequests().size(), 1u);
    ASSERT_TRUE(waitForReplies());
    ASSERT_NE(animation(), nullptr);
    const bool big = animation()->getBigSuccess() == 1;
    const long long gained = big ? 1215 : 810;
    // Kind 6 levels at 8 (L - 1)^2: 810 reaches level 11, 1215 level 13.
    EXPECT_EQ(cardLevel(master), big ? 13 : 11);
    EXPECT_EQ(count("SELECT exp FROM cards WHERE card_index = " + text(master)), gained);
    EXPECT_EQ(cardsOwned(), 1) << "the materials are gone";
    EXPECT_EQ(playerValue("coins"), 4700) << "one combine paid";
    EXPECT_EQ(getUserCoins(TelCom::shared()->getUserInfo()), 4700);
    EXPECT_EQ(currentExpSetting(), big ? 1215 : 810);
    EXPECT_EQ(selection(page), combineSelection(text(master)));
    EXPECT_EQ(page->getContentItem()->getChildrenCount(), 0u) << "emptied behind the animation";
    EXPECT_EQ(cardAttributeInt(findCardByIndex(page->getSelection()->getObjectAtIndex(0)), "LEVEL"),
              big ? 13 : 11);

    // Level-ups, thunder, the result page; a tap closes it.
    const int levelUps = CardUpgradeAnimation::levelUpsOf(animation()->getCardData());
    EXPECT_EQ(levelUps, big ? 12 : 10);
    advance(CardUpgradeAnimation::kExpStageStart + CardUpgradeAnimation::kLevelUpSeconds * levelUps + 0.8 +
            0.7);
    ASSERT_NE(animation(), nullptr);
    ASSERT_TRUE(animation()->isCloseEnabled());
    EXPECT_EQ(std::count(sounds().begin(), sounds().end(), "effect 11.mp3"), levelUps);
    tap(CCPoint(160, 240));
    advance(0.2);
    EXPECT_EQ(animation(), nullptr);
    EXPECT_EQ(topPage(), page);
    EXPECT_FALSE(page->getStartButton()->getIsEnabled());
    EXPECT_EQ(page->getExpPreview(), 0);
    EXPECT_EQ(currentExpSetting(), 0);
    EXPECT_EQ(page->getSlot(1)->getTag(), 1);
    EXPECT_EQ(findNodeOfType<Cardsprite>(page->getSlot(1))->getCardIndex(), nullptr) << "every slot empty";
    page->release();

    // A relaunch reads the same world back.
    takeLogin();
    CCString* index = new CCString(text(master));
    index->autorelease();
    EXPECT_EQ(cardAttributeInt(findCardByIndex(index), "LEVEL"), big ? 13 : 11);
    EXPECT_EQ(Cardmanager::sharedCardmanager()->getCards()->count(), 1u);
    EXPECT_EQ(getUserCoins(TelCom::shared()->getUserInfo()), 4700);
}

// Whatever status the server refuses a combine with (its own, for coins
// spent elsewhere since the login; or a code of a server's own), nothing was
// combined: the box says so (why, where the page knows the code), the
// selection, the coins and the cards stay, and the start may be tapped again.
// That next combine is an act of its own: made, its coins come off the header.
TEST_F(CardupgradeGLTest, AnyRefusalChangesNothingAndTheNextCombineIsPaidInTheHeader) {
    stock(1, 5000);
    Cardupgrade* page = openCombine();
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(batchMaterials(page, spare));
    struct Case {
        const char* what;
        long long forcedStatus; // 0: the world's own refusal
        const char* said;
    };
    std::vector<Case> cases = {{"coins spent elsewhere", 0, "金币不足，不能进行合成！"}};
    for (const long long status : lostreplies::refusalStatuses())
        cases.push_back({"refused", status, "所选的幻兽现在不能合成，请重新选择！"});
    const std::vector<std::string> before = selection(page);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.forcedStatus));
        if (c.forcedStatus != 0)
            http->misbehave("bags/cardNormalCombine", FixtureMisbehaviour::Refusal, c.forcedStatus, 1);
        else
            sql("UPDATE players SET coins = 50");
        tap(page->getStartButton());
        ASSERT_TRUE(settleMenus());
        EXPECT_NE(findLabel("合成失败"), nullptr) << testing::PrintToString(boxTexts());
        EXPECT_NE(findLabel(c.said), nullptr) << testing::PrintToString(boxTexts());
        EXPECT_EQ(queuedAlert(), nullptr) << testing::PrintToString(queuedAlertTexts());
        EXPECT_EQ(animation(), nullptr);
        EXPECT_EQ(selection(page), before);
        EXPECT_EQ(cardsOwned(), 2);
        EXPECT_EQ(getUserCoins(TelCom::shared()->getUserInfo()), 5000);
        EXPECT_TRUE(page->getStartButton()->getIsEnabled()) << "it may be tried again";
        ASSERT_NE(openBox(), nullptr);
        tap(findLabel("OK", openBox()));
        advance(1);
        sql("UPDATE players SET coins = 5000");
    }
    tap(page->getStartButton());
    ASSERT_TRUE(settleMenus());
    ASSERT_NE(animation(), nullptr) << "combined";
    EXPECT_LT(playerValue("coins"), 5000);
    EXPECT_EQ(getUserCoins(TelCom::shared()->getUserInfo()), playerValue("coins")) << "paid in the header";
    EXPECT_EQ(cardsOwned(), 1);
}

TEST_F(CardupgradeGLTest, ALostConnectionLeavesEverythingAsItWas) {
    stock(1, 5000);
    Cardupgrade* page = openCombine();
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(batchMaterials(page, spare));
    const std::vector<std::string> before = selection(page);
    server().misbehave("bags/cardNormalCombine", FixtureMisbehaviour::DropConnection);
    GameConfig::shared().setOverride(GameConfig::kGameServerHost, server().host());
    tap(page->getStartButton());
    ASSERT_TRUE(settleMenus());
    GameConfig::shared().setOverride(GameConfig::kGameServerHost, http->host());
    // The combine may have been made: the box offers it again; Cancel.
    const std::vector<std::string> told = queuedAlertTexts();
    EXPECT_NE(std::find(told.begin(), told.end(), "网络错误"), told.end()) << testing::PrintToString(told);
    EXPECT_NE(std::find(told.begin(), told.end(), "重新连接"), told.end()) << testing::PrintToString(told);
    static_cast<CCMenuItem*>(queuedAlert()->getItems()->objectAtIndex(1))->activate();
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(animation(), nullptr);
    EXPECT_EQ(selection(page), before);
    EXPECT_EQ(cardsOwned(), 2);
    EXPECT_EQ(playerValue("coins"), 5000);
    EXPECT_EQ(Cardmanager::sharedCardmanager()->getCards()->count(), 2u);
}

// A combine the world made, its reply lost on the way back in each shape the
// tester met: the box offers "重新连接"; meanwhile the figures read again put
// the world's coins in the header and the master as the world holds it on
// the page, the spent materials let go; the retry, under the same id, is
// answered with the combine made (its animation plays), paid once.
TEST_F(CardupgradeGLTest, ACombineWhoseReplyWasLostIsShownOnTheRetryAndPaidOnce) {
    stock(static_cast<int>(lostreplies::everyShape().size()), 100000);
    Cardupgrade* page = openCombine();
    ASSERT_NE(page, nullptr);
    size_t next = 0;
    for (const lostreplies::Shape& shape : lostreplies::everyShape()) {
        SCOPED_TRACE(shape.name);
        ASSERT_NO_FATAL_FAILURE(batchMaterials(page, {spare[next++]}));
        const long long coins = playerValue("coins");
        const long long cards = cardsOwned();
        http->misbehave("bags/cardNormalCombine", shape.how, shape.amount, 1);
        tap(page->getStartButton());
        ASSERT_TRUE(settleMenus());
        const std::vector<std::string> box = queuedAlertTexts();
        ASSERT_NE(std::find(box.begin(), box.end(), "重新连接"), box.end()) << testing::PrintToString(box);
        const long long paid = playerValue("coins");
        EXPECT_LT(paid, coins) << "the world combined";
        EXPECT_EQ(cardsOwned(), cards - 1);
        EXPECT_EQ(getUserCoins(TelCom::shared()->getUserInfo()), paid);
        EXPECT_EQ(selection(page), combineSelection(text(master))) << "the spent material let go";

        static_cast<CCMenuItem*>(queuedAlert()->getItems()->objectAtIndex(0))->activate();
        ASSERT_TRUE(settleMenus());
        ASSERT_NE(animation(), nullptr) << "the combine made, shown";
        for (int i = 0; i < 600 && !animation()->isCloseEnabled(); ++i)
            advance(kFrameSeconds);
        tap(CCPoint(160, 240));
        advance(0.2);
        ASSERT_EQ(animation(), nullptr);
        ASSERT_TRUE(settleMenus());
        EXPECT_EQ(playerValue("coins"), paid) << "paid once";
        EXPECT_EQ(cardsOwned(), cards - 1);
        EXPECT_EQ(getUserCoins(TelCom::shared()->getUserInfo()), paid);
    }
}

// Replies the page cannot trust: the card store, the coins and the selection
// stay, and the player is told.
TEST_F(CardupgradeGLTest, AReplyWithoutTheBagOrTheMasterChangesNothing) {
    stock(1, 5000);
    Cardupgrade* page = openCombine();
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(batchMaterials(page, spare));
    const std::vector<std::string> before = selection(page);
    const std::string other = R"("other":{"pay":300,"big_success":0,"master_idx":)" + text(master) + "}";
    const std::string replies[] = {
        R"({"retCode":0,"retData":{"status":0,)" + other + R"(,"cardData":[{}]}})",
        R"({"retCode":0,"retData":{"status":0,"bagsData":[{"card_index":"999999","card_id":"1"}],)" + other +
            R"(,"cardData":[{}]}})",
    };
    for (const std::string& text : replies) {
        JSONNode reply = *JSONNode::parse(text);
        page->onReply(0, reply);
        advance(0.5);
        EXPECT_EQ(animation(), nullptr) << text;
        EXPECT_EQ(Cardmanager::sharedCardmanager()->getCards()->count(), 2u) << text;
        EXPECT_EQ(getUserCoins(TelCom::shared()->getUserInfo()), 5000) << text;
        EXPECT_EQ(selection(page), before) << text;
        EXPECT_FALSE(closeQueuedAlert().empty()) << text;
    }
}

// A shortened selection naming the master again, a team member and a card
// not owned: padded to eleven entries, and only the one spendable material
// goes to the server.
TEST_F(CardupgradeGLTest, MaterialsThatMayNotBeSpentAreNeverSent) {
    stock(1, 5000);
    const long long member = addCard(1, 1, 1);
    openCardMenu();
    auto* shortened = new CCMutableArray<CCString*>();
    for (const std::string& entry :
         {text(master), text(member), text(master), std::string("999999"), text(spare[0])}) {
        auto* s = new CCString(entry);
        shortened->addObject(s);
        s->release();
    }
    Cardupgrade* page = Cardupgrade::create(topPage()->getGroup(), shortened);
    shortened->release();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getSelection()->count(), 11u);
    page->push();
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(page->getExpPreview(), 270) << "one material counts";
    EXPECT_EQ(costShown(page), "100");
    setReplyLatency(0);
    tap(page->getStartButton());
    ASSERT_TRUE(waitForReplies());
    ASSERT_NE(animation(), nullptr);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cards WHERE card_index = " + text(member)), 1)
        << "the team's card stays";
    EXPECT_EQ(count("SELECT COUNT(*) FROM cards WHERE card_index = " + text(spare[0])), 0);
    EXPECT_EQ(playerValue("coins"), 4900);
    animation()->close();
    advance(0.2);
}

TEST_F(CardupgradeGLTest, AMasterAtItsTopLevelShowsMaxAndMayStillCombine) {
    stock(1, 5000, 20);
    Cardupgrade* page = openCombine();
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(batchMaterials(page, spare));
    EXPECT_NE(findLabel("MAX"), nullptr);
    EXPECT_EQ(findLabel("升级还需:"), nullptr);
    EXPECT_EQ(page->getNowBar(), nullptr);
    EXPECT_EQ(costShown(page), "2000");
    EXPECT_TRUE(page->getStartButton()->getIsEnabled());
    sql("UPDATE players SET coins = 1999");
    takeLogin();
    page->viewWillDisappear();
    page->viewWillAppear();
    EXPECT_FALSE(page->getStartButton()->getIsEnabled()) << "one coin short";
    EXPECT_EQ(page->getCostLabel()->numberOfRunningActions(), 1u) << "the cost blinks";
    advance(0.5);
    EXPECT_TRUE(expectFrame("cards/combine_top_level_short"));
}

} // namespace
