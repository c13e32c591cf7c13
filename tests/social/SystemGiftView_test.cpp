// The gift box against the game server: the rows of every kind, the empty
// box, collecting each kind into the client's own records, a card into the
// card store with its new-card mark, the full warehouse, a gift taken
// elsewhere, broken replies, a collection whose reply was lost after the
// world gave the gift, and a row or page that goes while its request runs.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "cards/Cardfull.h"
#include "common/Cardmanager.h"
#include "common/header/Userinfo.h"
#include "common/widgets/DValueLabel_TTF.h"
#include "common/popups/HLModelView.h"
#include "common/popups/HLProgressHUD.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenuItem.h"
#include "engine/support/CCAutoreleasePool.h"
#include "engine/support/CCUserSettings.h"
#include "social/NoDataItem.h"
#include "social/SystemGiftListItemView.h"
#include "social/SystemGiftView.h"
#include "tests/support/LostReplies.h"
#include "tests/social/GiftNotesFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using socialmail::GiftNotesScreenTest;
using socialmail::NotificationCounter;

constexpr long long kDaySeconds = 86400;

class SystemGiftViewGLTest : public GiftNotesScreenTest {
protected:
    SystemGiftView* openBox() { return openPage<SystemGiftView>(&seamGiftBoxPage); }
    std::vector<SystemGiftListItemView*> giftRows(NavigatorView* page) {
        return rowsOfType<SystemGiftListItemView>(page);
    }
    // Taps the row's "收取" and waits for the reply and the row's leaving.
    void collect(SystemGiftListItemView* row) {
        CCMenuItemBT* button = findNodeOfType<CCMenuItemBT>(row);
        ASSERT_NE(button, nullptr);
        tap(button);
        EXPECT_TRUE(settleMenus());
    }
    long long record(const char* key) { return TelCom::shared()->getUserInfo().find(key).asInt(); }
    int newCardMark() { return CCUserSettings::sharedUserSettings()->getIntegerForKey("kGetNewCardKey", 0); }
    JSONNode parse(const std::string& text) { return JSONNode::parse(text).value_or(JSONNode()); }
};

TEST_F(SystemGiftViewGLTest, ListsEveryKindInTheRepliesOrderAndCountsThem) {
    makeQuietPlayer();
    giveGift("coins", 500, "每日礼物", "每天都有一份系统礼物送给你，记得常来收取哦！",
             serverNow - 3 * kDaySeconds);
    giveGift("gems", 2, "活动奖励", "感谢你参加本周的活动。", serverNow - 2 * kDaySeconds);
    giveGift("exp", 50, "经验礼包", "经验", serverNow - 2 * kDaySeconds);
    giveGift("pt", 10, "好友礼物", "烈焰骑士送给你一份礼物。", serverNow - 1 * kDaySeconds);
    giveGift("card", 7, "好友礼物", "深海之歌送给你一只幻兽。", serverNow - 1 * kDaySeconds);
    giveGift("mystery", 1, "神秘礼物", "一份说不清的礼物。", serverNow - 1 * kDaySeconds);
    SystemGiftView* box = openBox();
    ASSERT_NE(box, nullptr);
    std::vector<SystemGiftListItemView*> rows = giftRows(box);
    ASSERT_EQ(rows.size(), 6u);
    // Newest first, as the server lists them.
    std::vector<std::string> kinds;
    for (SystemGiftListItemView* row : rows)
        kinds.push_back(row->getGift().find("giftType").asString());
    EXPECT_EQ(kinds, (std::vector<std::string>{"mystery", "card", "pt", "exp", "gems", "coins"}));
    EXPECT_EQ(TelCom::shared()->getGiftCount(), 6);
    EXPECT_EQ(rowsOfType<NoDataItem>(box).size(), 0u);
    // A card gift is not the player's before it is collected.
    EXPECT_EQ(Cardmanager::sharedCardmanager()->getCardGotState(7), 0);
    // The 收取 button ends on the row's body, inside the picture's 14 design
    // units (7 points) of margin and rim.
    const CCRect row = screenRect(rows[0]);
    const CCRect button = screenRect(findNodeOfType<CCMenuItemBT>(rows[0]));
    EXPECT_LE(CCRect::CCRectGetMaxX(button), CCRect::CCRectGetMaxX(row) - 7);
    replayTip("所有礼包都会发送至此，常来逛逛确保及时收取珍贵礼包。");
    EXPECT_TRUE(expectFrame("social/gift_box"));
}

