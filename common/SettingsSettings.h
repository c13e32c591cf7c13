#pragma once
// SettingsSettings: the player's four on/off settings (background music, game
// sound, the element relationship display and the confirmation before a skill
// in battle) and the pop-up panel that switches them.
//
// The settings live in the user-settings store (each true when absent) and
// are read into memory once per process; the static getters answer from
// memory. The sound player gates music and effects with the first two, the
// battle reads the other two.
//
// The panel ("bg_Main.png") shows one switch per setting and an OK button. A
// switch changes store and memory together and saves at once (music off stops
// the music, on plays the remembered track again; either way of the sound
// switch stops every effect). OK calls the panel's target and callback with
// the button; the owner closes the panel there. Main thread only.
#include "common/widgets/panels/ZXInnerPanel.h"

class CCMenuItemToggle;

class SettingsSettings : public ZXInnerPanel {
public:
    // The switches' and the OK button's tags: four characters, first in the top byte.
    static constexpr int kMusicTag = 0x626B6D63;                 // 'bkmc'
    static constexpr int kSoundTag = 0x676D736E;                 // 'gmsn'
    static constexpr int kAttributeRelationshipTag = 0x61747274; // 'atrt'
    static constexpr int kSkillConfirmTag = 0x736C6366;          // 'slcf'
    static constexpr int kCloseTag = 0x636C7365;                 // 'clse'

    static bool isBackgroundMusicOn();       // "kkUDSettingsBackgroundMusic"
    static bool isGameSoundOn();             // "kkUDSettingsGameSound"
    static bool isAttributeRelationshipOn(); // "kkUDSettingsAttributeRelationship"
    static bool isSkillConfirmOn();          // "kkUDSettingsSkillConfirm"

    // Reads the four keys once (then purges the store); later calls do nothing.
    static void loadSettings();
    // Writes true under "kkUDSettingsAttributeRelationship" in the store only:
    // the values in memory stay as loaded, and the store is not flushed.
    static void enableAttributeRelationship();

    // Forgets the values in memory so that the next getter reads the store
    // again (tests).
    static void resetLoadedSettings();

    // The panel, autoreleased; null when its pictures are missing.
    static SettingsSettings* create();
    bool init() override;
    // The target of the four switches (already moved; index 0 is on) and of OK.
    void onSwitch(CCObject* sender);
    // The switch of a tag, or null.
    CCMenuItemToggle* getSwitch(int tag);

private:
    SettingsSettings() = default;
    CCMenuItemToggle* createSwitch(int tag);
};
