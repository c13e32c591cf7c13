// Touchable sprites, the swallowing layer and page items, driven by fingers
// through the touch dispatcher in the headless context.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/pages/CCSprite_BaseTouch.h"
#include "common/pages/NavigatorItem.h"
#include "common/pages/SwallowTouchesLayer.h"
#include "common/pages/TMSprite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/layers/CCLayer.h"
#include "engine/sprites/CCSpriteFrame.h"
#include "engine/touch/CCTouch.h"
#include "engine/touch/CCTouchHandler.h"
#include "tests/common/pages/PagesFixture.h"

namespace {

using pagetest::PagesGLTest;

// A touchable sprite that writes down its hooks.
class RecordingSprite : public CCSprite_BaseTouch {
public:
    // Size is set by hand because the sprite has no picture. The result is autoreleased, so a test
    // that needs it after removal from its parent must retain it first.
    static RecordingSprite* make(float w, float h) {
        auto* sprite = new RecordingSprite();
        sprite->init();
        sprite->setContentSize(CCSize(w, h));
        sprite->autorelease();
        return sprite;
    }
    // The base class runs first, then the sprite registers itself as a targeted delegate at
    // priority 0. The true makes it swallow the touches it claims, which keeps them from delegates
    // asked later.
    void onEnter() override {
        CCSprite_BaseTouch::onEnter();
        CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, 0, true);
    }
    // Each hook adds one letter, so the log shows order as well as number: a tap reads "prc", a
    // press let go too far away reads "pr".
    void onPressed() override { log += "p"; }
    void onReleased() override { log += "r"; }
    void onClick() override { log += "c"; }
    std::string log;
};

class RecordingLayer : public SwallowTouchesLayer {
public:
    // A zero size is meaningful here: such a layer claims touches anywhere, while a sized one
    // claims those inside its box.
    static RecordingLayer* make(int priority, const CCSize& size) {
        auto* layer = new RecordingLayer();
        layer->setPriority(priority);
        layer->setContentSize(size);
        layer->autorelease();
        return layer;
    }
    void onTap(CCTouch*) override { ++taps; }
    int taps = 0;
};

// Whole touch sets behind everything: counts what nobody swallowed.
class Backdrop : public CCLayer {
public:
    static Backdrop* make() {
        auto* layer = new Backdrop();
        layer->init();
        // Enabling touches registers the layer for whole touch sets, which the dispatcher delivers
        // after the targeted delegates have had the chance to swallow.
        layer->setIsTouchEnabled(true);
        layer->autorelease();
        return layer;
    }
    // Counts calls, not fingers: two fingers landing in one set would add one.
    void ccTouchesBegan(CCSet*, CCEvent*) override { ++began; }
    int began = 0;
};

// Target for the call-backs made by clickCounter(). It derives from CCObject because a
// CCCallFunc's target and selector must belong to one.
class Clicks : public CCObject {
public:
    void onClick() { ++count; }
    int count = 0;
};

class PageItemsGLTest : public PagesGLTest {
protected:
    // Touches in view points from the bottom left, straight on the scene.
    void downAt(float x, float y) { slots().touchesBegan({{1, x, 480.f - y}}); }
    // Flips y, since the platform counts from the top: (20, 20) is sent as (20, 460). The
    // inherited tap() takes design units instead, so tap(40, 40) lands on that same spot. Finger
    // id 1 must match the one in downAt() for the lift to end that touch.
    void upAt(float x, float y) { slots().touchesEnded({{1, x, 480.f - y}}); }

