// The home tab's page against the local game server: the team totals and
// pictures, the notice bar and badges, the team cards' detail, the rebuild
// when the player's data change, and the helper record shown once after a
// login that brought helps, with the system notices opening by themselves
// over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/shell/DesktopShell.h"
#include "cards/Carddetialinfo.h"
#include "common/UserDataNotifications.h"
#include "common/cards/Cardsprite.h"
#include "common/header/Userinfo.h"
#include "common/widgets/CCMenuItemBT.h"
#include "common/widgets/DValueLabel_TTF.h"
#include "common/scene/AutoNotice.h"
#include "common/widgets/QMSprite.h"
#include "common/widgets/ZTMarquee.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/director/CCDirector.h"
#include "engine/menus/CCMenu.h"
#include "engine/support/CCNotificationCenter.h"
#include "engine/support/Utf8Text.h"
#include "net/resources/LocalizedStrings.h"
#include "screens/HelperRecordItem.h"
#include "services/PlatformServices.h"
#include "screens/HomeItem.h"
#include "screens/HomeLayer.h"
#include "screens/SysNotification.h"
#include "social/LeaveNoteView.h"
#include "social/SocialMainView.h"
#include "social/SystemGiftListItemView.h"
#include "social/SystemGiftView.h"
#include "tests/cards/CardsFixture.h"
#include "tests/social/GiftNotesFixture.h"

