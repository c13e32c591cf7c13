/*
 * Takes the settings switches through a write, a purge and a reload to show that a missing key
 * reads as on and that a loaded value stays in memory until it is reset.
 */
#include "common/SettingsSettings.h"

#include <gtest/gtest.h>

#include "engine/support/CCUserSettings.h"
#include "tests/engine/TestFiles.h"

namespace {

TEST(SettingsSettingsTest, SwitchesAreOnWhenAbsentAndLoadedOnce) {
    testfiles::GameFolders folders;
    SettingsSettings::resetLoadedSettings();
    EXPECT_TRUE(SettingsSettings::isBackgroundMusicOn());
    EXPECT_TRUE(SettingsSettings::isGameSoundOn());
    EXPECT_TRUE(SettingsSettings::isSkillConfirmOn());

    CCUserSettings::sharedUserSettings()->setBoolForKey("kkUDSettingsAttributeRelationship", false);
    CCUserSettings::purgeSharedUserSettings();
    SettingsSettings::resetLoadedSettings();
    EXPECT_FALSE(SettingsSettings::isAttributeRelationshipOn());
    SettingsSettings::enableAttributeRelationship();
    EXPECT_FALSE(SettingsSettings::isAttributeRelationshipOn()); // memory keeps the loaded value
    // The false passed here is the answer for a missing key, so a true result proves that enabling
    // wrote the key.
    EXPECT_TRUE(
        CCUserSettings::sharedUserSettings()->getBoolForKey("kkUDSettingsAttributeRelationship", false));
    CCUserSettings::purgeSharedUserSettings();
    SettingsSettings::resetLoadedSettings();
}

} // namespace
