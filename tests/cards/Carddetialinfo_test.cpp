// The card detail view over a page: its type line and experience bar from the
// card's values (tables, with the values outside them), every creation form,
// the reveal giving way to the information page, the zoom, the close that
// waits 0.4 s and is heard by the delegate, and the tutorial's notice.
#include <gtest/gtest.h>

#include "engine/platform/CCTextStyles.h"

#include <algorithm>

#include "cards/Carddetialinfo.h"
#include "common/cards/Cardsprite.h"
#include "engine/director/CCDirector.h"
#include "engine/misc/CCProgressTimer.h"
#include "engine/textures/CCTextureCache.h"
#include "engine/support/CCNotificationCenter.h"
#include "game/tutorial/Novice.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "tests/cards/CardsFixture.h"

namespace {

using cardscreen::CardsScreenTest;

// Keeps a count rather than a flag, so a test can tell one close from a close reported twice.
class Closes : public CarddetialinfoDelegate {
public:
    void onCardDetailClosed() override { ++closed; }
    int closed = 0;
};

// Counts the notices posted.
class Notices : public CCObject {
public:
    // The parameter is there because callfuncO_selector needs a method that takes one CCObject
    // pointer. The count ignores which object came with the notice.
    void heard(CCObject*) { ++posted; }
    int posted = 0;
};

// The views get the address of closes and the notification center that of notices, both members of
// the fixture, so neither may still be called once the fixture is gone.
class CarddetialinfoGLTest : public CardsScreenTest {
protected:
    // A failed ASSERT leaves a test before its own removeObserver, so the observer is taken off
    // here as well, while notices still exists. This also runs after tests that never added it.
    void TearDown() override {
        CCNotificationCenter::sharedNotificationCenter()->removeObserver(&notices,
                                                                         kCardDetailClosedNotification);
        CardsScreenTest::TearDown();
    }
    // A player (past the tutorial unless said) owning card kind cardId at the
    // level; the menus on the cards tab.
    NavigatorView* playerWithCard(int cardId, int level, int missionIdx = 8) {
        makePlayer(missionIdx);
        // The card is added before takeLogin and the menus open last, so the page is built for a
        // player who already owns it. The index is kept for indexText.
        index = addCard(cardId, level);
        takeLogin();
        return showMenus(kNavigatorTabCards);
    }
    // Reads index at the moment of the call, so a card must have been added first; until then the
    // text is "-1", which names no card.
    CCString* indexText() { return CCString::stringWithString(std::to_string(index)); }
    // The delegate is set before show, so no close can be missed. One second takes the view past
    // the 0.4 s in which taps cannot close it. A null is reported by EXPECT and handed back, since
    // ASSERT cannot be used in a function that returns a value; callers that go on to use the view
    // assert it themselves.
    Carddetialinfo* shown(Carddetialinfo* detail) {
        EXPECT_NE(detail, nullptr);
        if (detail) {
            detail->setDelegate(&closes);
            detail->show();
            advance(1.0);
        }
        return detail;
    }
    // Compares whole label texts, not parts: "150" is not found in a label reading "1500".
    bool shows(const std::string& text) {
        std::vector<std::string> texts = labelTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // Taps the view away from the card and the title bar.
    void tapBesideTheCard() { tap(CCPoint(20, 300)); }
    // Null when the view holds no progress timer, which is how the tests recognise a view without
    // an experience bar.
    static CCProgressTimer* expBar(Carddetialinfo* detail) { return findNodeOfType<CCProgressTimer>(detail); }
    // The picture on the page, held 0.7 s: the detail view it opened, or null.
    Carddetialinfo* longPress(NavigatorView* page, Cardsprite* picture) {
        // The position is in pixels and the touch below in points, two pixels to a point here:
        // (320, 480) and (160, 240) are the same spot.
        picture->setPositionInPixels(CCPoint(320, 480));
        page->addChild(picture, 100);
        advance(0.1);
        // Injected touches take UI coordinates, with y running down from the top, so the point is
        // converted first.
        const CCPoint at = CCDirector::sharedDirector()->convertToUI(CCPoint(160, 240));
        // Began and ended carry the same id, 91, so they count as one finger. The 0.7 s between
        // them is what makes it a long press and not a tap.
        loop().injectTouchesBegan({{91, at.x, at.y}});
        advance(0.7);
        loop().injectTouchesEnded({{91, at.x, at.y}});
        advance(0.5);
        return findNodeOfType<Carddetialinfo>(runningScene());
    }

    long long index = -1;
    Closes closes;
    Notices notices;
};

// The filled rows read as two digits, element then type: 25 gives 水 with 体力系, 57 gives 暗 with 神系.
// The rest must give an empty line and not read outside a table: 9 has no element digit, 30 no
// type digit, 18 and 61 have one digit too high, and -13 would give negative remainders.
TEST_F(CarddetialinfoGLTest, TypeLineOfEveryTypeAndOutsideTheTables) {
    ASSERT_TRUE(TelCom::shared());
    const struct {
        int cardType;
        std::string line;
    } cases[] = {
        {25, "(水●体力系)体力极高,提升队伍血量"},
        {13, "(火●攻击系)攻击力高,提升队伍攻击力"},
        {57, "(暗●神系)数值超神,这就是神的存在"},
        {9, ""},
        {30, ""},
        {0, ""},
        {18, ""},
        {61, ""},
        {-13, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Carddetialinfo::typeLine(c.cardType), c.line) << c.cardType;
}

// The share of the range already covered: 150 in 100..300 is 50 of 200, so 25. Below the start it
// stays at 0 and past the end at 100. An empty range (500..500) would divide by zero and a
// reversed one (300..100) has no meaning as a share; both count as full.
TEST_F(CarddetialinfoGLTest, ExpBarOfTheRangeAndOfAnEmptyRange) {
    const struct {
        double exp, start, next;
        float percent;
    } cases[] = {
        {150, 100, 300, 25},  {100, 100, 300, 0},   {300, 100, 300, 100},
        {500, 500, 500, 100}, // the top level: no range, a full bar
        {50, 100, 300, 0},    {900, 100, 300, 100}, {10, 300, 100, 100},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Carddetialinfo::expPercentage(c.exp, c.start, c.next), c.percent)
            << c.exp << " in " << c.start << ".." << c.next;
}

TEST_F(CarddetialinfoGLTest, AnOwnedLeaderWithItsSkillsAndExperience) {
    NavigatorView* page = playerWithCard(8, 3);
    sql("UPDATE cards SET exp = 0");
    Carddetialinfo* detail = shown(Carddetialinfo::createWithCardIndex(indexText(), page, false, true));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->getCardIndex()->str(), std::to_string(index));
    // The expected text comes from typeLine itself, so this checks only that the view shows the
    // line; its wording is checked in the test of the type lines.
    EXPECT_TRUE(shows(Carddetialinfo::typeLine(11)));
    EXPECT_TRUE(shows(getLocalizedString("升级还需:")));
    EXPECT_TRUE(shows(std::string(cardAttribute(detail->getCard(), "skillName")->getCString())));
    EXPECT_TRUE(shows(std::string(cardAttribute(detail->getCard(), "leadskillName")->getCString())));
    ASSERT_NE(expBar(detail), nullptr);
    // The maximum level's line and the experience still needed under it keep
    // apart; the second one's picture reaches its shadow's blur above its letters.
    CCNode* maxLevel = findLabel(getLocalizedString("最大LV:"));
    CCNode* remaining = findLabel(getLocalizedString("升级还需:"));
    ASSERT_TRUE(maxLevel && remaining);
    const CCRect lower = screenRect(remaining);
    // kShadowBlur is in the label picture's own pixels, so it is scaled by the label's height on
    // screen over its height in pixels: a picture 40 high drawn 20 high halves the blur.
    const float blur = kShadowBlur * lower.size.height / remaining->getContentSizeInPixels().height;
    // Screen y grows upwards here: the upper line's bottom edge may reach into the lower label's
    // rectangle by the blur, but not as far as its letters.
    EXPECT_GE(CCRect::CCRectGetMinY(screenRect(maxLevel)), CCRect::CCRectGetMaxY(lower) - blur);
    EXPECT_TRUE(expectFrame("cards/detail_leader_skill"));
}

TEST_F(CarddetialinfoGLTest, AMaxLevelCardShowsMaxAndAFullBar) {
    NavigatorView* page = playerWithCard(13, 20);
    Carddetialinfo* detail = shown(Carddetialinfo::createWithCardIndex(indexText(), page, false, true));
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(shows("MAX"));
    // "MAX" takes the place of the experience still needed, so the two must not show together.
    EXPECT_FALSE(shows(getLocalizedString("升级还需:")));
    ASSERT_NE(expBar(detail), nullptr);
    EXPECT_FLOAT_EQ(expBar(detail)->getPercentage(), 100);
    EXPECT_TRUE(expectFrame("cards/detail_max_level"));
}

TEST_F(CarddetialinfoGLTest, ACatalogueCardNeverShowsExperience) {
    NavigatorView* page = playerWithCard(24, 1);
    // Owned, yet opened as a catalogue card: no bar.
    Carddetialinfo* detail = shown(Carddetialinfo::createWithCardId(24, page, false));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(expBar(detail), nullptr);
    EXPECT_FALSE(detail->isOwnedCard());
    // The first view is closed and given a second to go, so the frame below holds the second one
    // alone.
    detail->hide();
    advance(1.0);
    detail = shown(Carddetialinfo::createWithCardId(23, page, false)); // never met
    EXPECT_TRUE(expectFrame("cards/detail_catalogue_unmet"));
}

TEST_F(CarddetialinfoGLTest, TheRevealGivesWayToTheInformationPage) {
    // The five-star titan just drawn, not one of the starting cards beside it.
    NavigatorView* page = playerWithCard(20, 1);
    Cardmanager* cards = Cardmanager::sharedCardmanager();
    JSONNode drawn;
    // The bag's order is not known here, so the card is looked up by its kind. If nothing matches,
    // drawn stays null and the assertion below stops the test.
    for (unsigned int position = 0; position < cards->getCardCount(); ++position)
        if (cards->getCardJson(position).find("card_id").asInt() == 20)
            drawn = cards->getCardJson(position);
    ASSERT_FALSE(drawn.isNull()) << "the titan is in the bag";
    // The 1 starts the view in its reveal; the test of the record with missing members passes 0
    // and finds the information page at once.
    Carddetialinfo* detail = shown(Carddetialinfo::createWithJSON(drawn, page, 1, true));
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->isRevealing());
    ASSERT_NE(detail->getCardSprite()->getChildByTag(Carddetialinfo::kFlashOverlayTag), nullptr);
    EXPECT_FALSE(shows(getLocalizedString("技能:")));
    EXPECT_TRUE(expectFrame("cards/detail_reveal"));
    // The view has been up for a second, long enough for a tap to close it, so this also shows
    // that the reveal takes the tap first.
    tapBesideTheCard();
    advance(0.5);
    EXPECT_FALSE(detail->isRevealing());
    EXPECT_EQ(detail->getCardSprite()->getChildByTag(Carddetialinfo::kFlashOverlayTag), nullptr);
    EXPECT_TRUE(shows(getLocalizedString("技能:")));
    EXPECT_EQ(closes.closed, 0) << "the first tap only turns the reveal";
}

TEST_F(CarddetialinfoGLTest, ARevealOnTheMissionsTabSoundsByRarity) {
    playerWithCard(20, 1);
    for (int cardId : {20, 9}) {
        SCOPED_TRACE(cardId);
        Navigator::shared()->switchTo(kNavigatorTabTasks);
        settleMenus();
        // The sound comes with creation, before any show(), so the count is taken just before it.
        // The check that the list grew keeps back() from reading an older sound.
        const size_t before = sounds().size();
        Carddetialinfo* detail = Carddetialinfo::createWithCardId(cardId, topPage(), true);
        ASSERT_NE(detail, nullptr);
        ASSERT_GT(sounds().size(), before);
        EXPECT_EQ(sounds().back(), cardId == 20 ? "effect 61.mp3" : "effect 7.mp3");
        detail->removeFromParentAndCleanup(true);
    }
    Navigator::shared()->switchTo(kNavigatorTabSummons);
    settleMenus();
    const size_t before = sounds().size();
    Carddetialinfo* quiet = Carddetialinfo::createWithCardId(20, topPage(), true);
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(sounds().size(), before) << "no sound off the missions tab";
    quiet->removeFromParentAndCleanup(true);
}

TEST_F(CarddetialinfoGLTest, ATapClosesOnlyOnceClosableAndTheDelegateHearsIt) {
    NavigatorView* page = playerWithCard(8, 3);
    Carddetialinfo* detail = Carddetialinfo::createWithCardIndex(indexText(), page, false, true);
    ASSERT_NE(detail, nullptr);
    detail->setDelegate(&closes);
    detail->show();
    // Uses its own short wait instead of shown(), whose full second would already be past the 0.4
    // s.
    advance(0.2);
    tapBesideTheCard();
    advance(0.5);
    EXPECT_NE(findNodeOfType<Carddetialinfo>(runningScene()), nullptr) << "too early to close";
    EXPECT_EQ(closes.closed, 0);
    // The early tap was dropped, not kept for later: 0.7 s after show the view is still open, and
    // it takes a new tap to close it.
    tapBesideTheCard();
    advance(0.5);
    EXPECT_EQ(findNodeOfType<Carddetialinfo>(runningScene()), nullptr);
    EXPECT_EQ(closes.closed, 1);
    EXPECT_EQ(std::count(sounds().begin(), sounds().end(), "effect 5.mp3"), 1);
}

TEST_F(CarddetialinfoGLTest, TheLargeCardZoomsAndComesBack) {
    NavigatorView* page = playerWithCard(8, 3);
    Carddetialinfo* detail = shown(Carddetialinfo::createWithCardIndex(indexText(), page, false, true));
    ASSERT_NE(detail, nullptr);
    Cardsprite* card = detail->getCardSprite();
    // The scale depends on the picture's size, so the tests compare scale times width: 300 pixels
    // at rest, 600 zoomed.
    const float width = card->getContentSizeInPixels().width;
    EXPECT_NEAR(card->getScale() * width, 300, 0.5);
    tap(CCPoint(160, 300)); // the card's middle
    advance(0.6);
    EXPECT_NEAR(card->getScale() * width, 600, 0.5);
    // The information box is hidden while the card is large and must be back after the second tap.
    EXPECT_FALSE(detail->getInfoBox()->getIsVisible());
    EXPECT_NE(findNodeOfType<Carddetialinfo>(runningScene()), nullptr) << "a tap on the card closes nothing";
    tap(CCPoint(160, 300));
    advance(0.6);
    EXPECT_NEAR(card->getScale() * width, 300, 0.5);
    EXPECT_TRUE(detail->getInfoBox()->getIsVisible());
}

TEST_F(CarddetialinfoGLTest, TheClosedNoticeIsPostedOnlyInTheTutorial) {
    for (int missionIdx : {8, 2}) {
        SCOPED_TRACE(missionIdx);
        // Each round needs a fresh player, so the fixture is reset by hand. The calls still pair
        // up, as gtest runs SetUp before the body and TearDown after it. The fixture object stays
        // the same, which is why both counts are set back to 0.
        TearDown();
        SetUp();
        closes.closed = 0;
        notices.posted = 0;
        NavigatorView* page = playerWithCard(8, 1, missionIdx);
        Novice::purge();
        CCNotificationCenter::sharedNotificationCenter()->addObserver(
            &notices, callfuncO_selector(Notices::heard), kCardDetailClosedNotification, nullptr);
        Carddetialinfo* detail = shown(Carddetialinfo::createWithCardIndex(indexText(), page, false, true));
        ASSERT_NE(detail, nullptr);
        detail->hide();
        advance(0.5);
        EXPECT_EQ(closes.closed, 1);
        // Mission 8 is past the tutorial and posts nothing; mission 2 is inside it and posts once.
        // The delegate hears the close in both.
        EXPECT_EQ(notices.posted, missionIdx < 8 ? 1 : 0);
        CCNotificationCenter::sharedNotificationCenter()->removeObserver(&notices,
                                                                         kCardDetailClosedNotification);
    }
}

TEST_F(CarddetialinfoGLTest, WhatNamesNoCardOpensNothing) {
    NavigatorView* page = playerWithCard(8, 1);
    // Text that is no number, an empty text, a number no owned card has, and a negative one: each
    // must give null, not fall back to some card.
    for (const char* text : {"玩家", "abc", "", "424242", "-1"})
        EXPECT_EQ(Carddetialinfo::createWithCardIndex(CCString::stringWithString(text), page, false, true),
                  nullptr)
            << text;
    EXPECT_EQ(Carddetialinfo::createWithCardIndex(nullptr, page, false, true), nullptr);
    EXPECT_EQ(Carddetialinfo::createWithCardId(99999, page, false), nullptr);
    // The refused calls must not leave a half-built view in the scene either.
    EXPECT_EQ(findNodeOfType<Carddetialinfo>(runningScene()), nullptr);
}

TEST_F(CarddetialinfoGLTest, ARecordMissingMembersShowsZerosAndEmptyTexts) {
    NavigatorView* page = playerWithCard(8, 1);
    std::optional<JSONNode> record = JSONNode::parse(R"({"card_index":5,"cardData":{}})");
    Carddetialinfo* detail = shown(Carddetialinfo::createWithJSON(*record, page, 0, true));
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(shows("MAX")) << "level 0 of maximum 0";
    EXPECT_TRUE(shows(getLocalizedString("无")));
    ASSERT_NE(expBar(detail), nullptr);
    // Start and next experience are both missing and read as 0, an empty range, which counts as a
    // full bar.
    EXPECT_FLOAT_EQ(expBar(detail)->getPercentage(), 100);
    // The texture cache returns the same object for the same path, so equal pointers mean the same
    // picture.
    EXPECT_EQ(detail->getCardSprite()->getTexture(),
              CCTextureCache::sharedTextureCache()->addImage(getResourcePath("unknown.pvr").c_str()))
        << "the marked placeholder, not another card's picture";
}

TEST_F(CarddetialinfoGLTest, ALongPressOnACardOfAHighIndexOpensIt) {
    makePlayer();
    // Sets the index the next added card receives, so the card below becomes 1234. An index this
    // high could not pass for a position in such a small bag.
    sql("UPDATE players SET next_card = 1234");
    index = addCard(8, 3, 0);
    // Takes every other card out of the team, leaving the new one alone in it.
    sql("UPDATE cards SET team_idx = NULL WHERE card_index <> " + std::to_string(index));
    takeLogin();
    NavigatorView* page = showMenus(kNavigatorTabCards);
    Cardsprite* picture = Cardmanager::createCardThumbnail("1_8.pvr", 3, 3);
    ASSERT_NE(picture, nullptr);
    picture->setTapTarget(page);
    picture->setCardIndex(indexText());
    Carddetialinfo* detail = longPress(page, picture);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->getCardIndex()->str(), "1234");
}

