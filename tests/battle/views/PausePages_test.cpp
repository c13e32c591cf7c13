// The pause menu's pages: the main page's four rows by tag over swallowing
// layers, the settings panel, the exit confirmation leaving once after its
// slide, and the rewards page's chests in rows of five with the earnings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/wiring/GameLayerHooksInstall.h"
#include "battle/pause/DMainView.h"
#include "battle/pause/DView_ExitMission.h"
#include "battle/pause/DView_MissionBonus.h"
#include "common/SettingsSettings.h"
#include "common/pages/NavigatorItem.h"
#include "common/pages/SwallowTouchesLayer.h"
#include "common/popups/NavigatorItem_Alert.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/menus/CCMenuItemToggle.h"
#include "engine/support/CCUserSettings.h"
#include "screens/SettingsLayer.h"
#include "tests/battle/views/ViewsFixture.h"
#include "tests/support/GoldenImage.h"

namespace battletest {
namespace {

// Opens the pause pages over a real battle and drives them by calling the rows' and alerts'
// handlers directly, without touches. openMenu() starts the battle, lays a dark layer under the
// pages and slides the main page in; tap() then fires a row and waits for its page to arrive. The
// tests read the outcome from host.group, whose top view is the page in front, and from the host's
// counts of closing and leaving. Tests that build several menus in a loop release the group, clear
// the pointer and purge the battle before the next round.
class PausePagesGLTest : public ViewsGLTest {
protected:
    // The battle of this mission with its pause group, the main page pushed
    // and slid in over the dark layer, as the stop button leaves it.
    DMainView* openMenu(MissionInfo* mission) {
        // The settings row opens the settings page through the game's wiring.
        installGameLayerHooks();
        // The battle comes before pauseGroup(), because the pages read its mission, such as its
        // drops and earnings.
        startBattle(mission);
        battle->getTeamPanel()->setIsVisible(false);
        NavigatorViewGroup* group = pauseGroup();
        // Order -1 keeps the half-dark layer behind the pages added to the same container.
        group->getContainer()->addChild(
            CCLayerColor::layerWithColorWidthHeight(ccc4(0, 0, 0, 150), 1000, 1000), -1, 100);
        DMainView* page = DMainView::create(group);
        // A non-fatal check, because the fatal ones can be used only in functions that return
        // void.
        EXPECT_TRUE(page);
        page->push();
        // Waits out the slide so that callers find the page at rest.
        advance(0.3);
        return page;
    }
    // Searches by tag, so the tests do not depend on where a row sits in the list; an unknown tag
    // gives null.
    NavigatorItem* row(DMainView* page, int tag) {
        CCMutableArray<CCObject*>* items = page->getItems();
        for (unsigned i = 0; i < items->count(); ++i) {
            auto* item = static_cast<NavigatorItem*>(items->getObjectAtIndex(i));
            if (item->getTag() == tag)
                return item;
        }
        return nullptr;
    }
    // The row's tap as the page hands it on.
    void tap(DMainView* page, int tag) {
        NavigatorItem* item = row(page, tag);
        // This ends tap() but not the calling test, so a missing row leaves the previous page on
        // top and the caller's own checks fail as well.
        ASSERT_TRUE(item) << "row " << tag;
        item->onClick();
        advance(0.3);
    }
    // Takes the text labels among the direct children, in child order, and skips other nodes. A
    // node without children may have no array, hence the check inside the loop condition.
    std::vector<std::string> labelTexts(CCNode* node) {
        std::vector<std::string> texts;
        CCArray* children = node->getChildren();
        for (unsigned i = 0; children && i < children->count(); ++i)
            if (auto* label = dynamic_cast<CCLabelTTF*>(children->objectAtIndex(i)))
                texts.push_back(label->getString());
        return texts;
    }
};

TEST_F(PausePagesGLTest, TheMainPageHasFourRowsByTagEachOverASwallowingLayer) {
    DMainView* page = openMenu(beatenMission({}, 0, 0));
    const char* texts[] = {"设置", "查看当前奖励", "退出任务", "关闭"};
    // A starting bound for the comparison; the first row must lie below it.
    float lastY = 960;
    for (int tag = 0; tag < 4; ++tag) {
        NavigatorItem* item = row(page, tag);
        ASSERT_TRUE(item) << tag;
        EXPECT_STREQ(item->getLabel()->getString(), texts[tag]);
        // The row's top edge whatever its anchor: with an anchor y of 1 it is the position itself,
        // with 0 it is a full height above.
        const float top = item->getPositionInPixels().y +
                          item->getContentSizeInPixels().height * (1 - item->getAnchorPoint().y);
        EXPECT_LT(top, lastY) << "the rows stack downwards in their order";
        if (tag == 0) {
            EXPECT_EQ(top, 690 - item->getTopSpacing()) << "under the tall title";
        }
        lastY = top;
    }
    int swallowers = 0;
    CCArray* children = page->getChildren();
    // Looks through the page's own children, where the four layers lie beside the rows and not
    // inside them.
    for (unsigned i = 0; i < children->count(); ++i)
        if (auto* layer = dynamic_cast<SwallowTouchesLayer*>(children->objectAtIndex(i))) {
            ++swallowers;
            EXPECT_EQ(layer->getPriority(), -1);
            EXPECT_EQ(layer->getContentSize().width, 0);
        }
    EXPECT_EQ(swallowers, 4);
    // A rest position of 0 stands for a title without a back button; the exit page's title rests
    // at -10 with one.
    EXPECT_EQ(page->getTitleItem()->getRestPosition().x, 0) << "the first page has no back button";
    EXPECT_FALSE(page->isScrollEnabled());
}

TEST_F(PausePagesGLTest, EachRowOpensItsPageAndCloseEmptiesTheGroup) {
    DMainView* page = openMenu(beatenMission({}, 0, 0));
    // The group is held here because its view count is still read after the menu has closed.
    NavigatorViewGroup* group = host.group;
    tap(page, DMainView::kTagSettings);
    EXPECT_TRUE(dynamic_cast<SettingsLayer*>(group->topView()));
    // Going back and waiting puts the main page in front again before its next row is tapped.
    group->topView()->goBack();
    advance(0.3);
    tap(page, DMainView::kTagRewards);
    EXPECT_TRUE(dynamic_cast<DView_MissionBonus*>(group->topView()));
    group->topView()->goBack();
    advance(0.3);
    tap(page, DMainView::kTagExit);
    EXPECT_TRUE(dynamic_cast<DView_ExitMission*>(group->topView()));
    group->topView()->goBack();
    advance(0.3);
    EXPECT_EQ(group->topView(), page);
    // Coming back from the three subpages must not count as closing the menu.
    EXPECT_EQ(host.closed, 0);

    tap(page, DMainView::kTagClose);
    EXPECT_EQ(host.closed, 1);
    EXPECT_EQ(group->viewCount(), 0);
    EXPECT_TRUE(host.isPauseMenuClosed());
}

TEST_F(PausePagesGLTest, TheSettingsSwitchTurnsTheElementChartSettingAndSavesIt) {
    DMainView* page = openMenu(beatenMission({}, 0, 0));
    tap(page, DMainView::kTagSettings);
    auto* settings = dynamic_cast<SettingsLayer*>(host.group->topView());
    ASSERT_TRUE(settings);
    ASSERT_TRUE(settings->getPanel());
    CCMenuItemToggle* toggle = settings->getPanel()->getSwitch(SettingsSettings::kAttributeRelationshipTag);
    ASSERT_TRUE(toggle);
    // Index 0 is the switch's on state, so the first activation turns the setting off.
    EXPECT_EQ(toggle->getSelectedIndex(), 0u) << "on by default";
    toggle->activate();
    // The default passed below is true, so reading false there proves that the value was stored
    // and not merely missing.
    EXPECT_FALSE(SettingsSettings::isAttributeRelationshipOn());
    EXPECT_FALSE(
        CCUserSettings::sharedUserSettings()->getBoolForKey("kkUDSettingsAttributeRelationship", true))
        << "saved at once";
    // One sound came from tapping the settings row and one from the switch; the second activation
    // follows after this count.
    EXPECT_EQ(sound.count("4.mp3"), 2) << "the row's and the switch's";
    // Turns the setting on again, which also restores the shared value for whatever runs next.
    toggle->activate();
    EXPECT_TRUE(SettingsSettings::isAttributeRelationshipOn());
}

TEST_F(PausePagesGLTest, ConfirmingTheExitLeavesOnceAfterTheSlide) {
    DMainView* page = openMenu(beatenMission({}, 0, 0));
    tap(page, DMainView::kTagExit);
    auto* exit = dynamic_cast<DView_ExitMission*>(host.group->topView());
    ASSERT_TRUE(exit && exit->getAlert());
    // Two confirmations with no frame between them act as a double tap during the slide.
    exit->getAlert()->onOk(nullptr);
    exit->getAlert()->onOk(nullptr);
    advance(0.1);
    EXPECT_EQ(host.left, 0) << "not before the page slid out";
    // 0.2 s after confirming, the slide is over and the battle has been left once; the half second
    // below would reveal a second call.
    advance(0.1);
    EXPECT_EQ(host.left, 1);
    advance(0.5);
    EXPECT_EQ(host.left, 1) << "a double tap leaves once";
}

TEST_F(PausePagesGLTest, CancellingTheExitGoesBackToTheMainPage) {
    DMainView* page = openMenu(beatenMission({}, 0, 0));
    tap(page, DMainView::kTagExit);
    auto* exit = dynamic_cast<DView_ExitMission*>(host.group->topView());
    ASSERT_TRUE(exit && exit->getAlert());
    // The title's rest at -10 sets this page apart from the main page, which rests at 0.
    EXPECT_EQ(exit->getTitleItem()->getRestPosition().x, -10) << "with a back button";
    exit->getAlert()->onCancel(nullptr);
    advance(0.3);
    EXPECT_EQ(host.group->topView(), page);
    EXPECT_EQ(host.left, 0);
}

TEST_F(PausePagesGLTest, RewardChestsMakeRowsOfFiveUnderTheEarnings) {
    // The chests lie 80 apart, five to a row: chest i is at x (i % 5) * 80, with y 80 in the first
    // row and 0 in the second. The sixth chest, i = 5, thus starts the lower row at 0, 0. Five
    // chests span 0 to 320, so the offset of -160 centres the row on the alert; with no chests the
    // node sits at +40 instead.
    struct Case {
        std::vector<int> rarities;
        float nodeX; // from the alert's width w
        std::vector<CCPoint> boxes;
    };
    const Case cases[] = {
        {{}, 40, {}},
        {{1, 2, 3, 4, 5}, -160, {{0, 80}, {80, 80}, {160, 80}, {240, 80}, {320, 80}}},
        {{1, 2, 3, 4, 5, 6}, -160, {{0, 80}, {80, 80}, {160, 80}, {240, 80}, {320, 80}, {0, 0}}},
        // Past two rows the chests stop; the earnings count every drop.
        {std::vector<int>(13, 2),
         -160,
         {{0, 80}, {80, 80}, {160, 80}, {240, 80}, {320, 80}, {0, 0}, {80, 0}, {160, 0}, {240, 0}, {320, 0}}},
    };
    for (const Case& c : cases) {
        startBattle(beatenMission(c.rarities, 30, 12));
        // The page is not pushed: its layout is complete after create(), so no slide has to be
        // waited for.
        DView_MissionBonus* page = DView_MissionBonus::create(pauseGroup());
        ASSERT_TRUE(page && page->getBoxes());
        const float w = page->getAlert()->getContentSizeInPixels().width;
        EXPECT_EQ(page->getBoxes()->getPositionInPixels().x, w * 0.5f + c.nodeX) << c.rarities.size();
        EXPECT_EQ(page->getBoxes()->getPositionInPixels().y, 210);
        // Fatal, because the loop below indexes the children by the expected count.
        ASSERT_EQ(page->getBoxes()->getChildrenCount(), c.boxes.size());
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            auto* box = static_cast<CCNode*>(page->getBoxes()->getChildren()->objectAtIndex(i));
            EXPECT_EQ(box->getPositionInPixels().x, c.boxes[i].x) << i;
            EXPECT_EQ(box->getPositionInPixels().y, c.boxes[i].y) << i;
        }
        // Each drop brings 30 gold and 12 experience here. The 13 drops show ten chests but still
        // earn 390 and 156, and no drops give 0 and 0.
        const int n = static_cast<int>(c.rarities.size());
        const std::vector<std::string> expected = {"获得金币：", " " + std::to_string(30 * n), "获得Exp：",
                                                   " " + std::to_string(12 * n)};
        EXPECT_EQ(labelTexts(page->getAlert()), expected);
        // Gives up the group and the battle, so the next case starts from a new mission with its
        // own drops.
        host.group->release();
        host.group = nullptr;
        Dragon::purge();
    }
}

// The pages as the player sees them over the darkened battle.
class PausePagesGoldenGLTest : public PausePagesGLTest {};

TEST_F(PausePagesGoldenGLTest, MainPage) {
    openMenu(beatenMission({}, 0, 0));
    // openMenu() has already waited out the slide, so the picture shows the page at rest.
    drawFrame();
    EXPECT_TRUE(golden::matches(frame(), "battle/views/pause_main"));
}

TEST_F(PausePagesGoldenGLTest, ExitConfirmation) {
    DMainView* page = openMenu(beatenMission({}, 0, 0));
    tap(page, DMainView::kTagExit);
    auto* exit = dynamic_cast<DView_ExitMission*>(host.group->topView());
    ASSERT_TRUE(exit && exit->getAlert());
    const std::vector<std::string> texts = labelTexts(exit->getAlert());
    // Finds the warning by a phrase within it, so the rest of its text and its place among the
    // labels are free to change.
    auto warning = std::find_if(texts.begin(), texts.end(), [](const std::string& t) {
        return t.find("确定要继续吗") != std::string::npos;
    });
    // Must be fatal, as the next line reads through the iterator.
    ASSERT_NE(warning, texts.end());
    // A line break followed by a space would push that line of the warning to the right.
    EXPECT_EQ(warning->find("\n "), std::string::npos) << "no line of the warning starts with a space";
    drawFrame();
    EXPECT_TRUE(golden::matches(frame(), "battle/views/pause_exit"));
}

TEST_F(PausePagesGoldenGLTest, SettingsWithItsFourSwitches) {
    DMainView* page = openMenu(beatenMission({}, 0, 0));
    // Goes through the main page's row, so the picture has the settings page in front as a player
    // would reach it.
    tap(page, DMainView::kTagSettings);
    drawFrame();
    EXPECT_TRUE(golden::matches(frame(), "battle/views/pause_settings"));
}

TEST_F(PausePagesGoldenGLTest, RewardsOfNoneFiveAndSixCards) {
    // The five-chest case fills one row exactly; the sixth card opens the second row. At 35 gold
    // and 16 experience a drop, the earnings are 0 and 0, 175 and 80, then 210 and 96.
    const struct {
        std::vector<int> rarities;
        const char* golden;
    } cases[] = {
        {{}, "battle/views/pause_rewards_none"},
        {{1, 2, 3, 4, 5}, "battle/views/pause_rewards_five"},
        {{5, 4, 3, 2, 1, 3}, "battle/views/pause_rewards_six"},
    };
    for (const auto& c : cases) {
        DMainView* page = openMenu(beatenMission(c.rarities, 35, 16));
        tap(page, DMainView::kTagRewards);
        drawFrame();
        EXPECT_TRUE(golden::matches(frame(), c.golden));
        // The next openMenu() starts another battle, so this group and battle are given up first.
        host.group->release();
        host.group = nullptr;
        Dragon::purge();
    }
}

} // namespace
} // namespace battletest
