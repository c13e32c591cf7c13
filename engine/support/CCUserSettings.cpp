#include "engine/support/CCUserSettings.h"

#include <libxml/tree.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "engine/support/CCDurableFile.h"
#include "engine/support/CCFileSystem.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCSettingsFile.h"
#include "engine/support/CCSettingsWriter.h"
#include "engine/support/CCString.h"
#include "engine/support/CCWorldReset.h"

namespace {

using Verdict = CCSettingsFile::Verdict;

const char* const kFileName = "UserDefault.xml";

std::string g_filePath;
bool g_filePathResolved = false;
xmlDocPtr g_document = nullptr;
// The document holds changes the file does not have yet.
bool g_unsaved = false;
CCUserSettings* g_instance = nullptr;
int g_openGroups = 0;
// A flush was asked inside the open groups.
bool g_flushDue = false;

void resolveFilePath() {
    if (g_filePathResolved)
        return;
    g_filePathResolved = true;
    g_filePath = CCFileSystem::getWritablePath() + kFileName;
}

std::string backupPath() {
    return g_filePath + ".bak";
}

// Where a damaged file is kept for a look (and by hand recovery): this name,
// or the first free one after it.
std::string asidePath() {
    return g_filePath + ".bad";
}

// A damaged file's second name while the restored one is put in place.
std::string asideWhileRestoring() {
    return g_filePath + ".bad.tmp";
}

bool exists(const std::string& path) {
    struct stat info;
    // A file that exists but cannot be read counts: it is kept, not replaced.
    return ::stat(path.c_str(), &info) == 0 || errno != ENOENT;
}

void keepAside(const std::string& from, const char* why, const char* startingFrom) {
    std::string failure;
    const std::string kept = CCDurableFile::moveToFreeName(from, asidePath(), &failure);
    if (!kept.empty())
        CCLOGERROR("settings file %s %s; kept as %s, starting from %s", g_filePath.c_str(), why, kept.c_str(),
                   startingFrom);
    else
        CCLOGERROR("settings file %s %s and could not be kept aside (%s); starting from %s",
                   g_filePath.c_str(), why, failure.c_str(), startingFrom);
}

// A recovery killed after its restored file was in place left the damaged
// one under its temporary name: it is kept now. One killed before still has
// it in place too, and links it again.
void keepWhatARecoveryLeft() {
    struct stat left, current;
    if (::stat(asideWhileRestoring().c_str(), &left) != 0)
        return;
    if (::stat(g_filePath.c_str(), &current) == 0 && left.st_dev == current.st_dev &&
        left.st_ino == current.st_ino)
        return;
    keepAside(asideWhileRestoring(), "was being restored", "the file as it stands");
}

// Puts the restored document in place of a missing or damaged file. The
// damaged file keeps a second name until the restored one is on disk, and
// only then takes its place aside: a kill at any step leaves the damaged file
// and the backup as they were, or the restored file.
void restore(bool mainExists, bool fromBackup, const char* why) {
    const char* startingFrom = fromBackup ? "the backup" : g_document ? "what could be read" : "afresh";
    std::string failure;
    const bool linked = mainExists && CCDurableFile::link(g_filePath, asideWhileRestoring(), &failure);
    if (mainExists && !linked)
        CCLOGERROR("settings file %s %s and cannot be kept (%s)", g_filePath.c_str(), why, failure.c_str());
    const std::string bytes = CCSettingsFile::bytesOf(g_document);
    if (bytes.empty() || !CCDurableFile::replace(g_filePath, bytes, &failure)) {
        CCLOGERROR("settings file %s %s and could not be restored (%s); its values wait for the next save",
                   g_filePath.c_str(), why, failure.c_str());
        if (linked)
            ::unlink(asideWhileRestoring().c_str()); // the damaged file is still in its place
        g_unsaved = true;
        return;
    }
    // The backup already holds these bytes; anything else is their only copy.
    if (!fromBackup && !CCDurableFile::replace(backupPath(), bytes, &failure))
        CCLOGERROR("settings backup %s not written (%s)", backupPath().c_str(), failure.c_str());
    if (linked)
        keepAside(asideWhileRestoring(), why, startingFrom);
    else if (fromBackup)
        CCLOGWARN("settings file %s %s; restored from %s", g_filePath.c_str(), why, backupPath().c_str());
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
    keepWhatARecoveryLeft();
    CCSettingsFile::Read main = CCSettingsFile::readFile(g_filePath);
    if (main.verdict == Verdict::Good) {
        g_document = main.document;
        return;
    }
    // The file is missing or damaged. The backup holds what the last save
    // wrote (when both read whole the file is the newer, kept above).
    const bool mainExists = exists(g_filePath);
    const char* why = mainExists ? main.why : "is missing";
    CCSettingsFile::Read backup = CCSettingsFile::readFile(backupPath());
    const bool fromBackup = backup.verdict == Verdict::Good;
    if (fromBackup) {
        g_document = backup.document;
        xmlFreeDoc(main.document);
    } else {
        // Without a whole backup, what a damaged file still holds is better
        // than nothing: the file's, else the backup's.
        xmlDocPtr damaged = main.document ? main.document : backup.document;
        g_document = damaged ? CCSettingsFile::rebuiltDocument(damaged) : nullptr;
        xmlFreeDoc(main.document);
        xmlFreeDoc(backup.document);
    }
    if (!g_document && !mainExists) {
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
    restore(mainExists, fromBackup, why);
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

// Hands the document over to the writer when it has changes the file lacks,
// else writes a failed snapshot again.
void handOver() {
    if (!g_document)
        return;
    resolveFilePath();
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

} // namespace

CCUserSettings* CCUserSettings::sharedUserSettings() {
    resolveFilePath();
    if (!g_instance) {
        ccRegisterWorldPurge("CCUserSettings", kCCPurgeEngine + 85, &CCUserSettings::purgeSharedUserSettings);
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
}