// A helper's leader, a friend's card, a reward: known only by its values, its
// detail shows the experience it carries.
TEST_F(CarddetialinfoGLTest, ALongPressOnACardKnownByItsValuesShowsItsExperience) {
    NavigatorView* page = playerWithCard(8, 1);
    // The record has an index, 777, but the player owns no such card, so the view must work from
    // these values alone.
    std::optional<JSONNode> record = JSONNode::parse(
        R"({"card_index":"777","card_id":8,"card_exp":150,"cardData":{"LEVEL":3,"maxLevel":10,)"
        R"("NEXTEXP":300,"STARTEXP":100,"cardImage":8}})");
    Cardsprite* picture = Cardmanager::createCardPictureFromJson(*record, page);
    ASSERT_NE(picture, nullptr);
    Carddetialinfo* detail = longPress(page, picture);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->getCardIndex(), nullptr) << "not one of the player's cards";
    ASSERT_NE(expBar(detail), nullptr);
    // 150 in the range 100..300 is 50 of 200, so 25 percent; still needed are 300 - 150 = 150.
    EXPECT_FLOAT_EQ(expBar(detail)->getPercentage(), 25);
    EXPECT_TRUE(shows(getLocalizedString("升级还需:")));
    EXPECT_TRUE(shows("150"));
}

} // namespace
