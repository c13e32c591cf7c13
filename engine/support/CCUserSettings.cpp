#include "engine/support/CCUserSettings.h"
#include "engine/support/CCWorldReset.h"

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

namespace {

const char* const kFileName = "UserDefault.xml";
const char* const kRootName = "userDefaultRoot";

std::string g_filePath;
bool g_filePathResolved = false;
xmlDocPtr g_document = nullptr;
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

// Writes the document beside the settings file, makes it durable and renames it
// over the old file, so the file on disk is always either the old or the new one.
bool saveDocument(xmlDocPtr document) {
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpMemory(document, &text, &size);
    if (!text || size <= 0) {
        xmlFree(text);
        CCLOGERROR("settings not saved: the document could not be written out");
        return false;
    }
    std::string temporary = g_filePath + ".tmp";
    const char* failedStep = nullptr;
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        failedStep = "create";
    else {
        if (!writeAll(fd, text, static_cast<size_t>(size)))
            failedStep = "write";
        else if (::fsync(fd) != 0)
            failedStep = "sync";
        if (::close(fd) != 0 && !failedStep)
            failedStep = "close";
    }
    xmlFree(text);
    if (!failedStep && std::rename(temporary.c_str(), g_filePath.c_str()) != 0)
        failedStep = "rename";
    if (failedStep) {
        int error = errno;
        if (fd >= 0)
            ::unlink(temporary.c_str());
        CCLOGERROR("settings not saved to %s (%s failed: %s); the previous file is unchanged",
                   g_filePath.c_str(), failedStep, std::strerror(error));
        return false;
    }
    // The rename itself must reach the disk too.
    std::string folder = g_filePath.substr(0, g_filePath.find_last_of('/') + 1);
    int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

xmlDocPtr newDocument() {
    xmlDocPtr document = xmlNewDoc(BAD_CAST "1.0");
    xmlDocSetRootElement(document, xmlNewNode(nullptr, BAD_CAST kRootName));
    return document;
}

bool createEmptyFile() {
    xmlDocPtr document = newDocument();
    bool saved = saveDocument(document);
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

void loadDocument() {
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context) {
        g_document = newDocument();
        return;
    }
    xmlDocPtr document = xmlCtxtReadFile(context, g_filePath.c_str(), "utf-8", kReadOptions);
    bool wellFormed = context->wellFormed != 0;
    xmlFreeParserCtxt(context);
    if (!document || !xmlDocGetRootElement(document)) {
        xmlFreeDoc(document);
        moveAside("cannot be read");
        g_document = newDocument();
        saveDocument(g_document);
    } else if (!wellFormed) {
        g_document = document;
        moveAside("is damaged");
        saveDocument(g_document);
    } else {
        g_document = document;
    }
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
bool isStorableText(const std::string& text) {
    const unsigned char* at = reinterpret_cast<const unsigned char*>(text.data());
    int left = static_cast<int>(text.size());
    if (static_cast<size_t>(left) != text.size())
        return false;
    while (left > 0) {
        int length = left;
        int code = xmlGetUTF8Char(at, &length);
        if (code < 0 || !xmlIsCharQ(code))
            return false;
        at += length;
        left -= length;
    }
    return true;
}

void setTextForKey(const char* key, const std::string& text) {
    if (!key || !g_document)
        return;
    if (xmlValidateName(BAD_CAST key, 0) != 0) {
        CCLOGERROR("settings key \"%s\" is not a valid element name; not stored", key);
        return;
    }
    if (!isStorableText(text)) {
        CCLOGERROR("settings value for \"%s\" is not valid XML text; not stored", key);
        return;
    }
    xmlNodePtr node = findKeyElement(key);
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
}

} // namespace

CCUserSettings* CCUserSettings::sharedUserSettings() {
    resolveFilePath();
    // A file deleted while the game runs is re-created; the next flush fills it.
    if (!fileExists())
        createEmptyFile();
    if (!g_instance) {
        g_instance = new CCUserSettings();
        ccRegisterWorldPurge("CCUserSettings", kCCPurgeEngine + 85, &CCUserSettings::purgeSharedUserSettings);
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
    if (!g_document)
        return;
    resolveFilePath();
    saveDocument(g_document);
}
