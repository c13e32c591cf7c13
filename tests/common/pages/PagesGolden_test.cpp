// How the pages look: a page with its title, back button, rows of each kind,
// a fixed item and the scroll bar mid-scroll above the tab bar with its badge;
// an overlay with content; a detail view after it opened. Drawn with the
// game's generated art; without it these frames are not drawn.
#include <gtest/gtest.h>

#include "common/pages/NavigatorDetailView.h"
#include "common/pages/NavigatorMenu.h"
#include "common/pages/NavigatorOverlayView.h"
#include "common/widgets/MirrorSprite.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/platform/CCFileRoots.h"
#include "tests/common/pages/PagesFixture.h"
#include "tests/common/pages/TestPage.h"
#include "tests/support/GoldenImage.h"

namespace {

using pagetest::TestPage;

// Rows of every kind, on a page of the tasks tab.
class ShowcasePage : public NavigatorView {
public:
    // Returns the page autoreleased, so the caller owns no reference. It has to be pushed or
    // retained before the pool drains.
    static ShowcasePage* make(NavigatorViewGroup* group) {
        auto* page = new ShowcasePage();
        page->initWithGroup(group);
        page->autorelease();
        return page;
    }
    // The rows go in from top to bottom, and each is given its background or size before its label
    // or icon. The first label argument is the text, the second picks a label style. Three of the
    // pictures that use this page depend on the sum of the row heights, so adding or resizing a
    // row here changes the mid-scroll, overlay and detail frames together.
    void buildContent() override {
        setTitle("任务列表");
        NavigatorItem* row = NavigatorItem::create();
        row->initWithDefaultBackground(this);
        row->addLabel("普通任务", 0);
        addItem(row);
        row = NavigatorItem::create();
        row->initWithSpriteFrame(this, getSpriteFrameWithPlist("mainpage_button.png", "HomePage.plist"));
        row->addLabel("开始", 1);
        addItem(row);
        row = NavigatorItem::create();
        row->initWithHeight(this, 100);
        row->addIconAndLabel(CCSprite::spriteWithSpriteFrame(
                                 getSpriteFrameWithPlist("button_cardmanage.png", "HomePage.plist")),
                             "卡牌管理", ccc3(255, 255, 255), 32);
        addItem(row);
        row = NavigatorItem::create();
        row->initWithFileTopAnchored(this, "public_card_shadow.png");
        addItem(row);
        // Three more rows of the first kind bring the list to seven, which adds length for the
        // mid-scroll frame to scroll through.
        for (int i = 0; i < 3; ++i) {
            row = NavigatorItem::create();
            row->initWithDefaultBackground(this);
            row->addLabel("限时任务", 2);
            addItem(row);
        }
        NavigatorItem* fixed = NavigatorItem::create();
        // The item is added only when its set-up reports success; otherwise the page is built
        // without it.
        if (fixed->initSearchCriteriaButton(this))
            addItem(fixed);
    }
};

class PagesGoldenGLTest : public pagetest::PagesGLTest {
protected:
    void SetUp() override {
#ifndef QM_ART_DIR
        // GTEST_SKIP returns from SetUp at once, so the base fixture is never set up and group
        // stays null. TearDown has to cope with both.
        GTEST_SKIP() << "the game's art is not generated in this build";
#else
        PagesGLTest::SetUp();
        // Comes before the first picture is loaded, so that the background and the pages' sprites
        // are looked up in the generated art.
        CCFileRoots::setBundleDir(QM_ART_DIR);
        CCSprite* background = CCSprite::spriteWithFile("public_main_bg_big.jpg");
        if (background) {
            background->setAnchorPoint(CCPoint(0, 0));
            // The negative z-order draws the background behind the children of root that have a
            // higher one.
            root->addChild(background, -2);
        }
        group = NavigatorViewGroup::create(container);
        // The test holds its own reference, because the group is used until the end of the test;
        // TearDown gives it back.
        group->retain();
        Navigator::shared()->setCurrentGroup(group);
#endif
    }
    void TearDown() override {
        // gtest runs TearDown after a skipped SetUp as well. The macro ignores a null group, and
        // the base is torn down only if it was set up. The group is let go first, while the base
        // fixture still stands.
        CC_SAFE_RELEASE(group);
        if (!IsSkipped())
            PagesGLTest::TearDown();
    }
    CCFramePixels shot() {
        return readFrame();
    }
    // The tasks root, then the showcase page pushed over it.
    ShowcasePage* showShowcase() {
        // One row 100 high, with RowLayout's defaults for spacing and anchor.
        NavigatorView* rootPage = TestPage::make(group, {{100}});
        group->pushView(rootPage);
        ShowcasePage* page = ShowcasePage::make(group);
        page->push();
        // Lets the push play out before a test scrolls, covers or draws the page.
        run(0.8);
        return page;
    }

    NavigatorViewGroup* group = nullptr;
};

TEST_F(PagesGoldenGLTest, APageMidScroll) {
    ShowcasePage* page = showShowcase();
    // Half of the scroll range, so the result follows the content height instead of a fixed
    // offset. The frame() after it draws the new position before the pixels are read back.
    page->scrollBy(page->getScrollMaximum() / 2);
    frame();
    EXPECT_TRUE(golden::matches(shot(), "pages/page_mid_scroll"));
}

TEST_F(PagesGoldenGLTest, TheTabBarWithItsBadge) {
    // Stored before the menu exists, so the bar finds the number whether it reads it on creation
    // or in a later frame.
    CCUserSettings::sharedUserSettings()->setIntegerForKey("kGetNewCardKey", 12);
    root->addChild(NavigatorMenu::create(scene), 5);
    run(0.2);
    EXPECT_TRUE(golden::matches(shot(), "pages/tab_bar"));
}

TEST_F(PagesGoldenGLTest, AnOverlayWithItsContent) {
    ShowcasePage* page = showShowcase();
    NavigatorOverlayView* overlay = NavigatorOverlayView::create(page);
    overlay->addContentNode(
        MirrorSprite::create(getSpriteFrameWithPlist("normal_tasklist_bg.png", "HomePage.plist")), -200);
    overlay->addContentNode(CCLabelTTF::labelWithString("确认出售这张卡牌吗？", "Helvetica-Bold", 32), -350);
    overlay->show();
    run(0.5);
    EXPECT_TRUE(golden::matches(shot(), "pages/overlay"));
}

TEST_F(PagesGoldenGLTest, ADetailViewAfterItOpened) {
    ShowcasePage* page = showShowcase();
    NavigatorDetailView* detail = NavigatorDetailView::create(page, true);
    CCLabelTTF* text = CCLabelTTF::labelWithString("卡牌详情", "Helvetica-Bold", 40);
    // In pixels, not points: 320 is the middle of the 640 pixel wide design.
    text->setPositionInPixels(320, 500);
    detail->addContent(text);
    detail->show();
    run(0.5);
    EXPECT_TRUE(golden::matches(shot(), "pages/detail_view"));
}

} // namespace
