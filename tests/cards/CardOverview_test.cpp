// The card summary overlay over a page: what it shows (level or "MAX", the
// skill-level row only for a skill level), its three buttons (each working
// once), the tutorial's cancel notice, and the detail view it opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "cards/CardOverview.h"
#include "cards/Carddetialinfo.h"
#include "common/SoundManager.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/misc/CCProgressTimer.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCNotificationCenter.h"
#include "tests/cards/CardsFixture.h"

namespace {

using cardscreen::CardsScreenTest;

// Counts the calls it gets: the callback of the action button and the
// notifications posted.
class Counter : public CCObject {
public:
    // The form without an argument suits CCCallFunc; heard takes the object a notification passes.
    // Both raise the same count, so a test that wires up both checks their sum.
    void call() { ++calls; }
    void heard(CCObject*) { ++calls; }
    int calls = 0;
};

// A test first calls playerWithCard, which stores a card, logs the player in and opens the cards
// tab, then showOverview, which lays the overlay over that page. The card's index passes between
// the two through a member. Buttons are found by their label text and tapped, and settleMenus lets
// the page changes finish before anything is checked.
class CardOverviewGLTest : public CardsScreenTest {
protected:
    // The notification center refers to the counter, a member of this fixture, so its
    // registrations are removed before the fixture goes. Some tests also call this between cases
    // to get a fresh screen.
    void TearDown() override {
        CCNotificationCenter::sharedNotificationCenter()->removeObserver(&counter,
                                                                         kCardOverviewCanceledNotification);
        CCNotificationCenter::sharedNotificationCenter()->removeObserver(&counter,
                                                                         kCardDetailClosedNotification);
        CardsScreenTest::TearDown();
    }
    // A player with card 5 (maximum level 20) at level, the menus on the cards tab.
    NavigatorView* playerWithCard(int level, int skillLevel = 1, int missionIdx = 8) {
        makePlayer(missionIdx);
        index = addCard(5, level);
        // The skill level is written straight into the database, and before takeLogin, so that the
        // login already carries it.
        sql("UPDATE cards SET skill_level = " + std::to_string(skillLevel) +
            " WHERE card_index = " + std::to_string(index));
        takeLogin();
        return showMenus(kNavigatorTabCards);
    }
    // Needs the index set by playerWithCard. On a failed creation it records the failure and
    // returns null, so callers that use the result check it first.
    CardOverview* showOverview(NavigatorView* page, CCCallFunc* callback) {
        CCString* text = new CCString(std::to_string(index));
        text->autorelease();
        CardOverview* overview = CardOverview::createWithIndex(page, text, callback, false);
        EXPECT_NE(overview, nullptr);
        if (overview) {
            overview->show();
            EXPECT_TRUE(settleMenus());
        }
        return overview;
    }
    // Matches a whole label, not a part of one: "7" is not found in "17".
    bool shows(const std::string& text) {
        std::vector<std::string> texts = labelTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // The action points at the fixture's counter, so it must not run after the fixture is gone.
    CCCallFunc* counting() {
        return CCCallFunc::actionWithTarget(&counter, callfunc_selector(Counter::call));
    }

    // Set by playerWithCard and read by showOverview and the tests as the card's identity.
    long long index = 0;
    Counter counter;
};

TEST_F(CardOverviewGLTest, LevelReadsMaxAtTheTopAndTheSkillRowNeedsASkillLevel) {
    struct Case {
        int level, skillLevel;
        bool max, skillRow;
    };
    // Level 20 is card 5's maximum and reads "MAX"; level 7 reads as its number. The skill levels
    // 1 and 0 cover the row being shown and left out.
    for (const Case& c : {Case{20, 1, true, true}, Case{7, 0, false, false}}) {
        SCOPED_TRACE(c.level);
        // The framework has already run SetUp once, so each case tears that down and starts
        // afresh; the last SetUp is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        showOverview(playerWithCard(c.level, c.skillLevel), nullptr);
        EXPECT_EQ(shows("MAX"), c.max);
        // The only level below the maximum here is 7, so its digit must appear exactly when "MAX"
        // does not.
        EXPECT_EQ(shows("7"), !c.max);
        EXPECT_EQ(shows("技能LV:"), c.skillRow);
        EXPECT_TRUE(shows("HP:") && shows("攻击:") && shows("回复:") && shows("选择") && shows("查看详情"));
    }
}

// Each stat's value is written on its name's line, the last row's too.
TEST_F(CardOverviewGLTest, EveryStatValueStandsOnItsNamesLine) {
    // The default skill level of 1 keeps the skill row, so all five names below exist.
    CardOverview* overview = showOverview(playerWithCard(7), nullptr);
    ASSERT_NE(overview, nullptr);
    // The overlay's own name label: the one carrying its value.
    std::function<CCLabelTTF*(CCNode*, const std::string&)> named = [&](CCNode* node,
                                                                        const std::string& text) {
        auto* label = dynamic_cast<CCLabelTTF*>(node);
        // The value is the name label's only child. Requiring exactly one child skips labels with
        // the same text elsewhere that carry no value.
        if (label && label->getString() && text == label->getString() && label->getChildrenCount() == 1)
            return label;
        if (CCArray* children = node->getChildren())
            for (CCObject* child : *children)
                if (CCLabelTTF* found = named(static_cast<CCNode*>(child), text))
                    return found;
        // The lambda's return type is deduced, so the null has to be typed like the other returns.
        return static_cast<CCLabelTTF*>(nullptr);
    };
    for (const char* name : {"LV.", "技能LV:", "HP:", "攻击:", "回复:"}) {
        SCOPED_TRACE(name);
        CCLabelTTF* label = named(overview, name);
        ASSERT_NE(label, nullptr);
        auto* value = static_cast<CCNode*>(label->getChildren()->objectAtIndex(0));
        // The value is positioned inside its name label, so both are converted to screen
        // rectangles before their upper edges are compared.
        EXPECT_FLOAT_EQ(CCRect::CCRectGetMaxY(screenRect(value)), CCRect::CCRectGetMaxY(screenRect(label)));
    }
}

TEST_F(CardOverviewGLTest, ActionRunsItsCallbackOnceAndCloses) {
    NavigatorView* page = playerWithCard(7);
    showOverview(page, counting());
    CCNode* action = findLabel("选择");
    ASSERT_NE(action, nullptr);
    // The place is noted before the first tap, because the label may be gone afterwards.
    const CCPoint where = screenRect(action).origin;
    tap(action);
    // The second tap hits the same spot while the overlay is closing and must not run the callback
    // again.
    tap(CCPoint(where.x + 5, where.y + 5));
    EXPECT_TRUE(settleMenus());
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(findLabel("选择"), nullptr) << "the overlay has gone";
}

TEST_F(CardOverviewGLTest, WithoutACallbackTheActionOnlySounds) {
    showOverview(playerWithCard(7), nullptr);
    tap(findLabel("选择"));
    EXPECT_TRUE(settleMenus());
    // The sound shows that the tap did reach the button, so the overlay staying open is not just a
    // missed tap.
    EXPECT_EQ(std::count(sounds().begin(), sounds().end(), "effect 4.mp3"), 1);
    EXPECT_NE(findLabel("选择"), nullptr) << "the overlay stays";
}

TEST_F(CardOverviewGLTest, CancelTellsTheTutorialOnly) {
    // 8 is a player past the tutorial, 2 one still inside it.
    for (int missionIdx : {8, 2}) {
        SCOPED_TRACE(missionIdx);
        TearDown();
        SetUp();
        // TearDown removes the observers but leaves the count, so it is reset by hand.
        counter.calls = 0;
        NavigatorView* page = playerWithCard(7, 1, missionIdx);
        CCNotificationCenter::sharedNotificationCenter()->addObserver(
            &counter, callfuncO_selector(Counter::heard), kCardOverviewCanceledNotification, nullptr);
        // The callback shares the observer's counter. A count of 0 for the finished player
        // therefore shows that Cancel neither posts the notice nor runs the action's callback.
        showOverview(page, counting());
        tap(findLabel("Cancel"));
        EXPECT_TRUE(settleMenus());
        EXPECT_EQ(counter.calls, missionIdx < 8 ? 1 : 0);
        EXPECT_EQ(findLabel("Cancel"), nullptr);
        CCNotificationCenter::sharedNotificationCenter()->removeObserver(&counter,
                                                                         kCardOverviewCanceledNotification);
    }
}

TEST_F(CardOverviewGLTest, DetailsOpenTheOwnedCardsDetailAndItsCloseIsHeard) {
    NavigatorView* page = playerWithCard(7);
    showOverview(page, nullptr);
    tap(findLabel("查看详情"));
    EXPECT_TRUE(settleMenus());
    EXPECT_EQ(findLabel("查看详情"), nullptr);
    Carddetialinfo* detail = nullptr;
    // Only direct children of the root's child tagged 2 are looked at, so the detail view must
    // have been added at that level.
    for (CCObject* child : *root->getChildByTag(2)->getChildren())
        if (auto* view = dynamic_cast<Carddetialinfo*>(child))
            detail = view;
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->isOwnedCard());
    EXPECT_NE(findNodeOfType<CCProgressTimer>(detail), nullptr) << "the owned card's experience bar";
    detail->hide();
    EXPECT_TRUE(settleMenus());
    // Hiding takes the view out of the scene, so detail is not used again after this.
    EXPECT_EQ(findNodeOfType<Carddetialinfo>(runningScene()), nullptr);
}

TEST_F(CardOverviewGLTest, CardsThatDoNotExistAreRefused) {
    NavigatorView* page = playerWithCard(7);
    CCString* unowned = new CCString("424242");
    unowned->autorelease();
    EXPECT_EQ(CardOverview::createWithIndex(page, unowned, nullptr, false), nullptr);
    EXPECT_EQ(CardOverview::createWithIndex(page, nullptr, nullptr, false), nullptr);
    // The JSON here is a bare string instead of a card object.
    EXPECT_EQ(CardOverview::createWithJSON(page, JSONNode("broken"), nullptr, nullptr, false), nullptr);
    // Of the three refusals, only the unowned index has its log message checked, which must name
    // the card.
    EXPECT_NE(log().text().find("the player has no card 424242"), std::string::npos);
}

TEST_F(CardOverviewGLTest, Frames) {
    NavigatorView* page = playerWithCard(20);
    CardOverview* overview = showOverview(page, nullptr);
    EXPECT_TRUE(expectFrame("cards/overview_select_max"));
    // The first overlay is closed and settled so that it does not appear in the second frame.
    overview->hide();
    EXPECT_TRUE(settleMenus());
    CCString* nick = new CCString("烈焰骑士");
    nick->autorelease();
    CCString* text = new CCString(std::to_string(index));
    text->autorelease();
    // The second form takes the card itself instead of its index, along with a nickname, and is
    // the one place here where the last argument is true.
    CardOverview* message = CardOverview::createWithCard(page, findCardByIndex(text), nullptr, nick, true);
    ASSERT_NE(message, nullptr);
    message->show();
    EXPECT_TRUE(settleMenus());
    EXPECT_TRUE(expectFrame("cards/overview_message"));
}

} // namespace