    // Builds the group and its page on the first call and returns the same page afterwards, so
    // tests that never ask for one run without it. The container it needs is made in the base
    // SetUp().
    NavigatorView* page() {
        if (!m_page) {
            NavigatorViewGroup* group = NavigatorViewGroup::create(container);
            // Keeps the group alive across frames, which drain the autorelease pool; TearDown()
            // gives this reference back. m_page gets no retain of its own, so it is a borrowed
            // pointer.
            group->retain();
            m_group = group;
            m_page = NavigatorView::create(group);
            group->pushView(m_page);
        }
        return m_page;
    }
    // The fixture's reference goes before the base class resets the engine's world. The macro
    // accepts null, which is what m_group is when a test never called page().
    void TearDown() override {
        CC_SAFE_RELEASE(m_group);
        PagesGLTest::TearDown();
    }
    // Makes a new action per call, but they share one counter, so clicks on different items add up
    // in clicks.count.
    CCCallFunc* clickCounter() {
        return CCCallFunc::actionWithTarget(&clicks, callfunc_selector(Clicks::onClick));
    }

    // Held by value, so it outlives TearDown() and the actions pointing at it must not be used
    // after the fixture is destroyed.
    Clicks clicks;
    NavigatorViewGroup* m_group = nullptr;
    NavigatorView* m_page = nullptr;
};

TEST_F(PageItemsGLTest, TapLimitIsTwentyUnitsExcludedForSpritesAndIncludedForTheLayer) {
    struct Case {
        float distance;
        bool spriteClicks;
        bool layerTaps;
    };
    // The limit itself is the telling case: at exactly 20 the sprite no longer clicks but the
    // layer still taps. The neighbours 19.5 and 20.5 show that both agree on either side.
    const Case cases[] = {{0, true, true}, {19.5f, true, true}, {20, false, true}, {20.5f, false, false}};
    for (const Case& c : cases) {
        RecordingSprite* sprite = RecordingSprite::make(100, 100);
        sprite->setAnchorPoint(CCPoint(0, 0));
        sprite->setPosition(CCPoint(10, 10));
        scene->addChild(sprite);
        downAt(20, 20);
        // The factors 0.6 and 0.8 form a 3-4-5 triangle, so the finger travels exactly the case's
        // distance: 20 gives an offset of (12, 16), ending at (32, 36). That is still inside the
        // 10..110 box, so distance alone decides.
        upAt(20 + c.distance * 0.6f, 20 + c.distance * 0.8f);
        // The release is reported even when the finger went too far; just the click is withheld.
        EXPECT_EQ(sprite->log, c.spriteClicks ? "prc" : "pr") << c.distance;
        // The sprite must go before the layer arrives: both sit at priority 0 over the same box,
        // and the sprite swallows what it claims.
        sprite->removeFromParentAndCleanup(true);

        RecordingLayer* layer = RecordingLayer::make(0, CCSize(100, 100));
        layer->setPosition(CCPoint(10, 10));
        scene->addChild(layer);
        downAt(20, 20);
        upAt(20 + c.distance * 0.6f, 20 + c.distance * 0.8f);
        EXPECT_EQ(layer->taps, c.layerTaps ? 1 : 0) << c.distance;
        layer->removeFromParentAndCleanup(true);
    }
}

// The box spans 100..150 on both axes, so the first touch at x = 90 misses it by 10 points.
TEST_F(PageItemsGLTest, ASpriteClaimsOnlyTouchesInsideItsBoxAndHearsNothingAfterLeaving) {
    RecordingSprite* sprite = RecordingSprite::make(50, 50);
    sprite->setAnchorPoint(CCPoint(0, 0));
    sprite->setPosition(CCPoint(100, 100));
    scene->addChild(sprite);
    downAt(90, 120);
    upAt(90, 120);
    EXPECT_EQ(sprite->log, "");
    downAt(150, 150); // the far corner belongs to the box
    upAt(150, 150);
    EXPECT_EQ(sprite->log, "prc");

    // Removal drops the parent's reference, and the log is still read afterwards; the release at
    // the end balances this.
    sprite->retain();
    sprite->removeFromParentAndCleanup(true);
    sprite->log.clear();
    downAt(120, 120);
    upAt(120, 120);
    EXPECT_EQ(sprite->log, "");
    sprite->release();
}

