// The invitation details: what they list, the copy button and the close.
#include "services/PlatformServices.h"
#include "engine/menus/CCMenu.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCUserSettings.h"
#include "engine/textures/CCTextureCache.h"
#include "social/DetailButtonsBar.h"
#include "social/SomeDetailLayer.h"
#include "tests/app/shell/ShellScreenTest.h"

// The details page gets a scene of its own, pushed over another one, so that closing it has a
// screen to go back to.
class InvitationDetailsGLTest : public ShellScreenTest {
protected:
    // Over a new empty scene, or over the one running.
    SomeDetailLayer* pushDetails(bool overANewScene = true) {
        // A test that puts its own content beneath passes false; showing a new scene here would
        // replace that content.
        if (overANewScene)
            show(CCScene::node());
        CCScene* scene = CCScene::node();
        SomeDetailLayer* details = SomeDetailLayer::create();
        EXPECT_NE(details, nullptr);
        scene->addChild(details);
        CCDirector::sharedDirector()->pushScene(scene);
        advance(0.1);
        return details;
    }
};

TEST_F(InvitationDetailsGLTest, TheIdPanelThenFiveTiersEachWithABarThenTheNote) {
    // Saved before the page is built, because the page is expected to show this ID.
    CCUserSettings::sharedUserSettings()->setStringForKey("uid", "10001");
    SomeDetailLayer* details = pushDetails();
    ASSERT_NE(details, nullptr);
    CCArray* items = details->getScrollLayer()->getInnerPanel()->getChildren();
    ASSERT_NE(items, nullptr);
    // One panel, five pairs of picture and bar, and the note: 1 + 5 * 2 + 1 = 12.
    ASSERT_EQ(items->count(), 12u) << "panel, five pictures with their bars, note";
    int bars = 0;
    for (unsigned int i = 0; i < items->count(); ++i) {
        auto* bar = dynamic_cast<DetailButtonsBar*>(items->objectAtIndex(i));
        // Bars are expected at 2, 4, 6, 8 and 10. Index 0 is the panel, the odd ones from 1 to 9
        // are pictures, and 11 is the note.
        EXPECT_EQ(bar != nullptr, i % 2 == 0 && i > 0 && i < 11) << "item " << i;
        if (!bar)
            continue;
        ++bars;
        CCNode* menu = bar->getChildByTag(DetailButtonsBar::kTagMenu);
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->getChildByTag(DetailButtonsBar::kTagMail)->getIsVisible());
        EXPECT_FALSE(menu->getChildByTag(DetailButtonsBar::kTagSms)->getIsVisible())
            << "no texts on a desktop";
    }
    EXPECT_EQ(bars, 5);
    EXPECT_NE(findLabel("10001"), nullptr);
    EXPECT_TRUE(expectFrame("app/invitation_details"));

    // The first bar's mail button opens the invitation mail.
    auto* bar = dynamic_cast<DetailButtonsBar*>(items->objectAtIndex(2));
    ASSERT_NE(bar, nullptr);
    tap(bar->getChildByTag(DetailButtonsBar::kTagMenu)->getChildByTag(DetailButtonsBar::kTagMail));
    ASSERT_FALSE(shellRequests().empty());
    EXPECT_EQ(shellRequests().back(), "showMail");
}

// Closing lets go of what only the page showed; a picture the screen beneath
// shows too stays the cache's, so nothing loads it a second time.
TEST_F(InvitationDetailsGLTest, CopyTakesTheSavedIdAndCloseLetsGoOfWhatOnlyThePageShowed) {
    show(CCScene::node());
    const std::string shared = getResourcePath("public_main_bg_big.jpg");
    // Loaded before the details page, so the cache already holds this texture when the page asks
    // for the same file.
    CCSprite* beneath = CCSprite::spriteWithFile(shared.c_str());
    ASSERT_NE(beneath, nullptr);
    runningScene()->addChild(beneath);
    SomeDetailLayer* details = pushDetails(false);
    ASSERT_NE(details, nullptr);
    CCUserSettings::sharedUserSettings()->setStringForKey("uid", "20002"); // read again at the tap
    tap(findLabel("复制"));
    EXPECT_EQ(getPasteboardText(), "20002");
    ASSERT_FALSE(shellRequests().empty());
    // Only the start of the request is compared; what follows the title is left open.
    EXPECT_EQ(shellRequests().back().rfind("showAlert 复制成功", 0), 0u);

    // Shows that the page brought textures of its own. Without this, a count of 1 after closing
    // would prove nothing.
    EXPECT_GT(CCTextureCache::sharedTextureCache()->count(), 1u);
    details->onClose(nullptr);
    // The director changes scenes between frames, so the cache is read only after some have run.
    advance(0.2);
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->count(), 1u) << "what only the page showed is let go";
    // Compares pointers: the cache must still hold the very texture the sprite uses, not a second
    // copy loaded from the same file.
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey(shared.c_str()), beneath->getTexture());
}