namespace {

using cardscreen::CardsScreenTest;

class HomeLayerGLTest : public CardsScreenTest {
protected:
    // A player past the tutorial with the element's starting team and these
    // cards added to the team slots from 2 on; the menus on the home tab.
    HomeLayer* openHome(std::initializer_list<int> moreTeamCards = {}) {
        makePlayer();
        int slot = 2;
        for (int cardId : moreTeamCards)
            addCard(cardId, 5, slot++);
        // A level whose COST limit holds the team: an over-limit team sends
        // the menus to the team editor instead of the home page.
        const int level = 9;
        sql("UPDATE players SET level = " + std::to_string(level) +
            ", exp = " + std::to_string(gametest::shippedContent().login.levels.expAt(level)));
        return showHome();
    }
    HomeLayer* showHome() {
        takeLogin();
        // No welcome texts: the gift message stands still in the bar.
        TelCom::shared()->parseConfig(*JSONNode::parse(R"({"welcome_head":null})"));
        return dynamic_cast<HomeLayer*>(showMenus(kNavigatorTabHome));
    }
    HomeItem* item(HomeLayer* page) { return page ? page->getHomeItem() : nullptr; }
    Cardsprite* teamPicture(HomeLayer* page, int slot) {
        CCSprite* box = slot == 0 ? item(page)->getLeaderBox() : item(page)->getTeamBox();
        if (!box || !box->getChildren())
            return nullptr;
        for (CCObject* child : *box->getChildren())
            if (auto* picture = dynamic_cast<Cardsprite*>(child); picture && picture->getTag() == slot)
                return picture;
        return nullptr;
    }
    void longPress(CCNode* node) {
        ASSERT_NE(node, nullptr);
        const CCRect box = screenRect(node);
        const CCPoint at = CCDirector::sharedDirector()->convertToUI(
            CCPoint(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2));
        loop().injectTouchesBegan({{77, at.x, at.y}});
        advance(0.7);
        loop().injectTouchesEnded({{77, at.x, at.y}});
        advance(0.5);
    }
    static std::string text(CCLabelTTF* label) { return label ? label->getString() : std::string("(none)"); }
    // The login's notice counters into the session, as every reply's are.
    void takeCounters(const JSONNode& retData) {
        JSONNode root = JSONNode::object();
        root.push_back("retCode", JSONNode(0));
        root.push_back("retData", retData);
        TelCom::shared()->onReply(0, root);
    }
    void giveGift(const std::string& kind, long long amount, long long time) {
        GameStatement(*db, "INSERT INTO gifts (player_id, kind, val, text, time, title) "
                           "SELECT id, ?, ?, '', ?, '礼物' FROM players")
            .bind(1, kind)
            .bind(2, amount)
            .bind(3, time)
            .run();
    }
    // The home page's header tip shown again from its start, a fixed time ago:
    // its place in a frame does not depend on how long a reply took.
    void replayTip() {
        showHeaderTip(getLocalizedString("游戏主界面,显示玩家主要信息及其他基本功能。").c_str(), 0);
        advance(1.0);
    }
    // The notice layers over the game screen.
    std::vector<SysNotification*> noticeLayers() {
        std::vector<SysNotification*> found;
        CCNode* game = Navigator::exists() ? Navigator::shared()->getGameScene() : nullptr;
        if (game && game->getChildren())
            for (CCObject* child : *game->getChildren())
                if (auto* layer = dynamic_cast<SysNotification*>(child))
                    found.push_back(layer);
        return found;
    }
};

TEST_F(HomeLayerGLTest, GiftMessagesAndBadgeTexts) {
    const std::string none = "    " + getLocalizedString("你还未收到任何礼物！");
    const std::string got = "    " + getLocalizedString("收到");
    const std::string tail = getLocalizedString("条礼物信息，请收取！");
    const struct {
        int count;
        std::string message, badge;
    } cases[] = {{0, none, ""},
                 {-3, none, ""},
                 {1, got + "1" + tail, "1"},
                 {20, got + "20" + tail, "20"},
                 {21, got + "20+" + tail, "20+"}};
    for (const auto& c : cases) {
        EXPECT_EQ(HomeItem::giftMessage(c.count), c.message) << c.count;
        EXPECT_EQ(HomeItem::badgeText(c.count), c.badge) << c.count;
    }
}

TEST_F(HomeLayerGLTest, HelperRecordFigures) {
    const struct {
        const char* record;
        long long current, price;
        long long friends, strangers, gained, draws;
    } cases[] = {
        {R"({"friendPTCount":2,"strangerPTCount":3,"friendPT":20,"strangerPT":15})", 250, 200, 2, 3, 35, 1},
        {R"({"friendPTCount":2})", 250, 200, 2, 0, 0, 1},
        {"{}", 199, 200, 0, 0, 0, 0},
        {"{}", 400, 200, 0, 0, 0, 2},
        {"{}", 10, 0, 0, 0, 0, 1}, // no price: the points divide themselves
        {"{}", 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const HelperRecordItem::Figures f =
            HelperRecordItem::figuresOf(*JSONNode::parse(c.record), c.current, c.price);
        EXPECT_EQ(f.friends, c.friends) << c.record;
        EXPECT_EQ(f.strangers, c.strangers) << c.record;
        EXPECT_EQ(f.gained, c.gained) << c.record;
        EXPECT_EQ(f.current, c.current) << c.record;
        EXPECT_EQ(f.draws, c.draws) << c.record << " " << c.current << "/" << c.price;
    }
}

// The first label under root whose text holds part.
CCLabelTTF* labelHolding(CCNode* root, const std::string& part) {
    if (auto* label = dynamic_cast<CCLabelTTF*>(root))
        if (std::string(label->getString()).find(part) != std::string::npos)
            return label;
    if (CCArray* children = root->getChildren())
        for (CCObject* child : *children)
            if (CCLabelTTF* found = labelHolding(static_cast<CCNode*>(child), part))
                return found;
    return nullptr;
}

// Figures at the int's end, and a gain that is the sum of two of them: each
// held to its place, so the column of figures stays clear of its captions.
TEST_F(HomeLayerGLTest, TheHelperRecordsFiguresStayClearOfTheirCaptions) {
    makePlayer();
    takeLogin();
    JSONNode user = TelCom::shared()->getUserInfo().duplicate();
    user.replace("userInfo_ptVal", JSONNode(INT_MAX));
    TelCom::shared()->setUserInfo(user);
    TelCom::shared()->setHelperPT(*JSONNode::parse(
        R"({"friendPTCount":1,"strangerPTCount":1,"friendPT":2147483647,"strangerPT":2147483647})"));
    auto* page = dynamic_cast<HomeLayer*>(showMenus(kNavigatorTabHome));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(settleMenus());
    auto* record = dynamic_cast<HelperRecordItem*>(page->getItems()->getObjectAtIndex(0));
    ASSERT_NE(record, nullptr);
    CCLabelTTF* captions = labelHolding(record, getLocalizedString("共获得友情PT:"));
    CCLabelTTF* figures = labelHolding(record, getLocalizedString("次"));
    ASSERT_NE(captions, nullptr);
    ASSERT_NE(figures, nullptr);
    EXPECT_EQ(std::string(figures->getString()), "9999999\n9999999\n999999" + getLocalizedString("次"));
    // The widest caption beside a figure ends left of the figures' column.
    const CCSize caption =
        getTextSize(getLocalizedString("共获得友情PT:"), CCSize(320, 400), "Helvetica-Bold", 24);
    const float captionEnd = screenRect(captions).origin.x + caption.width / CC_CONTENT_SCALE_FACTOR();
    EXPECT_LT(captionEnd, screenRect(figures).origin.x);
}

TEST_F(HomeLayerGLTest, AFullTeamWithItsTotals) {
    HomeLayer* page = openHome({8, 13, 20});
    ASSERT_NE(page, nullptr);
    ASSERT_NE(item(page), nullptr);
    const CardTeamStats stats = Cardmanager::sharedCardmanager()->getTeamStats();
    EXPECT_EQ(text(item(page)->getCostLabel()),
              std::to_string(stats.at("spend")) + "/" +
                  std::to_string(Cardmanager::sharedCardmanager()->getCostLimit()));
    EXPECT_EQ(text(item(page)->getHpLabel()), std::to_string(stats.at("hp")));
    EXPECT_EQ(text(item(page)->getAtkLabel()), std::to_string(stats.at("atk")));
    EXPECT_EQ(text(item(page)->getRecoverLabel()), std::to_string(stats.at("recover")));
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_NE(teamPicture(page, slot), nullptr) << slot;
    EXPECT_FALSE(item(page)->getSocialBadge()->getIsVisible());
    EXPECT_FALSE(item(page)->getGiftBadge()->getIsVisible());
    EXPECT_TRUE(expectFrame("screens/home_full_team"));
}

// Five team cards of 1,500,000,000 HP, ATK and RESTORE: no total wraps below
// zero, and every figure shows what its place holds, inside its place (clear
// of its caption and of the next column).
TEST_F(HomeLayerGLTest, AHugeTeamsTotalsFitTheirPlaces) {
    makePlayer();
    int slot = 2;
    for (int cardId : {8, 13, 20})
        addCard(cardId, 5, slot++);
    sql("UPDATE players SET level = 9, exp = " +
        std::to_string(gametest::shippedContent().login.levels.expAt(9)));
    takeLogin();
    TelCom::shared()->parseConfig(*JSONNode::parse(R"({"welcome_head":null})"));
    setTeamValues(1500000000);
    ASSERT_EQ(Cardmanager::sharedCardmanager()->getTeamStats().at("hp"), 7500000000LL);
    auto* page = dynamic_cast<HomeLayer*>(showMenus(kNavigatorTabHome));
    ASSERT_NE(page, nullptr);
    HomeItem* home = item(page);
    const struct {
        const char* caption;
        CCLabelTTF* value;
        const char* shown;
    } lines[] = {{"HP:", home->getHpLabel(), "999999"},
                 {"总攻击:", home->getAtkLabel(), "999999"},
                 {"回复力:", home->getRecoverLabel(), "999999"}};
    const CCRect panel = screenRect(home->getInfoPanel());
    const CCRect cost = screenRect(home->getCostLabel());
    for (const auto& line : lines) {
        SCOPED_TRACE(line.caption);
        ASSERT_NE(line.value, nullptr);
        EXPECT_EQ(text(line.value), line.shown);
        CCNode* caption = findLabel(getLocalizedString(line.caption));
        ASSERT_NE(caption, nullptr);
        const CCRect value = screenRect(line.value);
        EXPECT_GT(value.origin.x, CCRect::CCRectGetMaxX(screenRect(caption))) << "clear of its caption";
        EXPECT_LT(CCRect::CCRectGetMaxX(value), CCRect::CCRectGetMaxX(panel)) << "inside the panel";
    }
    EXPECT_EQ(text(home->getCostLabel()).find('-'), std::string::npos);
    EXPECT_LT(CCRect::CCRectGetMaxX(cost), screenRect(findLabel(getLocalizedString("HP:"))).origin.x);
}

TEST_F(HomeLayerGLTest, OneCardAndEmptySlotsThatOpenNothing) {
    makePlayer();
    sql("UPDATE cards SET team_idx = NULL WHERE team_idx > 0");
    HomeLayer* page = showHome();
    ASSERT_NE(page, nullptr);
    Cardsprite* empty = teamPicture(page, 1);
    ASSERT_NE(empty, nullptr) << "an empty slot shows the empty card";
    EXPECT_EQ(empty->getChildByTag(9527), nullptr);
    tap(empty);
    advance(0.5);
    EXPECT_EQ(findNodeOfType<Carddetialinfo>(runningScene()), nullptr);
    EXPECT_TRUE(expectFrame("screens/home_one_card"));
}

TEST_F(HomeLayerGLTest, BadgesAboveTwentyRead20Plus) {
    makePlayer();
    takeLogin();
    TelCom::shared()->setGiftCount(21);
    TelCom::shared()->setNoteCount(5);
    TelCom::shared()->setFriendInviterCount(10);
    TelCom::shared()->parseConfig(*JSONNode::parse(R"({"welcome_head":[]})"));
    HomeLayer* page = dynamic_cast<HomeLayer*>(showMenus(kNavigatorTabHome));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(item(page)->getGiftBadge()->getText(), "20+");
    EXPECT_EQ(item(page)->getSocialBadge()->getText(), "20+");
    EXPECT_EQ(item(page)->getMarquee()->getTexts(), std::vector<std::string>{HomeItem::giftMessage(21)});
    EXPECT_TRUE(expectFrame("screens/home_badges"));

    // 5 + 10 + 5 = 20 shows the number; nothing hides the badge.
    TelCom::shared()->setGiftCount(5);
    item(page)->updateSocialBadge();
    EXPECT_EQ(item(page)->getSocialBadge()->getText(), "20");
    EXPECT_TRUE(item(page)->getSocialBadge()->getIsVisible());
    TelCom::shared()->setGiftCount(0);
    TelCom::shared()->setNoteCount(0);
    TelCom::shared()->setFriendInviterCount(0);
    item(page)->updateSocialBadge();
    EXPECT_FALSE(item(page)->getSocialBadge()->getIsVisible());
}

TEST_F(HomeLayerGLTest, WelcomeTextsScrollInTheBarClearOfTheGiftBadge) {
    makePlayer();
    takeLogin();
    TelCom::shared()->parseConfig(*JSONNode::parse(R"({"welcome_head":["欢迎","你好"]})"));
    TelCom::shared()->setGiftCount(3);
    HomeLayer* page = dynamic_cast<HomeLayer*>(showMenus(kNavigatorTabHome));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(item(page)->getMarquee()->getTexts(), (std::vector<std::string>{"欢迎", "你好"}));
    EXPECT_EQ(item(page)->getGiftBadge()->getText(), "3");

    // A welcome text rests with its first character at the marquee's left
    // edge: the widest badge must end before it.
    TelCom::shared()->setGiftCount(21);
    item(page)->updateNoticeBar();
    advance(0.6);
    const CCRect badge = screenRect(item(page)->getGiftBadge());
    const CCRect marquee = screenRect(item(page)->getMarquee());
    EXPECT_EQ(item(page)->getGiftBadge()->getText(), "20+");
    EXPECT_LE(badge.origin.x + badge.size.width, marquee.origin.x);
    EXPECT_TRUE(expectFrame("screens/home_welcome_resting"));
}

// Welcome texts far wider than the bar, together wider than one label's
// texture may be: every one of them is shown and scrolls through the bar, the
// last to its end.
TEST_F(HomeLayerGLTest, FiveLongWelcomeTextsAllScrollThroughTheBar) {
    std::vector<std::string> texts;
    std::string welcome = R"({"welcome_head":[)";
    for (int i = 1; i <= 5; ++i) {
        std::string text = "第" + std::to_string(i) + "条";
        while (utf8CharacterCount(text) < 60)
            text += "欢迎来到幻兽的世界";
        text = std::string(utf8Prefix(text, text.size() - 3 * (utf8CharacterCount(text) - 60)));
        texts.push_back(text);
        welcome += (i > 1 ? ",\"" : "\"") + text + "\"";
    }
    welcome += "]}";
    makePlayer();
    takeLogin();
    TelCom::shared()->parseConfig(*JSONNode::parse(welcome));
    HomeLayer* page = dynamic_cast<HomeLayer*>(showMenus(kNavigatorTabHome));
    ASSERT_NE(page, nullptr);
    ZTMarquee* marquee = item(page)->getMarquee();
    ASSERT_EQ(marquee->getTexts(), texts);

    // The line the bar scrolls: the label and the labels it carries, in a row.
    CCLabelTTF* label = marquee->getLabel();
    std::vector<CCLabelTTF*> pieces = {label};
    if (label->getChildren())
        for (CCObject* child : *label->getChildren())
            pieces.push_back(static_cast<CCLabelTTF*>(child));
    std::string line;
    for (CCLabelTTF* piece : pieces)
        line += piece->getString();
    std::string joined;
    for (const std::string& text : texts)
        joined += (joined.empty() ? "" : "        ") + text;
    EXPECT_EQ(line, joined + " ") << "every text, none cut";
    EXPECT_GT(pieces.size(), 1u) << "300 characters take more than one label";

    // Where the fifth text starts on screen: in the label that holds its
    // start, after the width of what comes before it there.
    const std::string fifth = "第5条";
    CCLabelTTF* holder = nullptr;
    float before = 0;
    for (CCLabelTTF* piece : pieces) {
        const std::string text = piece->getString();
        if (const size_t at = text.find(fifth); at != std::string::npos) {
            holder = piece;
            CCLabelTTF* head =
                CCLabelTTF::labelWithString(text.substr(0, at).c_str(), label->getFontName().c_str(),
                                            label->getFontSize() / CC_CONTENT_SCALE_FACTOR());
            before = head ? head->getContentSize().width : 0;
        }
    }
    ASSERT_NE(holder, nullptr);
    const CCRect bar = screenRect(marquee);
    auto fifthStart = [&] { return screenRect(holder).origin.x + before; };
    auto lineEnd = [&] { return CCRect::CCRectGetMaxX(screenRect(pieces.back())); };
    EXPECT_GT(fifthStart(), CCRect::CCRectGetMaxX(bar)) << "out of sight at first";

    // The fifth text comes into the bar, and scrolls on to its end.
    const float quarter = bar.origin.x + bar.size.width / 4;
    for (int steps = 0; steps < 2000 && fifthStart() > quarter; ++steps)
        advance(0.5);
    EXPECT_LE(fifthStart(), quarter);
    EXPECT_GT(fifthStart(), bar.origin.x) << "the fifth text's start in the bar";
    EXPECT_TRUE(expectFrame("screens/home_welcome_fifth_text"));
    const float middle = CCRect::CCRectGetMidX(bar);
    for (int steps = 0; steps < 2000 && lineEnd() > middle; ++steps)
        advance(0.5);
    EXPECT_LE(lineEnd(), middle);
    EXPECT_GT(lineEnd(), bar.origin.x) << "the fifth text's end in the bar";
}

TEST_F(HomeLayerGLTest, ALongPressOnTheLeaderOpensItsDetailAndBackClosesIt) {
    HomeLayer* page = openHome();
    ASSERT_NE(page, nullptr);
    longPress(teamPicture(page, 0));
    auto* detail = findNodeOfType<Carddetialinfo>(runningScene());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->getCardIndex()->str(),
              Cardmanager::sharedCardmanager()->getTeam()->getObjectAtIndex(0)->str());
    EXPECT_TRUE(detail->isOwnedCard());
    const CCRect bar = screenRect(detail->getTitleItem());
    tap(CCPoint(bar.origin.x + bar.size.width * 0.1f, bar.origin.y + bar.size.height / 2));
    advance(0.5);
    EXPECT_EQ(findNodeOfType<Carddetialinfo>(runningScene()), nullptr);

    // A short tap on a team card opens it as well.
    tap(teamPicture(page, 1));
    advance(0.5);
    ASSERT_NE(findNodeOfType<Carddetialinfo>(runningScene()), nullptr);
}

TEST_F(HomeLayerGLTest, ATeamChangeElsewhereRebuildsTheTeamPictures) {
    HomeLayer* page = openHome({8});
    ASSERT_NE(page, nullptr);
    Navigator::shared()->switchTo(kNavigatorTabCards);
    ASSERT_TRUE(settleMenus());
    const std::string totals = text(item(page)->getAtkLabel());
    // The team editor takes card 8 out of slot 2 and says so.
    Cardmanager::sharedCardmanager()->getTeam()->replaceObjectAtIndex(2, CCString::stringWithString("-1"));
    CCNotificationCenter::sharedNotificationCenter()->postNotification(kUserDataChangedNotification);
    ASSERT_NE(teamPicture(page, 2), nullptr);
    EXPECT_EQ(teamPicture(page, 2)->getChildByTag(9527), nullptr) << "slot 2 now empty";
    EXPECT_EQ(text(item(page)->getAtkLabel()), totals) << "totals wait for the page to appear";
    Navigator::shared()->switchTo(kNavigatorTabHome);
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(text(item(page)->getAtkLabel()),
              std::to_string(Cardmanager::sharedCardmanager()->getTeamStats().at("atk")));
}

// A login after a day away, as the local game server answers it: its helper
// record, then the notices opening by themselves over it (its content lets
// them: "noShowNotice" true) with the notice server's first page; closed, the
// record waits for its OK, and the next menu scene shows home at once.
TEST_F(HomeLayerGLTest, ALoginAfterADayAwayShowsTheHelperRecordAndTheNoticesOnce) {
    GameConfig::shared().setOverride(GameConfig::kNoticeServerHost, http->host());
    DesktopShell::install();
    makePlayer();
    serverNow += 24 * 3600;
    const JSONNode login = takeLogin();
    const JSONNode record = login.find("helperPT");
    ASSERT_GT(record.find("friendPTCount").asInt() + record.find("strangerPTCount").asInt(), 0);
    EXPECT_TRUE(TelCom::shared()->getNoShowNotice()) << "the server lets the notices open by themselves";
    TelCom::shared()->setHelperPT(record);
    TelCom::shared()->parseConfig(*JSONNode::parse(R"({"welcome_head":null})"));
    auto* page = dynamic_cast<HomeLayer*>(showMenus(kNavigatorTabHome));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->getItems()->count(), 1u);
    EXPECT_NE(dynamic_cast<HelperRecordItem*>(page->getItems()->getObjectAtIndex(0)), nullptr);
    EXPECT_EQ(Navigator::shared()->getDisabledTabs(), 0xFFu);
    EXPECT_EQ(TelCom::shared()->getHelperPT().size(), 0u) << "shown once: the record is used up";
    EXPECT_FALSE(page->isNoticePending()) << "the notices had their chance as the page came";