TEST_F(PageItemsGLTest, AZeroSizeBlockerClaimsEveryTouchAndASizedOneOnlyItsBox) {
    Backdrop* backdrop = Backdrop::make();
    scene->addChild(backdrop);
    // Lower priorities are asked first, so at -131 the layer gets its say well before ordinary
    // delegates at 0.
    RecordingLayer* box = RecordingLayer::make(-131, CCSize(40, 40));
    box->setPosition(CCPoint(0, 0));
    scene->addChild(box);
    downAt(300, 400); // outside the box, outside any node
    upAt(300, 400);
    EXPECT_EQ(backdrop->began, 1);
    EXPECT_EQ(box->taps, 0);
    downAt(20, 20);
    upAt(20, 20);
    EXPECT_EQ(box->taps, 1);
    // Still 1 from the touch outside the box: the box swallowed this one before the backdrop could
    // count it.
    EXPECT_EQ(backdrop->began, 1);

    RecordingLayer* blocker = RecordingLayer::make(-131, CCSize(0, 0));
    scene->addChild(blocker);
    // The same point that fell through to the backdrop earlier. The box is still in the scene but
    // does not reach it, so the claim can come from the zero-size layer alone.
    downAt(300, 400);
    upAt(300, 400);
    EXPECT_EQ(blocker->taps, 1);
    EXPECT_EQ(backdrop->began, 1);
}

TEST_F(PageItemsGLTest, TMSpriteSwitchesPicturesAndKeepsItsPictureWhenOneIsMissing) {
    // The two pictures differ in both width and height (30 x 10 against 8 x 24), so each check can
    // tell which one is showing.
    pagetest::writeSheet(folders, "Sheet", {{"wide.png", 30, 10, 0xFF0000FF}});
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("Sheet.plist");
    std::string file = pagetest::writePicture(folders, "tall.png", 8, 24, 0x00FF00FF);

    TMSprite* sprite = TMSprite::create();
    sprite->setImageFile(file.c_str());
    EXPECT_EQ(sprite->getContentSizeInPixels().width, 8);
    EXPECT_EQ(sprite->getContentSizeInPixels().height, 24);
    sprite->setSpriteFrameName("wide.png");
    EXPECT_EQ(sprite->getContentSizeInPixels().width, 30);
    // The texture rectangle has to follow the switch too. A leftover height of 24 from the file
    // picture would draw the wrong part of the sheet.
    EXPECT_EQ(sprite->getTextureRectInPixels().size.height, 10);

    // Three bad inputs in a row: an absent file, an unknown frame name and a null frame. The width
    // of 30 afterwards shows that the last good picture, the sheet frame, survived them.
    sprite->setImageFile(folders.bundle("missing.png").c_str());
    sprite->setSpriteFrameName("missing.png");
    sprite->setSpriteFrame(nullptr);
    EXPECT_EQ(sprite->getContentSizeInPixels().width, 30);
    EXPECT_NE(sprite->getTexture(), nullptr);
}