TEST_F(SystemGiftViewGLTest, APictureOnlyForTheKindsTheArtKnows) {
    struct Case {
        const char* gift;
        const char* picture;
    };
    const Case cases[] = {
        {R"({"giftType":"coins"})", "gift_coin.png"},
        {R"({"giftType":"gems"})", "gift_gem.png"},
        {R"({"giftType":"exp"})", "gift_exp.png"},
        {R"({"giftType":"pt"})", "gift_pt.png"},
        {R"({"giftType":"card","giftQuanty":"21"})", "1_21.pvr"},
        {R"({"giftType":"card","giftQuanty":21})", "1_21.pvr"},
        {R"({"giftType":"card","giftQuanty":"../../x"})", "1_unknown.pvr"},
        {R"({"giftType":"card"})", "1_unknown.pvr"},
        {R"({"giftType":"../coin"})", "gift_unknown.png"},
        {R"({"giftType":"coin"})", "gift_unknown.png"},
        {R"({})", "gift_unknown.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gift);
        EXPECT_EQ(SystemGiftListItemView::pictureFile(parse(c.gift)), c.picture);
    }
}

// A gift's title or words may be a million characters: the box comes, each
// row's labels holding what their boxes show, cut with the mark.
TEST_F(SystemGiftViewGLTest, AMillionCharacterTitleOrWordsComeCutInTheRow) {
    makeQuietPlayer();
    std::string title, words;
    for (size_t characters = 0; characters < 1000000; characters += 8)
        title += "礼物 gift ";
    words.assign(1000000, 'w');
    giveGift("coins", 500, title, "每天都有一份系统礼物送给你。", serverNow - 2 * kDaySeconds);
    giveGift("gems", 2, "活动奖励", words, serverNow - kDaySeconds);
    SystemGiftView* box = openBox();
    ASSERT_NE(box, nullptr);
    std::vector<SystemGiftListItemView*> rows = giftRows(box);
    ASSERT_EQ(rows.size(), 2u);
    const struct {
        const char* name;
        SystemGiftListItemView* row;
        std::string title, words;
        bool titleCut, wordsCut;
    } cases[] = {
        {"a huge words", rows[0], "活动奖励", words, false, true},
        {"a huge title", rows[1], title, "每天都有一份系统礼物送给你。", true, false},
    };
    const std::string mark = "…";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row's labels in the order it adds them: title, words, age.
        std::vector<std::string> shown;
        CCArray* children = c.row->getChildren();
        for (unsigned i = 0; i < children->count(); ++i)
            if (auto* label = dynamic_cast<CCLabelTTF*>(children->objectAtIndex(i)))
                shown.push_back(label->getString());
        ASSERT_GE(shown.size(), 2u);
        const std::string* whole[] = {&c.title, &c.words};
        const bool cut[] = {c.titleCut, c.wordsCut};
        for (int i = 0; i < 2; ++i) {
            if (!cut[i]) {
                EXPECT_EQ(shown[i], *whole[i]);
                continue;
            }
            ASSERT_GT(shown[i].size(), mark.size());
            EXPECT_LT(shown[i].size(), 4096u) << "a row's box shows a few lines";
            EXPECT_EQ(shown[i].substr(shown[i].size() - mark.size()), mark);
            EXPECT_EQ(whole[i]->compare(0, shown[i].size() - mark.size(), shown[i], 0,
                                        shown[i].size() - mark.size()),
                      0);
        }
    }
}

TEST_F(SystemGiftViewGLTest, AnEmptyBoxShowsThePlaceholder) {
    makeQuietPlayer();
    SystemGiftView* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(giftRows(box).size(), 0u);
    std::vector<NoDataItem*> placeholder = rowsOfType<NoDataItem>(box);
    ASSERT_EQ(placeholder.size(), 1u);
    EXPECT_EQ(placeholder[0]->getText(), "你还未收到任何系统礼物！");
    EXPECT_EQ(TelCom::shared()->getGiftCount(), 0);
    replayTip("所有礼包都会发送至此，常来逛逛确保及时收取珍贵礼包。");
    EXPECT_TRUE(expectFrame("social/gift_box_empty"));
}