    std::vector<SysNotification*> notices = noticeLayers();
    ASSERT_EQ(notices.size(), 1u) << "opened by themselves, once";
    SysNotification* layer = notices[0];
    EXPECT_EQ(layer->getZOrder(), SysNotification::kZOrder);
    ASSERT_TRUE(waitForReplies());
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(layer->getPageCount(), 2);
    EXPECT_NE(DesktopShell::shared()->getWebText().find("欢迎来到Talvenor"), std::string::npos)
        << DesktopShell::shared()->getWebText();
    EXPECT_TRUE(expectFrame("screens/home_notices_by_themselves"));
    tap(layer->getNextButton());
    ASSERT_TRUE(waitForReplies());
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(layer->getCurrentPage(), 1);
    tap(static_cast<CCNode*>(layer->getCloseMenu()->getChildren()->objectAtIndex(0)));
    ASSERT_TRUE(settleMenus());
    EXPECT_TRUE(noticeLayers().empty());
    EXPECT_EQ(DesktopShell::shared()->getWebView(), nullptr);
    replayTip();
    EXPECT_TRUE(expectFrame("screens/helper_record"));

    tap(findLabel(getLocalizedString("OK")));
    ASSERT_TRUE(settleMenus());
    ASSERT_EQ(page->getItems()->count(), 1u);
    EXPECT_EQ(page->getItems()->getObjectAtIndex(0), page->getHomeItem());
    EXPECT_EQ(Navigator::shared()->getDisabledTabs(), 0u);