TEST_F(PageItemsGLTest, EachInitialiserGivesItsKindAnchorRestAndSlide) {
    pagetest::writeSheet(folders, "HomePage",
                         {{"public_title_bg.png", 640, 110, 0x204080FF},
                          {"public_back_button.png", 100, 60, 0xC0C0C0FF},
                          {"normal_tasklist_bg.png", 280, 120, 0x808080FF}});
    // Like HomePage, this sheet is merely written to the bundle; the test itself loads Rows alone,
    // because it needs that frame object to pass in.
    pagetest::writeSheet(folders, "pfxbg", {{"public_searchcriteria_button.png", 120, 70, 0x40A040FF}});
    pagetest::writeSheet(folders, "Rows", {{"row.png", 500, 80, 0xA0A000FF}});
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("Rows.plist");
    CCSpriteFrame* rowFrame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("row.png");
    std::string file = pagetest::writePicture(folders, "row_file.png", 400, 60, 0x0000FFFF);

    // One row per initialiser. Positions and sizes are in pixels, and direction is the sign of the
    // starting offset: 1 starts right of the rest position, -1 left of it.
    struct Case {
        const char* name;
        std::function<bool(NavigatorItem*)> init;
        int type;
        CCPoint anchor;
        float restX;
        float distance;
        int direction;
        CCSize size;
    };
    NavigatorView* p = page();
    // The lambdas capture p, file and rowFrame by reference, which is sound because they run
    // inside this test while those locals exist.
    const Case cases[] = {
        {"size",
         [&](NavigatorItem* i) { return i->initWithSize(p, CCSize(300, 50)); },
         1,
         {0.5f, 1},
         320,
         960,
         1,
         {300, 50}},
        {"height",
         [&](NavigatorItem* i) { return i->initWithHeight(p, 70); },
         1,
         {0.5f, 1},
         320,
         960,
         1,
         {560, 70}},
        {"default background",
         [&](NavigatorItem* i) { return i->initWithDefaultBackground(p); },
         1,
         {0.5f, 1},
         320,
         960,
         1,
         {560, 120}},
        {"file",
         [&](NavigatorItem* i) { return i->initWithFile(p, file.c_str()); },
         1,
         {0.5f, 0.5f},
         320,
         960,
         1,
         {400, 60}},
        {"file top anchored",
         [&](NavigatorItem* i) { return i->initWithFileTopAnchored(p, file.c_str()); },
         1,
         {0.5f, 1},
         320,
         960,
         1,
         {400, 60}},
        {"frame",
         [&](NavigatorItem* i) { return i->initWithSpriteFrame(p, rowFrame); },
         1,
         {0.5f, 0.5f},
         320,
         960,
         1,
         {500, 80}},
        {"title",
         [&](NavigatorItem* i) { return i->initTitleBar(p, "标题", false); },
         0,
         {0, 1},
         0,
         960,
         -1,
         {640, 110}},
        {"title with back",
         [&](NavigatorItem* i) { return i->initTitleBar(p, "标题", true); },
         0,
         {0, 1},
         -10,
         960,
         -1,
         {640, 110}},
        {"title image",
         [&](NavigatorItem* i) { return i->initTitleBarWithImage(p, rowFrame, false); },
         0,
         {0, 1},
         0,
         960,
         -1,
         {640, 110}},
        {"fixed frame",
         [&](NavigatorItem* i) { return i->initFixedWithSpriteFrame(p, rowFrame); },
         3,
         {1, 1},
         615,
         640,
         1,
         {500, 80}},
        {"fixed file",
         [&](NavigatorItem* i) { return i->initFixedWithFile(p, file.c_str()); },
         3,
         {1, 1},
         615,
         640,
         1,
         {400, 60}},
        {"search criteria",
         [&](NavigatorItem* i) { return i->initSearchCriteriaButton(p); },
         3,
         {1, 1},
         615,
         640,
         1,
         {120, 70}},
    };
    for (const Case& c : cases) {
        NavigatorItem* item = NavigatorItem::create();
        // An assertion rather than an expectation, since the getters below say nothing useful
        // about an item that failed to initialise.
        ASSERT_TRUE(c.init(item)) << c.name;
        EXPECT_EQ(item->getType(), c.type) << c.name;
        EXPECT_TRUE(item->getAnchorPoint().equalToPoint(c.anchor)) << c.name;
        EXPECT_EQ(item->getRestPosition().x, c.restX) << c.name;
        EXPECT_EQ(item->getSlideDistance(), c.distance) << c.name;
        EXPECT_EQ(item->getSlideDirection(), c.direction) << c.name;
        // Items begin a full slide away from rest: a row at 320 + 960 = 1280, a title bar with a
        // back button at -10 - 960 = -970, a fixed item at 615 + 640 = 1255. All three lie outside
        // the 640-wide page.
        EXPECT_EQ(item->getPositionInPixels().x, c.restX + c.distance * c.direction) << c.name;
        EXPECT_EQ(item->getOpacity(), 0) << c.name;
        EXPECT_EQ(item->getTopSpacing(), 20) << c.name;
        EXPECT_EQ(item->getOwnerView(), p) << c.name;
        EXPECT_EQ(item->getContentSizeInPixels().width, c.size.width) << c.name;
        EXPECT_EQ(item->getContentSizeInPixels().height, c.size.height) << c.name;
        // Title bars join the page's fixed layer; the others wait to be added.
        EXPECT_EQ(item->getParent() == p->getFixedLayer(), c.type == 0) << c.name;
        // Title bars were attached to the shared page, so they are taken off again before the next
        // case.
        if (item->getParent())
            item->removeFromParentAndCleanup(true);
    }
}

