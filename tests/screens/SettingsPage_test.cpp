// The settings page: four switches, each saved at once and applied at once
// (music and effects through the sound player, the two battle switches in
// the getters), and a music switched off in the pause menu that stays off
// after the game starts again.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/pause/DMainView.h"
#include "common/SettingsSettings.h"
#include "common/SoundManager.h"
#include "engine/menus/CCMenuItemToggle.h"
#include "engine/support/CCUserSettings.h"
#include "screens/SettingsLayer.h"
#include "tests/screens/ShopFixture.h"

namespace {

using shopscreen::ShopScreenTest;

// Drives the real settings page through taps and checks each switch from three sides: the getter
// the game reads, the stored value and the log of sound player calls. openSettings() must run
// first, since it builds the player and menus the page is pushed onto. The log keeps growing
// during a test, so the tests compare it with a count or size taken just before the step they
// check.
class SettingsPageGLTest : public ShopScreenTest {
protected:
    // Returns a value, so it can't use the fatal ASSERT macros. It records the failure and returns
    // null, and callers must assert on the result before using it.
    SettingsLayer* openSettings() {
        openTab(kNavigatorTabShop, 10);
        SettingsLayer* page = SettingsLayer::create(group());
        EXPECT_NE(page, nullptr);
        if (!page)
            return nullptr;
        page->push();
        EXPECT_TRUE(settleMenus());
        return page;
    }
    long long count(const std::string& call) { return std::count(sounds().begin(), sounds().end(), call); }
    static bool stored(const char* key) {
        // The default is true, so a key that was never written reads as on. A false here therefore
        // proves that the tap stored a value.
        const bool on = CCUserSettings::sharedUserSettings()->getBoolForKey(key, true);
        CCUserSettings::purgeSharedUserSettings();
        return on;
    }
};

TEST_F(SettingsPageGLTest, EachSwitchIsSavedAndAppliedAtOnce) {
    SettingsLayer* page = openSettings();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->getPanel(), nullptr);
    // Picks the main track first, because switching music on again is expected to start "music
    // 1.mp3 loop".
    SoundManager::instance()->playMainMusic();
    struct Case {
        int tag;
        const char* key;
        bool (*getter)();
        // Null in offCall or onCall means the switch has no sound to check, as with the two battle
        // switches.
        const char* offCall; // what the sound player is told when switched off
        const char* onCall;  // and when switched on again
    };
    const Case cases[] = {
        {SettingsSettings::kMusicTag, "kkUDSettingsBackgroundMusic", &SettingsSettings::isBackgroundMusicOn,
         "stop music", "music 1.mp3 loop"},
        {SettingsSettings::kSoundTag, "kkUDSettingsGameSound", &SettingsSettings::isGameSoundOn,
         "stop effects", "stop effects"},
        {SettingsSettings::kAttributeRelationshipTag, "kkUDSettingsAttributeRelationship",
         &SettingsSettings::isAttributeRelationshipOn, nullptr, nullptr},
        {SettingsSettings::kSkillConfirmTag, "kkUDSettingsSkillConfirm", &SettingsSettings::isSkillConfirmOn,
         nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        CCMenuItemToggle* toggle = page->getPanel()->getSwitch(c.tag);
        ASSERT_NE(toggle, nullptr);
        // Index 0 is on and 1 is off, so the first tap below always switches off.
        EXPECT_EQ(toggle->getSelectedIndex(), 0u) << "on when the store has no value";
        const long long offCalls = c.offCall ? count(c.offCall) : 0;
        tap(toggle);
        EXPECT_EQ(toggle->getSelectedIndex(), 1u);
        EXPECT_FALSE(c.getter());
        EXPECT_FALSE(stored(c.key));
        if (c.offCall) {
            EXPECT_EQ(count(c.offCall), offCalls + 1);
        }
        // Counted after the first tap because the effects switch logs "stop effects" both ways.
        // Starting from 0, switching off makes it 1, this baseline is 1, and switching on must
        // make it 2.
        const long long onCalls = c.onCall ? count(c.onCall) : 0;
        tap(toggle);
        EXPECT_TRUE(c.getter());
        EXPECT_TRUE(stored(c.key));
        if (c.onCall) {
            EXPECT_EQ(count(c.onCall), onCalls + 1);
        }
    }
}

TEST_F(SettingsPageGLTest, FramesWithEverySwitchOnAndOff) {
    SettingsLayer* page = openSettings();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(expectFrame("screens/settings_on"));
    for (int tag : {SettingsSettings::kMusicTag, SettingsSettings::kSoundTag,
                    SettingsSettings::kAttributeRelationshipTag, SettingsSettings::kSkillConfirmTag})
        tap(page->getPanel()->getSwitch(tag));
    advance(0.5);
    EXPECT_TRUE(expectFrame("screens/settings_off"));
    // OK closes the page and keeps what was switched.
    tap(findLabel("OK"));
    EXPECT_TRUE(settleMenus());
    // Only the address is compared, so this holds even if the closed page has been freed.
    EXPECT_NE(topPage(), page);
    EXPECT_FALSE(SettingsSettings::isSkillConfirmOn());
}

TEST_F(SettingsPageGLTest, MusicSwitchedOffInThePauseMenuStaysOffAfterARelaunch) {
    openTab(kNavigatorTabShop, 10);
    SoundManager::instance()->playBattleMusic();
    DMainView* pause = DMainView::create(group());
    ASSERT_NE(pause, nullptr);
    pause->push();
    EXPECT_TRUE(settleMenus());
    for (CCObject* object : *pause->getItems())
        if (auto* row = dynamic_cast<NavigatorItem*>(object); row && row->getTag() == DMainView::kTagSettings)
            row->onClick();
    EXPECT_TRUE(settleMenus());
    // The cast gives null if no row opened the settings page, so the assert below also catches a
    // missing row.
    auto* settings = dynamic_cast<SettingsLayer*>(topPage());
    ASSERT_NE(settings, nullptr);
    tap(settings->getPanel()->getSwitch(SettingsSettings::kMusicTag));
    EXPECT_EQ(sounds().back(), "stop music");

    restartGame();
    EXPECT_FALSE(SettingsSettings::isBackgroundMusicOn());
    // Marks the end of the log, so the battle music started earlier isn't counted against the
    // relaunched game.
    const size_t before = sounds().size();
    SoundManager::instance()->playMainMusic();
    SoundManager::instance()->resumeMusic();
    // rfind with position 0 matches only at the start of an entry: "music 1.mp3 loop" would fail
    // the test, while "stop music" is allowed.
    for (size_t i = before; i < sounds().size(); ++i)
        EXPECT_EQ(sounds()[i].rfind("music ", 0), std::string::npos) << sounds()[i];
}

} // namespace