    // A new menu scene (after a battle) shows home at once, without the notices.
    auto* again = dynamic_cast<HomeLayer*>(showMenus(kNavigatorTabHome));
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->getItems()->count(), 1u);
    EXPECT_EQ(again->getItems()->getObjectAtIndex(0), again->getHomeItem());
    EXPECT_TRUE(noticeLayers().empty());
}

// The counters as the session takes them from every reply: the login's here.
// The gift badge from the login, the box opened from the home page, a gift
// collected (the counter from the award reply, the header moved, the user-data
// notice), and back home the badge and the bar lowered.
TEST_F(HomeLayerGLTest, TheGiftBadgeFollowsTheBoxFromTheLoginToACollectedGift) {
    makePlayer();
    act("user/login"); // the world's first day puts its system gift in the box
    sql("DELETE FROM gifts");
    sql("UPDATE players SET coins = 1200");
    giveGift("pt", 10, serverNow - 100);
    giveGift("coins", 500, serverNow - 50);
    takeCounters(takeLogin());
    ASSERT_EQ(TelCom::shared()->getGiftCount(), 2);
    TelCom::shared()->parseConfig(*JSONNode::parse(R"({"welcome_head":null})"));
    auto* home = dynamic_cast<HomeLayer*>(showMenus(kNavigatorTabHome));
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(item(home)->getGiftBadge()->getText(), "2");
    EXPECT_EQ(item(home)->getMarquee()->getTexts(), std::vector<std::string>{HomeItem::giftMessage(2)});
    EXPECT_EQ(item(home)->getSocialBadge()->getText(), "2");

    tap(item(home)->getGiftBadge()->getParent()); // the gift icon on the bar
    ASSERT_TRUE(waitForReplies());
    ASSERT_TRUE(settleMenus());
    auto* box = dynamic_cast<SystemGiftView*>(topPage());
    ASSERT_NE(box, nullptr) << "the gift box, pushed on the home tab";
    std::vector<SystemGiftListItemView*> rows;
    for (NavigatorItem* row : rowsOf(box))
        if (auto* gift = dynamic_cast<SystemGiftListItemView*>(row))
            rows.push_back(gift);
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0]->getGift().find("giftType").asString(), "coins");
    socialmail::NotificationCounter changed(kUserDataChangedNotification);
    tap(findNodeOfType<CCMenuItemBT>(rows[0]));
    ASSERT_TRUE(waitForReplies());
    ASSERT_TRUE(settleMenus());
    EXPECT_EQ(TelCom::shared()->getGiftCount(), 1) << "from the award reply";
    EXPECT_EQ(changed.count, 1) << "the home page rebuilds its team on it";
    advance(2.5); // the header counts up
    EXPECT_EQ(Userinfo::sharedUserinfo()->getCoinsLabel()->getString(), std::string("1,700"));

    box->goBack();
    ASSERT_TRUE(settleMenus());
    ASSERT_EQ(topPage(), home);
    EXPECT_EQ(item(home)->getGiftBadge()->getText(), "1");
    EXPECT_EQ(item(home)->getMarquee()->getTexts(), std::vector<std::string>{HomeItem::giftMessage(1)});
    EXPECT_EQ(item(home)->getSocialBadge()->getText(), "1");
    replayTip();
    EXPECT_TRUE(expectFrame("screens/home_after_a_gift"));
}