TEST_F(PageItemsGLTest, ATitleBarPlacesItsTextAfterTheBackButtonAndGoesBack) {
    pagetest::writeSheet(
        folders, "HomePage",
        {{"public_title_bg.png", 640, 110, 0x204080FF}, {"public_back_button.png", 100, 60, 0xC0C0C0FF}});
    NavigatorItem* plain = NavigatorItem::create();
    ASSERT_TRUE(plain->initTitleBar(page(), "任务", false));
    CCNode* label = plain->getChildByTag(kTitleLabelTag);
    ASSERT_NE(label, nullptr);
    // Without a back button the text starts at a fixed 35; its height is half the 110-pixel
    // background.
    EXPECT_EQ(label->getPositionInPixels().x, 35);
    EXPECT_EQ(label->getPositionInPixels().y, 55);
    // Without a call-back the bar takes no touches, whereas the back button version gets one of
    // its own.
    EXPECT_EQ(plain->getCallback(), nullptr);

    NavigatorItem* back = NavigatorItem::create();
    ASSERT_TRUE(back->initTitleBar(page(), "任务", true));
    EXPECT_EQ(back->getChildByTag(kTitleLabelTag)->getPositionInPixels().x, 150); // 100 + 50
    EXPECT_NE(back->getCallback(), nullptr);
}

TEST_F(PageItemsGLTest, AMissingPictureLeavesARowlessItemOrAnEmptyBarNeverACrash) {
    // No sheets at all in this bundle.
    NavigatorItem* title = NavigatorItem::create();
    ASSERT_TRUE(title->initTitleBar(page(), "标题", true));
    EXPECT_EQ(title->getContentSizeInPixels().width, 640); // the back button still has its box
    NavigatorItem* row = NavigatorItem::create();
    // A missing default background still counts as success and leaves a row of zero height, while
    // the two initialisers below report failure to the caller.
    EXPECT_TRUE(row->initWithDefaultBackground(page()));
    EXPECT_EQ(row->getContentSizeInPixels().height, 0);
    NavigatorItem* fixed = NavigatorItem::create();
    EXPECT_FALSE(fixed->initSearchCriteriaButton(page()));
    NavigatorItem* file = NavigatorItem::create();
    EXPECT_FALSE(file->initWithFile(page(), folders.bundle("missing.png").c_str()));
}

