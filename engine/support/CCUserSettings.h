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
// Setters change only the document in memory; flush() hands a snapshot of the
// whole document to the settings writer thread (CCSettingsWriter), which
// writes it durably to the file and then to "UserDefault.xml.bak": no frame
// waits for the disk. Reads always see the latest values, also after a purge
// while the snapshot is still on its way. A kill at any moment leaves the
// last snapshot written or the one before it on disk, whole. Writers follow
// one pattern: set, flush, purgeSharedUserSettings.
//
// A settings file that is missing or cannot be read whole is restored before
// anything is written: from the backup when that reads whole, else from what
// the damaged file (or else the damaged backup) still holds. Before a damaged
// file or backup is written over, its bytes are kept aside, copied durably
// to "UserDefault.xml.bad" / "UserDefault.xml.bak.bad" (or the first free
// ".N" after it; moved there when it cannot be copied), each named in an
// error line. What is salvaged from a damaged copy is only the keys it holds
// whole: a value whose end tag never came is dropped. One that cannot be
// kept aside is never written over: the saves are held in memory until it
// can be. When both read whole the file wins: it is written first (a backup
// naming another account is kept aside before, see setAccountKey). Without
// either the store starts empty. Refused outright (never parsed further,
// kept aside the same way): a file with a document type or entity
// declarations (nothing is ever expanded), a root element other than
// "userDefaultRoot", a file over kMaxFileBytes, and anything at the file's
// or the backup's name that is no regular file: a link (never followed), a
// FIFO or a device (never waited on or read; it is moved aside, not
// copied). Every file read or copied aside is opened as CCRegularFile opens
// the game's files. The files written beside (".tmp", ".copying") are made
// afresh, never through a link left there; whatever is no file at their
// names (a folder too) is moved aside once (CCDurableFile).
//
// A save that cannot reach the disk (full, read only) keeps its values for
// reads and is written again at the next flush and at the game's exit; the
// failure handler tells the player once for the whole run of failures. A
// documents folder that is no folder (a file, a FIFO) is named as such, in
// one error line and to the handler: nothing is read there, the store
// starts empty and its saves are held until it is a folder.
//
// Sizes: a value may take at most kMaxValueBytes in the file and all values
// together at most kMaxStoreBytes (written sizes: "<", ">", "&" and carriage
// returns are escaped); a setter that would pass either is refused with a
// logged error, so every value saved can be read back.
//
// Main thread only.
#include <cstddef>
#include <functional>
#include <string>

class CCUserSettings {
public:
    // The file in the documents folder, and its backup's name (the file's
    // with kBackupSuffix).
    static constexpr const char* kFileName = "UserDefault.xml";
    static constexpr const char* kBackupSuffix = ".bak";
    static constexpr size_t kMaxValueBytes = 1024 * 1024;
    static constexpr size_t kMaxStoreBytes = 8 * 1024 * 1024;
    static constexpr size_t kMaxFileBytes = 16 * 1024 * 1024;

    // The store, created on first use (reading the file, restoring it when it
    // is missing or damaged). Never null.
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
    // ("&", "<", JSON) come back exactly as given. A value that is no valid
    // UTF-8 XML text, or too large (see above), is refused (logged) and the key
    // keeps its value.
    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setStringForKey(const char* key, const std::string& value);

    // Hands the document to the writer thread when it has changes the file
    // lacks. A failed save is logged, the old file stays as it was and the
    // next flush writes the changes again.
    void flush();

    // Flushes inside a group make one snapshot, handed over when the last
    // group open ends: a kill never leaves on disk half of what belongs
    // together (a battle turn's mission and board). A purge inside a group
    // still hands over its snapshot at once.
    class FlushGroup {
    public:
        FlushGroup();
        ~FlushGroup();
        FlushGroup(const FlushGroup&) = delete;
        FlushGroup& operator=(const FlushGroup&) = delete;
    };

    // Blocks until every flushed snapshot is on disk (or has failed). The
    // world reset and the game's exit wait so; tests wait before they read
    // the files or fork.
    static void waitForWrites();

    // The game's exit: hands over what the file lacks, tries every failed
    // snapshot once more and waits for them.
    static void writeBeforeExit();

    // Called on the main thread when the player's progress stops reaching
    // the disk: once for each run of failed saves (until a save reaches the
    // file again), also for a run that started before it was installed.
    // `noSpace`: the disk is full; `why`: the system's reason. The world
    // reset forgets it.
    // The key naming whose settings these are (the player's account) and the
    // form the account service gives its value. A file or backup naming an
    // account of another form is damaged: kept aside, the other copy tried,
    // and a salvage drops the value. When the file and the backup both read
    // whole but the backup names an account the file does not, the backup is
    // that account's only copy: before anything is written over it, it is
    // kept aside as "UserDefault.xml.bak.N" (the first free N from 1), named
    // in an error line; the file's account goes on. Set before the store is
    // first read; a null form checks nothing.
    using ValueForm = std::function<bool(const std::string& value)>;
    static void setAccountKey(const std::string& key, ValueForm form);

    using SaveFailureHandler = std::function<void(bool noSpace, const std::string& why)>;
    static void setSaveFailureHandler(SaveFailureHandler handler);
    // Why the newest settings handed over are not in the file; "" when they
    // are, or are still on their way (waitForWrites() first to know).
    static std::string saveFailure();

private:
    CCUserSettings() = default;
};