// Unread notes on the own board count in the home page's social badge; the
// board opened through the social hub reads them, and back home the badge
// has lowered.
TEST_F(HomeLayerGLTest, TheSocialBadgeLowersOnceTheOwnBoardIsRead) {
    makePlayer();
    act("user/login");
    sql("DELETE FROM gifts");
    for (const char* text : {"今天一起去打副本吧！", "好久不见，最近怎么样？"})
        GameStatement(*db, "INSERT INTO notes (player_id, from_uid, text, time, board_uid, unread) "
                           "SELECT id, '900002', ?, ?, '', 1 FROM players")
            .bind(1, std::string(text))
            .bind(2, serverNow - 60)
            .run();
    takeCounters(takeLogin());
    ASSERT_EQ(TelCom::shared()->getNoteCount(), 2);
    auto* home = dynamic_cast<HomeLayer*>(showMenus(kNavigatorTabHome));
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(item(home)->getSocialBadge()->getText(), "2");

    tap(item(home)->getSocialBadge()->getParent()); // the Social button
    ASSERT_TRUE(settleMenus());
    auto* hub = dynamic_cast<SocialMainView*>(topPage());
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(hub->getNoteBadge(), nullptr);
    EXPECT_EQ(hub->getNoteBadge()->getText(), "2");
    drag(CCPoint(160, 150), CCPoint(160, 350)); // the board's row is the hub's last
    advance(1.0);
    tap(findLabel(getLocalizedString("留言板")));
    ASSERT_TRUE(waitForReplies());
    ASSERT_TRUE(settleMenus());
    auto* board = dynamic_cast<LeaveNoteView*>(topPage());
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->isOwnBoard());
    EXPECT_EQ(TelCom::shared()->getNoteCount(), 0);

    board->goBack();
    ASSERT_TRUE(settleMenus());
    ASSERT_EQ(topPage(), hub);
    EXPECT_FALSE(hub->getNoteBadge()->getIsVisible());
    hub->goBack();
    ASSERT_TRUE(settleMenus());
    ASSERT_EQ(topPage(), home);
    EXPECT_FALSE(item(home)->getSocialBadge()->getIsVisible());
}

