#include "engine/support/CCUserSettings.h"

#include <libxml/tree.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include "engine/support/CCDurableFile.h"
#include "engine/support/CCFileSystem.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCLogText.h"
#include "engine/support/CCMainThreadQueue.h"
#include "engine/support/CCRegularFile.h"
#include "engine/support/CCSettingsFile.h"
#include "engine/support/CCSettingsWriter.h"
#include "engine/support/CCString.h"
#include "engine/support/CCWorldReset.h"

namespace {

using Verdict = CCSettingsFile::Verdict;

std::string g_filePath;
bool g_filePathResolved = false;
xmlDocPtr g_document = nullptr;
// The document holds changes the file does not have yet.
bool g_unsaved = false;
CCUserSettings* g_instance = nullptr;
CCUserSettings::SaveFailureHandler g_failureHandler;
// The run of failed saves last told, by file.
std::map<std::string, int> g_toldRun;
int g_openGroups = 0;
// A flush was asked inside the open groups.
bool g_flushDue = false;

void resolveFilePath() {
    if (g_filePathResolved)
        return;
    g_filePathResolved = true;
    g_filePath = CCFileSystem::getWritablePath() + CCUserSettings::kFileName;
}

// The file the store reads, without fixing it for the store's next use (a
// test may still move the documents folder before that).
std::string currentFilePath() {
    return g_filePathResolved ? g_filePath : CCFileSystem::getWritablePath() + CCUserSettings::kFileName;
}

std::string backupPath(const std::string& file = g_filePath) {
    return file + CCUserSettings::kBackupSuffix;
}

// Where a damaged file or backup is kept for a look (and by hand recovery):
// this name, or the first free one after it.
std::string asidePath(const std::string& damaged) {
    return damaged + ".bad";
}

// What keeps the documents folder, where `file` is kept, from holding it:
// "" when it is a folder (a link to one included: the player may put the
// folder anywhere).
std::string documentsFolderProblem(const std::string& file) {
    const size_t slash = file.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return "";
    const std::string folder = file.substr(0, slash);
    struct stat info;
    if (::stat(folder.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return "";
        const char* kind = S_ISREG(info.st_mode)                            ? "a file"
                           : S_ISFIFO(info.st_mode)                         ? "a FIFO"
                           : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device"
                                                                            : "no folder";
        return "the documents folder " + folder + " is " + kind + ", not a folder";
    }
    if (errno == ENOTDIR)
        return "the documents folder " + folder + " lies inside a file, not a folder";
    if (errno == ENOENT)
        return "the documents folder " + folder + " is missing and could not be made";
    return "";
}

bool exists(const std::string& path) {
    struct stat info;
    // A file that exists but cannot be read counts: it is kept, not replaced.
    // So does a link (never followed), wherever it leads.
    return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

// A copy to be kept aside before anything is written in its place, as
// `aside` or the first free name after it (from `aside.firstNumber` when that
// is above 0). One that could not be kept yet waits: nothing is written in its
// place until it is.
struct Unkept {
    std::string path;
    std::string why;
    std::string aside;
    int firstNumber = 0;
};
std::vector<Unkept> g_unkept;

Unkept damagedCopy(const std::string& path, const std::string& why) {
    return {path, why, asidePath(path), 0};
}

// A whole backup naming another account than the file is that account's only
// copy: "UserDefault.xml.bak.1", or the first free number after it.
Unkept otherAccountsCopy(const std::string& backup) {
    return {backup, "names another account than the settings file", backup, 1};
}

// The key naming the player's account, and the form the account service
// gives its value; an empty key checks nothing.
std::string g_accountKey;
CCUserSettings::ValueForm g_accountForm;

// The account the document names; "" when it names none.
std::string accountOf(xmlDocPtr document) {
    std::string account;
    if (!g_accountKey.empty())
        CCSettingsFile::valueOf(document, g_accountKey.c_str(), &account);
    return account;
}

// The document names an account in a form the service never gives: a value
// damaged, yet still well-formed XML.
bool namesAMalformedAccount(xmlDocPtr document) {
    std::string account;
    return !g_accountKey.empty() && CCSettingsFile::valueOf(document, g_accountKey.c_str(), &account) &&
           !g_accountForm(account);
}

// A settings file read as CCSettingsFile judges it, and as damaged when the
// account it names has the wrong form.
CCSettingsFile::Read readSettings(const std::string& path) {
    CCSettingsFile::Read read = CCSettingsFile::readFile(path);
    if (read.verdict == Verdict::Good && namesAMalformedAccount(read.document)) {
        read.verdict = Verdict::Damaged;
        read.why = "names an account in a form the account service never gives";
    }
    return read;
}

// Keeps the damaged file at `path` aside before anything is written in its
// place: a copy where there is room, else the file itself moved (the file is
// then missing until it is restored, which the backup also does). Logs what
// was done; false when it is still where it was and must not be replaced.
bool keepAside(const Unkept& copy, const char* then, bool logFailure) {
    const std::string& path = copy.path;
    const char* why = copy.why.c_str();
    std::string failure;
    // What is no file to copy (a link, a FIFO, a device) or too large to be
    // read is moved instead: nothing of it is salvaged, and a copy could
    // take as long as it likes.
    std::string kept = CCDurableFile::copyToFreeName(path, copy.aside, CCUserSettings::kMaxFileBytes,
                                                     &failure, copy.firstNumber);
    const char* how = "kept as";
    if (kept.empty()) {
        const std::string copyFailure = failure;
        kept = CCDurableFile::moveToFreeName(path, copy.aside, &failure, copy.firstNumber);
        how = "moved to";
        if (kept.empty()) {
            if (logFailure)
                CCLOGERROR(
                    "settings file %s %s and cannot be kept aside (copy: %s; move: %s); nothing is written "
                    "in its place",
                    path.c_str(), why, copyFailure.c_str(), failure.c_str());
            return false;
        }
    }
    CCLOGERROR("settings file %s %s; %s %s, %s", path.c_str(), why, how, kept.c_str(), then);
    return true;
}

// Keeps aside, or puts on the list of what waits to be, each damaged copy. A
// copy tried again is logged when it is kept, not at every failure.
bool keepEachAside(std::vector<Unkept> damaged, const char* then, bool again = false) {
    bool all = true;
    for (Unkept& file : damaged) {
        if (keepAside(file, then, !again))
            continue;
        all = false;
        std::erase_if(g_unkept, [&](const Unkept& u) { return u.path == file.path; });
        g_unkept.push_back(std::move(file));
    }
    return all;
}

// Tries again to keep aside the damaged copies of `file` and its backup that
// wait to be; true when none waits any more.
bool keptWhatWaits(const std::string& file) {
    std::erase_if(g_unkept, [&](const Unkept& u) { return u.path != file && u.path != backupPath(file); });
    std::vector<Unkept> waiting;
    waiting.swap(g_unkept);
    return keepEachAside(std::move(waiting), "now written again", /*again=*/true);
}

// The bytes of a file, when it is a regular one holding at most `limit`.
bool readAll(const std::string& path, size_t limit, std::string* bytes) {
    CCRegularFile file = CCRegularFile::open(path, limit);
    return file.isOpen() && file.readAll(bytes);
}

// The next save overwrites the backup: a damaged one is kept aside first, and
// so is a whole one naming another account than the file (the only copy of
// that account). A backup that holds the file's bytes, or reads whole with
// the file's account (a save killed before its backup), is left as it is.
void lookAtTheBackup() {
    if (!exists(backupPath()))
        return;
    std::string file, backup;
    if (readAll(g_filePath, CCUserSettings::kMaxFileBytes, &file) &&
        readAll(backupPath(), file.size(), &backup) && backup == file)
        return;
    CCSettingsFile::Read read = readSettings(backupPath());
    const std::string account = accountOf(read.document);
    xmlFreeDoc(read.document);
    // Kept or not, the next flush writes the file's values over it (or holds
    // them until it can be kept).
    std::vector<Unkept> aside;
    if (read.verdict != Verdict::Good)
        aside.push_back(damagedCopy(backupPath(), read.why));
    else if (!account.empty() && account != accountOf(g_document))
        aside.push_back(otherAccountsCopy(backupPath()));
    if (!aside.empty()) {
        keepEachAside(std::move(aside), "to be written again from the file");
        g_unsaved = true;
    }
}

// Puts the restored document in place of a missing or damaged file (and of
// the backup, unless it is what was restored), after the damaged copies were
// kept aside.
void restore(bool fromBackup) {
    std::string failure;
    const std::string bytes = CCSettingsFile::bytesOf(g_document);
    if (bytes.empty()) {
        g_unsaved = true;
        return;
    }
    if (!CCDurableFile::replace(g_filePath, bytes, &failure)) {
        // The writer tries again, and tells when it cannot either.
        CCLOGERROR("settings file %s could not be restored (%s); its values wait for the next save",
                   g_filePath.c_str(), failure.c_str());
        CCSettingsWriter::shared()->submit(g_filePath, backupPath(), bytes);
        return;
    }
    // The backup already holds these bytes; anything else is their only copy.
    if (!fromBackup && !CCDurableFile::replace(backupPath(), bytes, &failure))
        CCLOGERROR("settings backup %s not written (%s)", backupPath().c_str(), failure.c_str());
}

bool hasKeys(xmlDocPtr document) {
    xmlNodePtr root = document ? xmlDocGetRootElement(document) : nullptr;
    return root && xmlFirstElementChild(root);
}

void loadDocument() {
    g_unsaved = false;
    // The last flush may not have reached the disk yet: its values are the
    // store's, whatever the file still holds.
    if (std::shared_ptr<const std::string> unwritten = CCSettingsWriter::shared()->unwritten(g_filePath)) {
        CCSettingsFile::Read snapshot = CCSettingsFile::readBytes(*unwritten);
        g_document = snapshot.document ? snapshot.document : CCSettingsFile::newDocument();
        return;
    }
    if (const std::string problem = documentsFolderProblem(g_filePath); !problem.empty()) {
        // Nothing can be read there, nor kept aside: the game starts afresh,
        // and its saves wait (the player told why) until the folder is one.
        CCLOGERROR("settings cannot be read or saved: %s; the game starts afresh and saves once it is a "
                   "folder",
                   ccLogText(problem, 1024).c_str());
        g_document = CCSettingsFile::newDocument();
        CCSettingsWriter::shared()->hold(g_filePath, backupPath(), CCSettingsFile::bytesOf(g_document),
                                         problem);
        return;
    }
    CCSettingsFile::Read main = readSettings(g_filePath);
    if (main.verdict == Verdict::Good) {
        g_document = main.document;
        lookAtTheBackup();
        return;
    }
    // The file is missing or damaged. The backup holds what the last save
    // wrote (when both read whole the file is the newer, kept above).
    const bool mainExists = exists(g_filePath);
    const bool backupExists = exists(backupPath());
    CCSettingsFile::Read backup = readSettings(backupPath());
    const bool fromBackup = backup.verdict == Verdict::Good;
    if (fromBackup) {
        g_document = backup.document;
        xmlFreeDoc(main.document);
    } else {
        // Without a whole backup, what a damaged file still holds is better
        // than nothing: the file's, else the backup's.
        xmlDocPtr damaged = main.document ? main.document : backup.document;
        g_document = damaged ? CCSettingsFile::rebuiltDocument(damaged) : nullptr;
        // Without an account the service makes a new one, better than a
        // login as a wrong one; the damaged copy holding it is kept aside.
        if (g_document && !g_accountKey.empty())
            CCSettingsFile::dropValuesNotOfForm(g_document, g_accountKey.c_str(), g_accountForm);
        xmlFreeDoc(main.document);
        xmlFreeDoc(backup.document);
    }
    if (!g_document && !mainExists && !backupExists) {
        // A first start: nothing to restore or keep. The empty file is written
        // and read as any other.
        xmlDocPtr fresh = CCSettingsFile::newDocument();
        const std::string empty = CCSettingsFile::bytesOf(fresh);
        xmlFreeDoc(fresh);
        g_document = CCSettingsFile::readBytes(empty).document;
        CCSettingsWriter::shared()->submit(g_filePath, backupPath(), empty);
        return;
    }
    if (!g_document)
        g_document = CCSettingsFile::newDocument();
    const char* then = fromBackup            ? "restored from the backup"
                       : hasKeys(g_document) ? "starting from what could be read"
                                             : "starting afresh";
    if (!mainExists && fromBackup)
        CCLOGWARN("settings file %s is missing; restored from %s", g_filePath.c_str(), backupPath().c_str());
    else if (!mainExists)
        CCLOGERROR("settings file %s is missing; %s", g_filePath.c_str(), then);
    std::vector<Unkept> damaged;
    if (mainExists)
        damaged.push_back(damagedCopy(g_filePath, main.why));
    if (backupExists && !fromBackup)
        damaged.push_back(damagedCopy(backupPath(), backup.why));
    if (!keepEachAside(std::move(damaged), then)) {
        g_unsaved = true; // held back until the damaged copies are kept
        return;
    }
    restore(fromBackup);
}

xmlNodePtr findKeyElement(const char* key) {
    if (!key || !g_document)
        return nullptr;
    xmlNodePtr root = xmlDocGetRootElement(g_document);
    if (!root)
        return nullptr;
    for (xmlNodePtr node = root->children; node; node = node->next)
        if (node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST key) == 0)
            return node;
    return nullptr;
}

// Runs fn with the key's text; false (and nothing run) when the key is absent.
template <class Fn> bool withText(const char* key, Fn fn) {
    xmlNodePtr node = findKeyElement(key);
    if (!node)
        return false;
    xmlChar* content = xmlNodeGetContent(node);
    if (!content)
        return false;
    fn(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return true;
}

size_t writtenSize(const std::string& text) {
    return CCSettingsFile::writtenSize(text.data(), text.size());
}

size_t elementSize(xmlNodePtr node) {
    size_t size = 0;
    xmlChar* content = xmlNodeGetContent(node);
    if (content) {
        size = CCSettingsFile::writtenSize(reinterpret_cast<const char*>(content),
                                           static_cast<size_t>(xmlStrlen(content)));
        xmlFree(content);
    }
    return size;
}

// The written size of every value in the store now.
size_t storedSize() {
    xmlNodePtr root = g_document ? xmlDocGetRootElement(g_document) : nullptr;
    size_t size = 0;
    for (xmlNodePtr node = root ? root->children : nullptr; node; node = node->next)
        if (node->type == XML_ELEMENT_NODE)
            size += elementSize(node);
    return size;
}

void setTextForKey(const char* key, const std::string& text) {
    if (!key || !g_document)
        return;
    if (!CCSettingsFile::isStorableKey(key)) {
        CCLOGERROR("settings key \"%s\" is not a valid element name; not stored", key);
        return;
    }
    if (!CCSettingsFile::isStorableText(text)) {
        CCLOGERROR("settings value for \"%s\" is not valid XML text; not stored", key);
        return;
    }
    const size_t written = writtenSize(text);
    if (written > CCUserSettings::kMaxValueBytes) {
        CCLOGERROR(
            "settings value for \"%s\" takes %zu bytes, more than the %zu a value may take; not stored", key,
            written, CCUserSettings::kMaxValueBytes);
        return;
    }
    xmlNodePtr node = findKeyElement(key);
    const size_t others = storedSize() - (node ? elementSize(node) : 0);
    if (others + written > CCUserSettings::kMaxStoreBytes) {
        CCLOGERROR("settings value for \"%s\" would make the settings larger than %zu bytes; not stored", key,
                   CCUserSettings::kMaxStoreBytes);
        return;
    }
    if (node) {
        // Drop the old children and add the value as a text node: it is stored as
        // it is, never parsed for entity references.
        xmlNodeSetContent(node, nullptr);
    } else {
        xmlNodePtr root = xmlDocGetRootElement(g_document);
        if (!root)
            return;
        node = xmlNewNode(nullptr, BAD_CAST key);
        xmlAddChild(root, node);
    }
    xmlAddChild(node, xmlNewTextLen(BAD_CAST text.data(), static_cast<int>(text.size())));
    g_unsaved = true;
}

// Tells the player's handler once of each run of failed saves of this
// folder's file, and of a damaged copy that holds every save back.
void tellFailures() {
    const std::string file = currentFilePath();
    const CCSettingsWriter::Failure failure = CCSettingsWriter::shared()->failure(file);
    if (!failure.failing || !g_failureHandler)
        return;
    int& told = g_toldRun[file];
    if (told == failure.run)
        return;
    told = failure.run;
    g_failureHandler(failure.noSpace, failure.why);
}

void listenForFailures() {
    static bool listening = false;
    if (listening)
        return;
    listening = true;
    // The writer's thread hears first; the player is told on the main thread.
    CCSettingsWriter::shared()->setFailureListener(
        [] { CCMainThreadQueue::sharedQueue()->post([] { tellFailures(); }); });
}

// Hands the document over to the writer when it has changes the file lacks,
// else writes a failed snapshot again. Nothing is written while a damaged
// copy waits to be kept aside: the snapshot is held.
void handOver() {
    if (!g_document)
        return;
    resolveFilePath();
    if (const std::string problem = documentsFolderProblem(g_filePath); !problem.empty()) {
        if (g_unsaved) {
            std::string bytes = CCSettingsFile::bytesOf(g_document);
            if (!bytes.empty()) {
                CCSettingsWriter::shared()->hold(g_filePath, backupPath(), std::move(bytes), problem);
                g_unsaved = false;
            }
        }
        tellFailures();
        return;
    }
    if (!g_unkept.empty() && !keptWhatWaits(g_filePath)) {
        if (g_unsaved) {
            std::string bytes = CCSettingsFile::bytesOf(g_document);
            if (!bytes.empty()) {
                CCSettingsWriter::shared()->hold(g_filePath, backupPath(), std::move(bytes),
                                                 "a damaged settings file cannot be kept aside");
                g_unsaved = false;
            }
        }
        tellFailures();
        return;
    }
    // Writers set, flush and purge: the purge's flush has nothing new to write.
    if (!g_unsaved) {
        CCSettingsWriter::shared()->retry(g_filePath);
        return;
    }
    std::string bytes = CCSettingsFile::bytesOf(g_document);
    if (bytes.empty()) {
        CCLOGERROR("settings not saved: the document could not be written out");
        return;
    }
    CCSettingsWriter::shared()->submit(g_filePath, backupPath(), std::move(bytes));
    g_unsaved = false;
}

void forgetFailureHandler() {
    g_failureHandler = nullptr;
}

} // namespace

CCUserSettings* CCUserSettings::sharedUserSettings() {
    resolveFilePath();
    if (!g_instance) {
        ccRegisterWorldPurge("CCUserSettings", kCCPurgeEngine + 85, &CCUserSettings::purgeSharedUserSettings);
        listenForFailures();
        g_instance = new CCUserSettings();
        loadDocument();
    } else if (!g_unsaved && !exists(g_filePath) && !CCSettingsWriter::shared()->hasUnwritten(g_filePath)) {
        // A file deleted while the game runs: the next flush writes it again.
        g_unsaved = true;
    }
    return g_instance;
}

void CCUserSettings::purgeSharedUserSettings() {
    delete g_instance;
    g_instance = nullptr;
    // Read the documents folder again next time: tests move it between stores.
    g_filePathResolved = false;
}

CCUserSettings::~CCUserSettings() {
    handOver(); // the document goes: no group waits for it
    xmlFreeDoc(g_document);
    g_document = nullptr;
    if (g_instance == this)
        g_instance = nullptr;
}

bool CCUserSettings::getBoolForKey(const char* key, bool defaultValue) {
    bool value = defaultValue;
    withText(key, [&](const char* text) { value = std::strcmp(text, "true") == 0; });
    return value;
}

int CCUserSettings::getIntegerForKey(const char* key, int defaultValue) {
    int value = defaultValue;
    withText(key, [&](const char* text) { value = CCString(text).toInt(); });
    return value;
}

std::string CCUserSettings::getStringForKey(const char* key, const std::string& defaultValue) {
    std::string value = defaultValue;
    withText(key, [&](const char* text) { value = text; });
    return value;
}

void CCUserSettings::setBoolForKey(const char* key, bool value) {
    setTextForKey(key, value ? "true" : "false");
}

void CCUserSettings::setIntegerForKey(const char* key, int value) {
    setTextForKey(key, std::to_string(value));
}

void CCUserSettings::setStringForKey(const char* key, const std::string& value) {
    setTextForKey(key, value);
}

void CCUserSettings::flush() {
    if (g_openGroups > 0)
        g_flushDue = true;
    else
        handOver();
}

CCUserSettings::FlushGroup::FlushGroup() {
    ++g_openGroups;
}

CCUserSettings::FlushGroup::~FlushGroup() {
    if (--g_openGroups > 0 || !g_flushDue)
        return;
    g_flushDue = false;
    handOver();
}

void CCUserSettings::waitForWrites() {
    CCSettingsWriter::shared()->waitForWrites();
    tellFailures();
}

void CCUserSettings::writeBeforeExit() {
    if (g_instance) {
        handOver();
    } else {
        // Held back while a damaged copy waits to be kept aside.
        const std::string file = currentFilePath();
        if (documentsFolderProblem(file).empty() && (g_unkept.empty() || keptWhatWaits(file)))
            CCSettingsWriter::shared()->retry(file);
    }
    CCSettingsWriter::shared()->waitForWrites();
}

void CCUserSettings::setAccountKey(const std::string& key, ValueForm form) {
    g_accountKey = form ? key : "";
    g_accountForm = std::move(form);
}

void CCUserSettings::setSaveFailureHandler(SaveFailureHandler handler) {
    ccRegisterWorldPurge("CCUserSettings failure handler", kCCPurgeEngine + 84, &forgetFailureHandler);
    listenForFailures();
    g_failureHandler = std::move(handler);
    tellFailures(); // a run that started before the player could be told
}

std::string CCUserSettings::saveFailure() {
    const CCSettingsWriter::Failure failure = CCSettingsWriter::shared()->failure(currentFilePath());
    return failure.failing ? failure.why : "";
}