TEST_F(SystemGiftViewGLTest, CollectingCoinsMovesTheHeaderAndLeavesTheOtherRows) {
    makeQuietPlayer();
    sql("UPDATE players SET coins = 1200");
    giveGift("pt", 10, "好友礼物", "烈焰骑士送给你一份礼物。", serverNow - 2 * kDaySeconds);
    giveGift("coins", 500, "每日礼物", "每天都有一份系统礼物送给你，记得常来收取哦！",
             serverNow - kDaySeconds);
    SystemGiftView* box = openBox();
    ASSERT_NE(box, nullptr);
    NotificationCounter changed("kkNotificaitonNameUserDataChanged");
    std::vector<SystemGiftListItemView*> rows = giftRows(box);
    ASSERT_EQ(rows.size(), 2u);
    collect(rows[0]);
    EXPECT_EQ(record("userInfo_Coins"), 1700);
    EXPECT_EQ(playerValue("coins"), 1700);
    advance(2.5); // the header counts up
    EXPECT_EQ(Userinfo::sharedUserinfo()->getCoinsLabel()->getString(), std::string("1,700"));
    EXPECT_EQ(changed.count, 1);
    rows = giftRows(box);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->getGift().find("giftType").asString(), "pt");
    EXPECT_EQ(rowsOfType<NoDataItem>(box).size(), 0u);
    replayTip("所有礼包都会发送至此，常来逛逛确保及时收取珍贵礼包。");
    EXPECT_TRUE(expectFrame("social/gift_box_collected"));

    // The last one leaves the placeholder.
    const long long pt = record("userInfo_ptVal");
    collect(rows[0]);
    EXPECT_EQ(record("userInfo_ptVal"), pt + 10);
    EXPECT_EQ(giftRows(box).size(), 0u);
    EXPECT_EQ(rowsOfType<NoDataItem>(box).size(), 1u);
    EXPECT_EQ(changed.count, 2);
}

TEST_F(SystemGiftViewGLTest, GemsAndExperienceReachTheRecord) {
    makeQuietPlayer();
    giveGift("gems", 3, "活动奖励", "", serverNow);
    giveGift("exp", 20, "经验礼包", "", serverNow - 10);
    const long long gems = playerValue("gems");
    const long long exp = playerValue("exp");
    SystemGiftView* box = openBox();
    ASSERT_NE(box, nullptr);
    collect(giftRows(box)[0]);
    EXPECT_EQ(record("userInfo_Gems"), gems + 3);
    EXPECT_EQ(Userinfo::sharedUserinfo()->getGemsLabel()->getString(), std::to_string(gems + 3));
    collect(giftRows(box)[0]);
    EXPECT_EQ(record("userInfo_Exp"), exp + 20);
}

TEST_F(SystemGiftViewGLTest, ACollectedCardGoesIntoTheCardStoreWithItsNewCardMark) {
    makeQuietPlayer();
    giveGift("card", 120, "好友礼物", "深海之歌送给你一只幻兽。", serverNow - kDaySeconds);
    SystemGiftView* box = openBox();
    ASSERT_NE(box, nullptr);
    const unsigned int cards = Cardmanager::sharedCardmanager()->getCardCount();
    const int mark = newCardMark();
    collect(giftRows(box)[0]);
    EXPECT_EQ(Cardmanager::sharedCardmanager()->getCardCount(), cards + 1);
    EXPECT_EQ(cardsOwned(), cards + 1);
    EXPECT_EQ(newCardMark(), mark + 1);
    EXPECT_EQ(Cardmanager::sharedCardmanager()->getCardGotState(120), 2);
    EXPECT_EQ(rowsOfType<NoDataItem>(box).size(), 1u);
}