TEST_F(HomeLayerGLTest, TheTutorialKeepsTheHelperRecordForLater) {
    makePlayer(4);
    takeLogin();
    TelCom::shared()->setHelperPT(*JSONNode::parse(R"({"friendPTCount":1,"friendPT":10})"));
    showMenus(kNavigatorTabHome); // the card lesson takes the player to the cards tab
    Navigator::shared()->setDisabledTabs(0);
    ASSERT_TRUE(Navigator::shared()->switchTo(kNavigatorTabHome));
    ASSERT_TRUE(settleMenus());
    auto* page = dynamic_cast<HomeLayer*>(Navigator::shared()->groupAt(kNavigatorTabHome)->topView());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->getItems()->count(), 1u);
    EXPECT_EQ(page->getItems()->getObjectAtIndex(0), page->getHomeItem());
    EXPECT_EQ(TelCom::shared()->getHelperPT().find("friendPTCount").asInt(), 1);
}

TEST_F(HomeLayerGLTest, TheNoticesOpenByThemselvesOnlyAfterTheRecordWhenAllowed) {
    const struct {
        bool serverLets, allowed, record;
        size_t opened;
    } cases[] = {
        {true, true, true, 1}, {false, true, true, 0}, {true, false, true, 0}, {true, true, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.serverLets) + std::to_string(c.allowed) + std::to_string(c.record));
        TearDown();
        SetUp();
        GameConfig::shared().setOverride(GameConfig::kNoticeServerHost, http->host());
        setAutoNoticeAllowed(c.allowed);
        makePlayer();
        takeLogin();
        TelCom::shared()->setNoShowNotice(c.serverLets);
        if (c.record)
            TelCom::shared()->setHelperPT(*JSONNode::parse(R"({"strangerPTCount":1,"strangerPT":5})"));
        auto* page = dynamic_cast<HomeLayer*>(showMenus(kNavigatorTabHome));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(noticeLayers().size(), c.opened);
        page->onHomeItemClicked(HomeItem::kTagSystemNotice);
        EXPECT_EQ(noticeLayers().size(), c.opened + 1) << "the button always opens them";
        ASSERT_TRUE(waitForReplies());
    }
}

} // namespace
