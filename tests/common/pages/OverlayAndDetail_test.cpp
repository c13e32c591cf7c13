// Overlays over a page and full-screen detail views in the top layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/pages/NavigatorDetailView.h"
#include "common/pages/NavigatorOverlayView.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/textures/CCTextureCache.h"
#include "tests/common/pages/PagesFixture.h"
#include "tests/common/pages/TestPage.h"
#include "tests/engine/JPEGFileBytes.h"

namespace {

using pagetest::TestPage;

class OverlayGLTest : public pagetest::PagesGLTest {
protected:
    void SetUp() override {
        PagesGLTest::SetUp();
        group = NavigatorViewGroup::create(container);
        group->retain();
        Navigator::shared()->setCurrentGroup(group);
    }
    void TearDown() override {
        CC_SAFE_RELEASE(group);
        PagesGLTest::TearDown();
    }
    // A shown page; with a title (and a back button when it is not the root).
    TestPage* showPage() {
        TestPage* page = TestPage::make(group, {{100}});
        page->setTitle("页面");
        if (group->hasViews())
            page->push();
        else {
            group->pushView(page);
            page->showAnimated(nullptr, 0.12f);
        }
        run(0.5);
        return page;
    }
    // The first time (10 ms steps) each node stands at x == target (pixels).
    std::vector<double> arrivals(const std::vector<CCNode*>& nodes, float target, double limit = 0.3) {
        std::vector<double> at(nodes.size(), -1);
        for (double t = 0.01; t <= limit + 1e-9; t += 0.01) {
            tick(0.01);
            for (size_t i = 0; i < nodes.size(); ++i)
                if (at[i] < 0 && nodes[i]->getPositionInPixels().x == target)
                    at[i] = t;
        }
        return at;
    }

    NavigatorViewGroup* group = nullptr;
};

TEST_F(OverlayGLTest, OverlayContentArrivesAndLeavesStaggered) {
    TestPage* page = showPage();
    NavigatorOverlayView* overlay = NavigatorOverlayView::create(page);
    std::vector<CCNode*> children;
    for (int i = 0; i < 3; ++i) {
        children.push_back(CCNode::node());
        overlay->addContentNode(children.back(), 100.f * i);
        children.back()->retain();
    }
    overlay->show();
    EXPECT_EQ(page->getFixedLayer()->getChildByTag(kNavigatorOverlayTag), overlay);
    std::vector<double> in = arrivals(children, 0);
    // 0.04, 0.08 and 0.12 s; a new action takes its first step on the next frame.
    EXPECT_NEAR(in[0], 0.05, 0.011);
    EXPECT_NEAR(in[1], 0.09, 0.011);
    EXPECT_NEAR(in[2], 0.13, 0.011);
    EXPECT_EQ(overlay->getOpacity(), 190);

    overlay->retain();
    overlay->hide();
    std::vector<double> out = arrivals(children, 640);
    EXPECT_NEAR(out[2], 0.05, 0.011);
    EXPECT_NEAR(out[1], 0.09, 0.011);
    // The first child is still on its way when the faded overlay goes.
    EXPECT_EQ(overlay->getParent(), nullptr);
    overlay->release();
    for (CCNode* child : children)
        child->release();
}

TEST_F(OverlayGLTest, UnderAnOverlayOnlyThePagesTitleBarAnswersAndGoingBackClosesItFirst) {
    showPage();
    TestPage* page = showPage(); // a second page: its title has a back button
    NavigatorOverlayView* overlay = NavigatorOverlayView::create(page);
    overlay->retain();
    overlay->show();
    run(0.3);
    tap(320, 680); // the row under the overlay
    EXPECT_EQ(page->rowClicks, 0);
    tap(600, 60); // the tab bar's place: the blocker takes it
    EXPECT_TRUE(sound.take().empty());

    tap(60, 790); // the title bar's back button
    EXPECT_EQ(sound.take(), std::vector<std::string>{"5.mp3"});
    run(0.5);
    EXPECT_EQ(overlay->getParent(), nullptr);
    EXPECT_EQ(group->viewCount(), 1);
    overlay->release();
}

TEST_F(OverlayGLTest, DetailContentShowsFromTheFlashsMidpointAndTheViewGoesWithItsBackground) {
    std::vector<unsigned char> grey(64 * 96 * 3, 90);
    testfiles::writeFile(folders.bundle(NavigatorDetailView::kBackgroundFile),
                         testfiles::encodeJPEG(64, 96, 3, grey));
    TestPage* page = showPage();
    unsigned texturesBefore = CCTextureCache::sharedTextureCache()->count();
    NavigatorDetailView* detail = NavigatorDetailView::create(page, false);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->getParent(), topLayer);
    ASSERT_NE(detail->getBackground(), nullptr);
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->count(), texturesBefore + 1);
    detail->retain();

    detail->show();
    tick(0.01);
    tick(0.04);
    EXPECT_FALSE(detail->getContentNode()->getIsVisible());
    EXPECT_FALSE(detail->getBackground()->getIsVisible());
    EXPECT_GT(detail->getFlashLayer()->getOpacity(), 0);
    tick(0.03);
    EXPECT_TRUE(detail->getContentNode()->getIsVisible());
    EXPECT_TRUE(detail->getExtraNode()->getIsVisible());
    EXPECT_TRUE(detail->getBackground()->getIsVisible());
    run(0.3);
    EXPECT_EQ(detail->getFlashLayer()->getOpacity(), 0);

    detail->hide();
    detail->hide(); // a second close changes nothing
    run(0.3);
    EXPECT_EQ(detail->getParent(), nullptr);
    EXPECT_FALSE(detail->getContentNode()->getIsVisible());
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->count(), texturesBefore + 1) << "held while the view is";
    detail->release(); // the view goes
    detail = NavigatorDetailView::create(page, false);
    detail->show();
    run(0.3);
    detail->hide();
    run(0.3);
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->count(), texturesBefore);
}

// A detail view closed over another keeps the background the one beneath
// still shows: the next detail view shows that same texture, not a second copy.
TEST_F(OverlayGLTest, ADetailViewClosedOverAnotherLeavesItsBackgroundShared) {
    std::vector<unsigned char> grey(64 * 96 * 3, 90);
    testfiles::writeFile(folders.bundle(NavigatorDetailView::kBackgroundFile),
                         testfiles::encodeJPEG(64, 96, 3, grey));
    TestPage* page = showPage();
    NavigatorDetailView* beneath = NavigatorDetailView::create(page, false);
    ASSERT_NE(beneath, nullptr);
    beneath->show();
    run(0.3);
    NavigatorDetailView* over = NavigatorDetailView::create(page, false);
    ASSERT_NE(over, nullptr);
    over->show();
    run(0.3);
    over->hide();
    run(0.3);

    NavigatorDetailView* next = NavigatorDetailView::create(page, false);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getBackground()->getTexture(), beneath->getBackground()->getTexture());
}

TEST_F(OverlayGLTest, TheDetailTitlesBackButtonClosesTheDetailView) {
    TestPage* page = showPage();
    NavigatorDetailView* detail = NavigatorDetailView::create(page, true); // no background file: logged
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->getBackground(), nullptr);
    EXPECT_EQ(detail->getTitleItem()->getOwnerView(), nullptr);
    EXPECT_EQ(detail->getTitleItem()->getParent(), detail);
    detail->retain();
    detail->show();
    run(0.5);
    tap(60, 790);
    run(0.5);
    EXPECT_EQ(detail->getParent(), nullptr);
    EXPECT_EQ(group->viewCount(), 1); // the page underneath stays
    detail->release();
}

} // namespace