TEST_F(PageItemsGLTest, SlidesMoveBetweenRestAndOffsetAndBlockTouchesWhileRunning) {
    NavigatorItem* item = NavigatorItem::create();
    item->initWithSize(page(), CCSize(400, 100));
    item->setCallback(clickCounter());
    page()->addItem(item);
    page()->layoutItems();
    item->slideIn(0.12f);
    // The slide's tag stays on the item while it moves and is gone once it ends, which the checks
    // before and after the run rely on.
    frame();
    EXPECT_TRUE(item->getActionByTag(kNavigatorItemSlideTag));
    run(0.2);
    EXPECT_EQ(item->getPositionInPixels().x, 320);
    EXPECT_EQ(item->getOpacity(), 255);
    EXPECT_FALSE(item->getActionByTag(kNavigatorItemSlideTag));

    item->slideOut(0.12f);
    // Rounds up to three frames, and a new action spends its first frame at zero. About 0.067 s
    // have therefore elapsed: past the 0.06 s fade, short of the 0.12 s move.
    run(0.07); // the fade takes half the move's time
    EXPECT_EQ(item->getOpacity(), 0);
    EXPECT_LT(item->getPositionInPixels().x, 320 + 960);
    run(0.1);
    EXPECT_EQ(item->getPositionInPixels().x, 320 + 960);
}

// Starts from an item that meets the conditions and breaks one per case, so a refusal can be
// traced to that single condition.
TEST_F(PageItemsGLTest, AnItemTakesATouchOnlyWhenVisibleOpaqueStillWithACallBackAndUnderTheFinger) {
    struct Case {
        const char* name;
        std::function<void(NavigatorItem*)> spoil;
        bool takes;
    };
    const Case cases[] = {
        {"ready", [](NavigatorItem*) {}, true},
        {"invisible", [](NavigatorItem* i) { i->setIsVisible(false); }, false},
        {"translucent", [](NavigatorItem* i) { i->setOpacity(254); }, false},
        {"sliding", [](NavigatorItem* i) { i->slideIn(1); }, false},
        {"no call-back", [](NavigatorItem* i) { i->setCallback(nullptr); }, false},
    };
    for (const Case& c : cases) {
        NavigatorItem* item = NavigatorItem::create();
        item->initWithSize(page(), CCSize(400, 100));
        item->setPositionInPixels(320, 500); // top edge at 500, in the page at the origin
        // Needed because a fresh item starts at opacity 0; the translucent case shows that even
        // 254 is refused.
        item->setOpacity(255);
        item->setCallback(clickCounter());
        page()->getPanel()->addChild(item);
        // Comes after the setup so that it can undo part of it. No frame runs between here and the
        // checks, so the one-second slide is still in progress.
        c.spoil(item);
        CCTouch touch;
        // With its top-centre anchor the 400 x 100 row covers x 120..520 and y 400..500, so (320,
        // 450) is its middle.
        touch.setTouchInfo(0, 160, 480 - 225); // design (320, 450)
        EXPECT_EQ(item->isTouchForMe(&touch), c.takes) << c.name;
        touch.setTouchInfo(0, 160, 480 - 260); // design (320, 380): below the row
        // 260 points above the bottom is 520 design units, 20 past the row's top edge at 500, so
        // even the ready item refuses.
        EXPECT_FALSE(item->isTouchForMe(&touch)) << c.name;
        item->removeFromParentAndCleanup(true);
    }
}