TEST_F(SystemGiftViewGLTest, AFullWarehouseOpensItsPageAndKeepsTheGift) {
    makeQuietPlayer();
    sql("UPDATE players SET bag_max = " + std::to_string(cardsOwned()));
    giveGift("card", 7, "好友礼物", "", serverNow - kDaySeconds);
    SystemGiftView* box = openBox();
    ASSERT_NE(box, nullptr);
    const unsigned int cards = Cardmanager::sharedCardmanager()->getCardCount();
    NotificationCounter changed("kkNotificaitonNameUserDataChanged");
    collect(giftRows(box)[0]);
    EXPECT_NE(dynamic_cast<Cardfull*>(topPage()), nullptr);
    EXPECT_EQ(giftRows(box).size(), 1u);
    EXPECT_EQ(Cardmanager::sharedCardmanager()->getCardCount(), cards);
    EXPECT_EQ(changed.count, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM gifts WHERE taken = 0"), 1);

    topPage()->goBack();
    ASSERT_TRUE(settleMenus());
}

// Whatever status the server refuses a collection with, of whatever gift, the
// box reads it as no room in the warehouse: the warehouse-full page (which
// stays while the warehouse is full), the gift kept in the box and in the
// world, the coins as they were.
TEST_F(SystemGiftViewGLTest, AnyRefusalOpensTheWarehousePageAndKeepsTheGift) {
    makeQuietPlayer();
    sql("UPDATE players SET bag_max = " + std::to_string(cardsOwned()));
    giveGift("coins", 100, "每日礼物", "", serverNow - kDaySeconds);
    SystemGiftView* box = openBox();
    ASSERT_NE(box, nullptr);
    const long long coins = record("userInfo_Coins");
    for (const long long status : lostreplies::refusalStatuses()) {
        SCOPED_TRACE(status);
        http->misbehave("gift/awardMyGifts", FixtureMisbehaviour::Refusal, status, 1);
        collect(giftRows(box)[0]);
        EXPECT_NE(dynamic_cast<Cardfull*>(topPage()), nullptr);
        EXPECT_EQ(queuedAlert(), nullptr) << testing::PrintToString(queuedAlertTexts());
        EXPECT_EQ(giftRows(box).size(), 1u);
        EXPECT_EQ(record("userInfo_Coins"), coins);
        EXPECT_EQ(count("SELECT coins FROM players"), coins);
        EXPECT_EQ(count("SELECT COUNT(*) FROM gifts WHERE taken = 0"), 1);
        topPage()->goBack();
        ASSERT_TRUE(settleMenus());
        ASSERT_EQ(topPage(), box);
    }
}

// A gift the world gave, its reply lost, and the box's Cancel: the box is
// read again once the figures are, so it lists what the world holds (the
// given gift gone, the others kept) and the header shows the coins given.
TEST_F(SystemGiftViewGLTest, AGiftLostThenCancelledShowsTheBoxTheWorldHolds) {
    makeQuietPlayer();
    giveGift("coins", 100, "每日礼物", "", serverNow - kDaySeconds);
    giveGift("gems", 3, "好友礼物", "", serverNow - kDaySeconds);
    SystemGiftView* box = openBox();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(giftRows(box).size(), 2u);
    const long long coins = count("SELECT coins FROM players");
    http->misbehave("gift/awardMyGifts", FixtureMisbehaviour::CutBody, 0, 1);
    const std::string first = giftRows(box)[0]->getGift().find("id").asString();
    collect(giftRows(box)[0]);
    ASSERT_NE(queuedAlertButton("Cancel"), nullptr) << testing::PrintToString(queuedAlertTexts());
    ASSERT_EQ(count("SELECT COUNT(*) FROM gifts WHERE taken = 0"), 1) << "the world gave one";
    tap(queuedAlertButton("Cancel"));
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(queuedAlert(), nullptr);
    const std::vector<SystemGiftListItemView*> rows = giftRows(box);
    ASSERT_EQ(rows.size(), 1u) << "the gift given is gone";
    EXPECT_NE(rows[0]->getGift().find("id").asString(), first);
    const long long given = count("SELECT coins FROM players") - coins;
    EXPECT_EQ(record("userInfo_Coins"), coins + given) << "the header on the world's coins";
    EXPECT_EQ(TelCom::shared()->getGiftCount(), 1);
}

// A gift the world gave, its reply lost on the way back in each shape the
// tester met: the box offers "重新连接", the header shows the world's coins
// meanwhile; the retry, under the same id, is answered with the gift given:
// its row leaves, and the coins came once.
TEST_F(SystemGiftViewGLTest, AGiftWhoseReplyWasLostLeavesOnTheRetryGivenOnce) {
    makeQuietPlayer();
    for (size_t i = 0; i < lostreplies::everyShape().size(); ++i)
        giveGift("coins", 100, "每日礼物", "", serverNow - kDaySeconds);
    SystemGiftView* box = openBox();
    ASSERT_NE(box, nullptr);
    for (const lostreplies::Shape& shape : lostreplies::everyShape()) {
        SCOPED_TRACE(shape.name);
        const long long coins = count("SELECT coins FROM players");
        const size_t rows = giftRows(box).size();
        http->misbehave("gift/awardMyGifts", shape.how, shape.amount, 1);
        collect(giftRows(box)[0]);
        const std::vector<std::string> texts = queuedAlertTexts();
        ASSERT_NE(std::find(texts.begin(), texts.end(), "重新连接"), texts.end())
            << testing::PrintToString(texts);
        EXPECT_EQ(count("SELECT coins FROM players"), coins + 100) << "the world gave it";
        EXPECT_EQ(record("userInfo_Coins"), coins + 100) << "the header shows the world's coins";
        EXPECT_EQ(giftRows(box).size(), rows);

        static_cast<CCMenuItem*>(queuedAlert()->getItems()->objectAtIndex(0))->activate();
        ASSERT_TRUE(settleMenus());
        EXPECT_EQ(giftRows(box).size(), rows - 1) << "collected";
        EXPECT_EQ(count("SELECT coins FROM players"), coins + 100) << "given once";
        EXPECT_EQ(record("userInfo_Coins"), coins + 100);
    }
}

TEST_F(SystemGiftViewGLTest, AGiftTakenAlreadyLeavesTheBoxAndChangesNothing) {
    makeQuietPlayer();
    giveGift("coins", 100, "每日礼物", "", serverNow - kDaySeconds);
    SystemGiftView* box = openBox();
    ASSERT_NE(box, nullptr);
    sql("UPDATE gifts SET taken = 1"); // collected on another device meanwhile
    const long long coins = record("userInfo_Coins");
    collect(giftRows(box)[0]);
    EXPECT_TRUE(queuedAlertTexts().empty());
    EXPECT_EQ(dynamic_cast<SystemGiftView*>(topPage()), box) << "no warehouse page for a gift gone";
    EXPECT_EQ(record("userInfo_Coins"), coins);
    EXPECT_EQ(giftRows(box).size(), 0u);
    EXPECT_EQ(rowsOfType<NoDataItem>(box).size(), 1u);
}

TEST_F(SystemGiftViewGLTest, BrokenRepliesLoseNothing) {
    makeQuietPlayer();
    giveGift("card", 7, "好友礼物", "", serverNow - kDaySeconds);
    SystemGiftView* box = openBox();
    ASSERT_NE(box, nullptr);
    // A list reply without its list: the empty box.
    SystemGiftView* other = SystemGiftView::create(group());
    other->retain();
    ASSERT_TRUE(waitForReplies());
    for (const char* reply : {R"({"retCode":0,"retData":{"status":0}})", R"({"retCode":0})",
                              R"({"retCode":0,"retData":{"giftsData":{"result_data":"x"}}})"}) {
        SCOPED_TRACE(reply);
        other->removeAllItems();
        JSONNode root = parse(reply);
        other->onReply(0, root);
        EXPECT_EQ(rowsOfType<NoDataItem>(other).size(), 1u);
        EXPECT_EQ(TelCom::shared()->getGiftCount(), 0);
    }
    other->release();
    // A card reply without the card list keeps the card store.
    SystemGiftListItemView* row = giftRows(box)[0];
    const unsigned int cards = Cardmanager::sharedCardmanager()->getCardCount();
    JSONNode root = parse(R"({"retCode":0,"retData":{"status":0,"other":{"gifttype":"card"}}})");
    row->onReply(0, root);
    EXPECT_EQ(Cardmanager::sharedCardmanager()->getCardCount(), cards);
    // An award reply of an unknown kind changes no value, and the row goes.
    giveGift("coins", 5, "x", "", serverNow);
    SystemGiftView* third = openBox();
    ASSERT_NE(third, nullptr);
    const long long coins = record("userInfo_Coins");
    JSONNode odd =
        parse(R"({"retCode":0,"retData":{"status":0,"other":{"gifttype":"stars","add_icons":9}}})");
    const size_t before = giftRows(third).size();
    giftRows(third)[0]->onReply(0, odd);
    EXPECT_EQ(record("userInfo_Coins"), coins);
    EXPECT_EQ(giftRows(third).size(), before - 1);
}

// What a gift brings is read by the one reader of a reply's numbers, and the
// sum is checked before it is stored: a tampered amount adds nothing (or is
// refused with the sum it would make), each said in an error line.
TEST_F(SystemGiftViewGLTest, TamperedAmountsAreReadByTheOneReaderAndTheirSumsChecked) {
    makeQuietPlayer();
    sql("UPDATE players SET coins = 1200");
    const struct {
        const char* amount;
        long long added;
        size_t errorLines; // the reader's, then the sum's when it is refused
    } cases[] = {
        {"250", 250, 0},      {"\"40\"", 40, 0}, {"null", 0, 1},       {"\"abc\"", 0, 1}, {"2.5", 0, 1},
        {"2147483648", 0, 2}, {"1e308", 0, 2},   {"2147483647", 0, 1}, {"-5", 0, 1},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        giveGift("coins", 1, "x", "", serverNow - static_cast<long long>(i));
    SystemGiftView* box = openBox();
    ASSERT_NE(box, nullptr);
    std::vector<SystemGiftListItemView*> rows = giftRows(box);
    ASSERT_EQ(rows.size(), std::size(cases));
    for (SystemGiftListItemView* row : rows)
        row->retain(); // each leaves its page when its reply is taken
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.amount);
        const long long coins = record("userInfo_Coins");
        JSONNode reply = parse(
            std::string(R"({"retCode":0,"retData":{"status":0,"other":{"gifttype":"coins","add_icons":)") +
            c.amount + "}}}");
        LogCapture log;
        rows[i]->onReply(0, reply);
        EXPECT_EQ(record("userInfo_Coins"), coins + c.added);
        EXPECT_EQ(log.count(CCLogLevel::Error, "gift/awardMyGifts"), c.errorLines);
        EXPECT_EQ(log.count(CCLogLevel::Error), c.errorLines);
    }
    for (SystemGiftListItemView* row : rows)
        row->release();
}

