#pragma once
// The player's four on/off settings: background music, game sound, the element
// relationship display and the confirmation before a skill in battle. They
// live in the user-settings store (each true when absent) and are read into
// memory once per process; the getters answer from memory. The settings panel
// (its four switches and OK button) builds on this class.
class SettingsSettings {
public:
    static bool isBackgroundMusicOn();       // "kkUDSettingsBackgroundMusic"
    static bool isGameSoundOn();             // "kkUDSettingsGameSound"
    static bool isAttributeRelationshipOn(); // "kkUDSettingsAttributeRelationship"
    static bool isSkillConfirmOn();          // "kkUDSettingsSkillConfirm"

    // Reads the four keys once (then purges the store); later calls do nothing.
    static void loadSettings();
    // Writes true under "kkUDSettingsAttributeRelationship" in the store only:
    // the values in memory stay as loaded, and the store is not flushed.
    static void enableAttributeRelationship();
    // The element-relationship switch turned by the player: store and memory
    // together, saved at once.
    static void setAttributeRelationship(bool on);

    // Forgets the values in memory so that the next getter reads the store
    // again (tests).
    static void resetLoadedSettings();
};
