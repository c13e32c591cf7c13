#pragma once
// The game's small persistent key/value store: every local setting, flag,
// tutorial step and the battle resume state.
//
// One XML document is kept in memory and written to "UserDefault.xml" in the
// documents folder (CCFileSystem::getWritablePath):
//   <?xml version="1.0"?>
//   <userDefaultRoot><key>text</key>...</userDefaultRoot>
// one child element per key, the value as its text ("true"/"false", "%d"
// decimal, or the string itself), so the file reads the same in any XML tool.
// Keys are used verbatim as element names: they must be valid XML names (all of
// the game's keys are ASCII identifiers).
//
// Setters change only the document in memory; flush() writes the whole file
// (a temporary file beside it, synced, then renamed over it, so a crash or a
// full disk never leaves a half-written file). Writers follow one pattern: set,
// flush, purgeSharedUserSettings.
//
// A settings file that cannot be read is moved aside to "UserDefault.xml.bad"
// (and logged) and the store starts afresh, so saving keeps working.
//
// Main thread only.
#include <string>

class CCUserSettings {
public:
    // The store, created on first use (reading the file, creating an empty one
    // when there is none). Never null.
    static CCUserSettings* sharedUserSettings();
    // Flushes, frees the document and forgets the store; the next
    // sharedUserSettings() reads the file again.
    static void purgeSharedUserSettings();

    ~CCUserSettings();
    CCUserSettings(const CCUserSettings&) = delete;
    CCUserSettings& operator=(const CCUserSettings&) = delete;

    // Getters return the default when the key (or the key argument) is absent.
    // A bool is true only for the exact text "true"; an integer is the leading
    // decimal number of the text (0 when there is none).
    bool getBoolForKey(const char* key, bool defaultValue = false);
    int getIntegerForKey(const char* key, int defaultValue = 0);
    std::string getStringForKey(const char* key, const std::string& defaultValue = "");

    // A null key does nothing. The value is stored as plain text: any bytes
    // ("&", "<", JSON) come back exactly as given.
    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setStringForKey(const char* key, const std::string& value);

    // Writes the document to the file; a failed save is logged and the old file
    // stays as it was.
    void flush();

private:
    CCUserSettings() = default;
};