// A player on another device names this one as referrer: the inviter's first
// reward tier waits in the box beside the referral's card, and is collected
// like any gift.
TEST_F(SystemGiftViewGLTest, AnInvitationRewardArrivesAsAGift) {
    makeQuietPlayer();
    const std::string uid = act("user/login").retData.find("userData").find("UID").asString();
    const std::string coinsOf = "SELECT coins FROM players WHERE uid = '" + uid + "'";
    const std::string invitee = "5151-invitee";
    ASSERT_EQ(world->answer(invitee, "user/login", JSONNode()).retCode, 0);
    ASSERT_EQ(
        world->answer(invitee, "user/setNick", parse(R"({"nick":"新朋友"})")).retData.find("status").asInt(),
        0);
    ASSERT_EQ(world->answer(invitee, "user/setClass", parse(R"({"class":2})")).retData.find("status").asInt(),
              0);
    ASSERT_EQ(world->answer(invitee, "user/setGiftUid", parse(R"({"giftUid":")" + uid + R"("})"))
                  .retData.find("status")
                  .asInt(),
              0);
    const long long coins = count(coinsOf);
    SystemGiftView* box = openBox();
    ASSERT_NE(box, nullptr);
    std::vector<SystemGiftListItemView*> rows = giftRows(box);
    ASSERT_EQ(rows.size(), 2u) << "the reward and the referral's card";
    EXPECT_EQ(rows[1]->getGift().find("giftQuanty").asString(), "244");
    EXPECT_EQ(rows[0]->getGift().find("title").asString(), "邀请奖励");
    EXPECT_EQ(rows[0]->getGift().find("giftType").asString(), "coins");
    replayTip("所有礼包都会发送至此，常来逛逛确保及时收取珍贵礼包。");
    EXPECT_TRUE(expectFrame("social/gift_box_invite_reward"));
    collect(rows[0]);
    EXPECT_EQ(count(coinsOf), coins + 3000);
    EXPECT_EQ(record("userInfo_Coins"), coins + 3000);
    EXPECT_EQ(giftRows(box).size(), 1u);
}

