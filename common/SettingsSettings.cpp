#include "common/SettingsSettings.h"

#include "engine/support/CCUserSettings.h"
#include "engine/support/CCWorldReset.h"

namespace {

struct Switches {
    bool loaded = false;
    bool backgroundMusic = true;
    bool gameSound = true;
    bool attributeRelationship = true;
    bool skillConfirm = true;
};

Switches s_switches;

} // namespace

void SettingsSettings::loadSettings() {
    if (s_switches.loaded)
        return;
    s_switches.loaded = true;
    ccRegisterWorldPurge("SettingsSettings", kCCPurgeCommon, &SettingsSettings::resetLoadedSettings);
    CCUserSettings* store = CCUserSettings::sharedUserSettings();
    s_switches.attributeRelationship = store->getBoolForKey("kkUDSettingsAttributeRelationship", true);
    s_switches.backgroundMusic = store->getBoolForKey("kkUDSettingsBackgroundMusic", true);
    s_switches.gameSound = store->getBoolForKey("kkUDSettingsGameSound", true);
    s_switches.skillConfirm = store->getBoolForKey("kkUDSettingsSkillConfirm", true);
    CCUserSettings::purgeSharedUserSettings();
}

bool SettingsSettings::isBackgroundMusicOn() {
    loadSettings();
    return s_switches.backgroundMusic;
}

bool SettingsSettings::isGameSoundOn() {
    loadSettings();
    return s_switches.gameSound;
}

bool SettingsSettings::isAttributeRelationshipOn() {
    loadSettings();
    return s_switches.attributeRelationship;
}

bool SettingsSettings::isSkillConfirmOn() {
    loadSettings();
    return s_switches.skillConfirm;
}

void SettingsSettings::enableAttributeRelationship() {
    CCUserSettings::sharedUserSettings()->setBoolForKey("kkUDSettingsAttributeRelationship", true);
}

void SettingsSettings::setAttributeRelationship(bool on) {
    loadSettings();
    s_switches.attributeRelationship = on;
    CCUserSettings* store = CCUserSettings::sharedUserSettings();
    store->setBoolForKey("kkUDSettingsAttributeRelationship", on);
    store->flush();
    CCUserSettings::purgeSharedUserSettings();
}

void SettingsSettings::resetLoadedSettings() {
    s_switches = Switches();
}
