#include "engine/support/CCUserSettings.h"

#include <fcntl.h>
#include <libxml/chvalid.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/support/CCFileSystem.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCString.h"
#include "engine/support/CCWorldReset.h"

namespace {

const char* const kFileName = "UserDefault.xml";
const char* const kRootName = "userDefaultRoot";

std::string g_filePath;
bool g_filePathResolved = false;
xmlDocPtr g_document = nullptr;
// The document holds changes the file does not have yet.
bool g_unsaved = false;
CCUserSettings* g_instance = nullptr;

// Parser errors go to our log as one line, not to stderr line by line.
constexpr int kReadOptions = XML_PARSE_RECOVER | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NONET;

void resolveFilePath() {
    if (g_filePathResolved)
        return;
    g_filePathResolved = true;
    g_filePath = CCFileSystem::getWritablePath() + kFileName;
}

bool fileExists() {
    struct stat info;
    // Only a file that is really absent is created afresh: one that exists but
    // cannot be read is handled (and kept) by the reader.
    return ::stat(g_filePath.c_str(), &info) == 0 || errno != ENOENT;
}

bool writeAll(int fd, const unsigned char* bytes, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Writes the bytes beside the file, makes them durable and renames them over
// it, so the file on disk is always either the old or the new one.
bool writeFileAtomically(const std::string& path, const unsigned char* bytes, size_t size) {
    std::string temporary = path + ".tmp";
    const char* failedStep = nullptr;
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        failedStep = "create";
    else {
        if (!writeAll(fd, bytes, size))
            failedStep = "write";
        else if (::fsync(fd) != 0)
            failedStep = "sync";
        if (::close(fd) != 0 && !failedStep)
            failedStep = "close";
    }
    if (!failedStep && std::rename(temporary.c_str(), path.c_str()) != 0)
        failedStep = "rename";
    if (failedStep) {
        int error = errno;
        if (fd >= 0)
            ::unlink(temporary.c_str());
        CCLOGERROR("settings not saved to %s (%s failed: %s); the previous file is unchanged", path.c_str(),
                   failedStep, std::strerror(error));
        return false;
    }
    // The rename itself must reach the disk too.
    std::string folder = path.substr(0, path.find_last_of('/') + 1);
    int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

std::string backupPath() {
    return g_filePath + ".bak";
}

// Saves the document to the file, then the same bytes to the backup that a
// damaged file is restored from.
bool saveDocument(xmlDocPtr document) {
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpMemory(document, &text, &size);
    if (!text || size <= 0) {
        xmlFree(text);
        CCLOGERROR("settings not saved: the document could not be written out");
        return false;
    }
    bool saved = writeFileAtomically(g_filePath, text, static_cast<size_t>(size));
    if (saved)
        writeFileAtomically(backupPath(), text, static_cast<size_t>(size));
    xmlFree(text);
    return saved;
}

xmlDocPtr newDocument() {
    xmlDocPtr document = xmlNewDoc(BAD_CAST "1.0");
    xmlDocSetRootElement(document, xmlNewNode(nullptr, BAD_CAST kRootName));
    return document;
}

bool createEmptyFile() {
    xmlDocPtr document = newDocument();
    // The file only: the backup keeps the values of the last save.
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpMemory(document, &text, &size);
    bool saved = text && size > 0 && writeFileAtomically(g_filePath, text, static_cast<size_t>(size));
    xmlFree(text);
    xmlFreeDoc(document);
    return saved;
}

// Keeps an unreadable file for a look (and by hand recovery) instead of letting
// the next save overwrite it.
void moveAside(const char* why) {
    struct stat info;
    if (::stat(g_filePath.c_str(), &info) != 0 && errno == ENOENT)
        return; // nothing to keep
    std::string aside = g_filePath + ".bad";
    if (std::rename(g_filePath.c_str(), aside.c_str()) == 0)
        CCLOGERROR("settings file %s %s; kept as %s, starting from what could be read", g_filePath.c_str(),
                   why, aside.c_str());
    else
        CCLOGERROR("settings file %s %s and could not be moved aside: %s", g_filePath.c_str(), why,
                   std::strerror(errno));
}

// How a settings file reads.
enum class FileVerdict {
    Good,      // well-formed, the right root, no DTD
    Damaged,   // not well-formed, but the right root and what came before the fault
    Refused,   // never read: a DTD or entity declaration, too large, the wrong root
    Unreadable // missing, or nothing could be read
};

struct ReadFile {
    FileVerdict verdict = FileVerdict::Unreadable;
    xmlDocPtr document = nullptr; // for Good and Damaged
    const char* why = "cannot be read";
};

// A DTD is where entities are declared; a settings file never has one. The
// parse stops at its start, before any declaration is read or expanded.
bool g_declaresTypes = false;

void refuseDocumentType(void* userData, const xmlChar*, const xmlChar*, const xmlChar*) {
    g_declaresTypes = true;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(userData));
}

void refuseEntityDeclaration(void* userData, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
    g_declaresTypes = true;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(userData));
}

ReadFile readSettingsFile(const std::string& path) {
    ReadFile result;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return result;
    if (info.st_size > static_cast<off_t>(CCUserSettings::kMaxFileBytes)) {
        result.verdict = FileVerdict::Refused;
        result.why = "is larger than a settings file can be";
        return result;
    }
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context)
        return result;
    g_declaresTypes = false;
    context->sax->internalSubset = refuseDocumentType;
    context->sax->externalSubset = refuseDocumentType;
    context->sax->entityDecl = refuseEntityDeclaration;
    xmlDocPtr document = xmlCtxtReadFile(context, path.c_str(), "utf-8", kReadOptions);
    const bool wellFormed = context->wellFormed != 0;
    xmlFreeParserCtxt(context);