TEST_F(SystemGiftViewGLTest, APageOrRowThatGoesTakesItsRequestBack) {
    makeQuietPlayer();
    giveGift("coins", 100, "每日礼物", "", serverNow - kDaySeconds);
    takeLogin();
    showMenus(kNavigatorTabShop);
    // A page made in a pool of its own goes with the pool, before its reply.
    CCPoolManager::sharedPoolManager()->push();
    SystemGiftView* page = SystemGiftView::create(group());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isLoading());
    ASSERT_EQ(TelCom::shared()->getRequestCount(), 1u);
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(TelCom::shared()->getRequestCount(), 0u);
    EXPECT_EQ(HLProgressHUD::shared()->getWaitCount(), 0) << "its wait went with it";
    EXPECT_TRUE(waitForReplies());

    SystemGiftView* box = openBox();
    ASSERT_NE(box, nullptr);
    SystemGiftListItemView* row = giftRows(box)[0];
    row->retain();
    row->onReceive(nullptr);
    ASSERT_TRUE(row->isCollecting());
    box->removeItem(row);
    row->release(); // the row goes before its reply
    EXPECT_EQ(TelCom::shared()->getRequestCount(), 0u);
    EXPECT_TRUE(waitForReplies());
    advance(1.5);
    EXPECT_FALSE(HLProgressHUD::shared()->isUp()) << "the row's wait went with it";
}

} // namespace