TEST_F(PageItemsGLTest, TitleBarsAndFixedItemsSwallowAtTheirPriorityAndSoundByKind) {
    Backdrop* backdrop = Backdrop::make();
    scene->addChild(backdrop);
    NavigatorItem* title = NavigatorItem::create();
    ASSERT_TRUE(title->initTitleBar(page(), "标题", false)); // 640 x 90 without art
    title->setCallback(clickCounter());
    // The anchor is the top left corner, so the 90-high bar covers y 737..827 and the taps at 780
    // and 790 fall within its height.
    title->setPositionInPixels(0, 827);
    title->setOpacity(255);
    NavigatorItem* fixed = NavigatorItem::create();
    std::string file = pagetest::writePicture(folders, "fixed.png", 100, 60, 0xFFFFFFFF);
    ASSERT_TRUE(fixed->initFixedWithFile(page(), file.c_str()));
    fixed->setCallback(clickCounter());
    page()->addItem(fixed); // shows at once at the page's top: x 515..615, y 753..813
    run(0.1);

    tap(100, 780); // the title bar's left part
    EXPECT_EQ(clicks.count, 1);
    EXPECT_EQ(sound.take(), std::vector<std::string>{"5.mp3"});
    tap(400, 780); // its right part belongs to nobody
    EXPECT_EQ(clicks.count, 1);
    EXPECT_EQ(backdrop->began, 1);
    // This point also lies in the title bar's 640-wide box, but in the right part it leaves alone,
    // so the fixed item can answer.
    tap(560, 790); // the fixed item
    EXPECT_EQ(clicks.count, 2);
    // Taking the sounds empties the recorder, so a lone "4.mp3" also proves that the tap on the
    // bar's right part was silent.
    EXPECT_EQ(sound.take(), std::vector<std::string>{"4.mp3"});
    EXPECT_EQ(backdrop->began, 1);

    CCTouchHandler* handler = CCTouchDispatcher::sharedDispatcher()->findHandler(title);
    ASSERT_NE(handler, nullptr);
    // -133 is asked before -131, the priority the blocker test uses, so a title bar hears a touch
    // ahead of such a blocker.
    EXPECT_EQ(handler->getPriority(), -133);
}

TEST_F(PageItemsGLTest, LabelHelpersPlaceTheirLabels) {
    NavigatorItem* item = NavigatorItem::create();
    item->initWithSize(page(), CCSize(500, 100));
    struct Case {
        int alignment;
        float x;
        float anchorX;
    };
    // Side labels keep 30 from their edge (470 = 500 - 30), and the anchor matches the side so
    // that longer text grows inwards.
    for (const Case& c : {Case{0, 30, 0}, Case{1, 250, 0.5f}, Case{2, 470, 1}}) {
        CCLabelTTF* label = item->addLabel("文字", c.alignment);
        ASSERT_NE(label, nullptr);
        // The earlier labels are not removed between cases; getLabel() follows the newest one.
        EXPECT_EQ(item->getLabel(), label);
        EXPECT_EQ(label->getPositionInPixels().x, c.x) << c.alignment;
        EXPECT_EQ(label->getPositionInPixels().y, 50) << c.alignment;
        EXPECT_EQ(label->getAnchorPoint().x, c.anchorX) << c.alignment;
        EXPECT_EQ(label->getColor().b, c.alignment == 1 ? 100 : 255)
            << c.alignment; // the centred one is gold
    }
    CCNode* accessory = CCNode::node();
    item->addAccessoryNode(accessory);
    // The accessory's place is 50 in from the right edge, 500 - 50, at half the row's height.
    EXPECT_EQ(accessory->getPositionInPixels().x, 450);
    EXPECT_EQ(accessory->getPositionInPixels().y, 50);
}

} // namespace

namespace {

TEST_F(PageItemsGLTest, OnlyNormalRowsGrowWhilePressed) {
    NavigatorItem* row = NavigatorItem::create();
    row->initWithSize(page(), CCSize(400, 100));
    NavigatorItem* fixed = NavigatorItem::create();
    fixed->initWithSize(page(), CCSize(100, 100));
    // Both items use the same initialiser, so the type set here is what separates them.
    fixed->setType(kNavigatorItemFixed);
    page()->getPanel()->addChild(row);
    page()->getFixedLayer()->addChild(fixed);
    // The hooks are called directly, bypassing the touch conditions; neither item needs a
    // call-back or full opacity here.
    row->onPressed();
    fixed->onPressed();
    run(0.2);
    // Compared with a small tolerance, as the scale is reached through an animation's float
    // arithmetic.
    EXPECT_FLOAT_EQ(row->getScale(), 1.07f);
    EXPECT_FLOAT_EQ(fixed->getScale(), 1.f);
    row->onReleased();
    run(0.3);
    EXPECT_FLOAT_EQ(row->getScale(), 1.f);
}

} // namespace