    xmlNodePtr root = document ? xmlDocGetRootElement(document) : nullptr;
    if (g_declaresTypes) {
        result.verdict = FileVerdict::Refused;
        result.why = "declares a document type or entities";
    } else if (!root) {
        result.verdict = FileVerdict::Unreadable;
    } else if (xmlStrcmp(root->name, BAD_CAST kRootName) != 0) {
        result.verdict = FileVerdict::Refused;
        result.why = "is no settings file (wrong root element)";
    } else {
        // Another version would be written back as it was read, and read
        // differently again: such a file is only read as far as it goes.
        const bool version10 = document->version && xmlStrcmp(document->version, BAD_CAST "1.0") == 0;
        result.verdict = wellFormed && version10 ? FileVerdict::Good : FileVerdict::Damaged;
        result.why = "is damaged";
        result.document = document;
        return result;
    }
    xmlFreeDoc(document);
    return result;
}

bool isStorableText(const std::string& text);

// A key is an element name of valid UTF-8 (the name check alone lets stray
// bytes through, which the writer then mangles along with the values).
bool isStorableKey(const char* key) {
    return isStorableText(key) && xmlValidateName(BAD_CAST key, 0) == 0;
}

// The keys a damaged document still holds, in a clean document of our own: a
// damaged one may carry a declaration or structure that would not read back.
xmlDocPtr rebuiltDocument(xmlDocPtr damaged) {
    xmlDocPtr document = newDocument();
    document->encoding = xmlStrdup(BAD_CAST "utf-8");
    xmlNodePtr root = xmlDocGetRootElement(document);
    xmlNodePtr from = xmlDocGetRootElement(damaged);
    for (xmlNodePtr node = from ? from->children : nullptr; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE || !isStorableKey(reinterpret_cast<const char*>(node->name)))
            continue;
        xmlChar* content = xmlNodeGetContent(node);
        const std::string text = content ? reinterpret_cast<const char*>(content) : "";
        xmlFree(content);
        if (!isStorableText(text))
            continue;
        xmlNodePtr copy = xmlNewNode(nullptr, node->name);
        xmlAddChild(root, copy);
        xmlAddChild(copy, xmlNewTextLen(BAD_CAST text.data(), static_cast<int>(text.size())));
    }
    return document;
}

void loadDocument() {
    g_unsaved = false;
    ReadFile main = readSettingsFile(g_filePath);
    if (main.verdict == FileVerdict::Good) {
        g_document = main.document;
        return;
    }
    moveAside(main.why);
    // The backup holds what the last save wrote: every value the game had.
    ReadFile backup = readSettingsFile(backupPath());
    if (backup.verdict == FileVerdict::Good) {
        xmlFreeDoc(main.document);
        CCLOGWARN("settings restored from %s", backupPath().c_str());
        g_document = backup.document;
    } else {
        xmlFreeDoc(backup.document);
        // Without a backup, what a damaged file still holds is better than nothing.
        g_document = main.document ? rebuiltDocument(main.document) : newDocument();
        xmlFreeDoc(main.document);
    }
    saveDocument(g_document);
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

// XML 1.0 holds only valid UTF-8 of its allowed characters; anything else would
// be dropped by the writer and make the value vanish from the file.
// The next character of strict UTF-8 (no stray continuation bytes, no overlong
// forms, no surrogates): libxml2's own reader lets some of those through.
// -1 when the bytes are no character; `length` is set to its byte count.
int nextCharacter(const unsigned char* at, size_t left, size_t& length) {
    const unsigned char lead = at[0];
    int code;
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return -1;
    }
    if (length > left)
        return -1;
    for (size_t i = 1; i < length; ++i) {
        if ((at[i] & 0xC0) != 0x80)
            return -1;
        code = (code << 6) | (at[i] & 0x3F);
    }
    const int smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return -1;
    return code;
}

bool isStorableText(const std::string& text) {
    const unsigned char* at = reinterpret_cast<const unsigned char*>(text.data());
    size_t left = text.size();
    while (left > 0) {
        size_t length = 0;
        const int code = nextCharacter(at, left, length);
        if (code < 0 || !xmlIsCharQ(code))
            return false;
        at += length;
        left -= length;
    }
    return true;
}

// The bytes a text takes in the file: the writer escapes these four.
size_t writtenSize(const char* text, size_t length) {
    size_t size = 0;
    for (size_t i = 0; i < length; ++i) {
        switch (text[i]) {
        case '<':
        case '>':
            size += 4;
            break;
        case '&':
            size += 5;
            break;
        case '\r':
            size += 5;
            break;
        default:
            size += 1;
        }
    }
    return size;
}

size_t writtenSize(const std::string& text) {
    return writtenSize(text.data(), text.size());
}

size_t elementSize(xmlNodePtr node) {
    size_t size = 0;
    xmlChar* content = xmlNodeGetContent(node);
    if (content) {
        size = writtenSize(reinterpret_cast<const char*>(content), static_cast<size_t>(xmlStrlen(content)));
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
    if (!isStorableKey(key)) {
        CCLOGERROR("settings key \"%s\" is not a valid element name; not stored", key);
        return;
    }
    if (!isStorableText(text)) {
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

} // namespace

CCUserSettings* CCUserSettings::sharedUserSettings() {
    resolveFilePath();
    // A file deleted while the game runs is re-created; the next flush fills it.
    if (!fileExists()) {
        createEmptyFile();
        g_unsaved = g_document != nullptr; // the next flush fills it again
    }
    if (!g_instance) {
        ccRegisterWorldPurge("CCUserSettings", kCCPurgeEngine + 85, &CCUserSettings::purgeSharedUserSettings);
        g_instance = new CCUserSettings();
        loadDocument();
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
    flush();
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
    // Writers set, flush and purge: the purge's flush has nothing new to write.
    if (!g_document || !g_unsaved)
        return;
    resolveFilePath();
    if (saveDocument(g_document))
        g_unsaved = false;
}
