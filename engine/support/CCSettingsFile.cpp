#include "engine/support/CCSettingsFile.h"

#include <libxml/chvalid.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <vector>

#include "engine/support/CCRegularFile.h"
#include "engine/support/CCUserSettings.h"
#include "engine/support/Utf8Text.h"

namespace {

const char* const kRootName = "userDefaultRoot";

// Parser errors go to our log as one line, not to stderr line by line.
constexpr int kReadOptions = XML_PARSE_RECOVER | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NONET;

// A DTD is where entities are declared; a settings file never has one. The
// parse stops at its start, before any declaration is read or expanded.
thread_local bool t_declaresTypes = false;

void refuseDocumentType(void* userData, const xmlChar*, const xmlChar*, const xmlChar*) {
    t_declaresTypes = true;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(userData));
}

void refuseEntityDeclaration(void* userData, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
    t_declaresTypes = true;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(userData));
}

// An element is whole when its end tag came and nothing inside it was at
// fault: a value cut short by a truncation, or mended by the parser's
// recovery, reads as text that was never saved. Each whole element carries
// this mark; the parser counts its errors to know.
int g_wholeMark;
thread_local int t_errors = 0;
// The errors counted when each element still open began.
thread_local std::vector<int> t_errorsAtStart;

void countError(void*, xmlErrorPtr error) {
    if (!error || error->level >= XML_ERR_ERROR)
        ++t_errors;
}

void startElement(void* context, const xmlChar* name, const xmlChar* prefix, const xmlChar* uri,
                  int namespaces, const xmlChar** namespaceList, int attributes, int defaulted,
                  const xmlChar** attributeList) {
    xmlSAX2StartElementNs(context, name, prefix, uri, namespaces, namespaceList, attributes, defaulted,
                          attributeList);
    t_errorsAtStart.push_back(t_errors);
}

void endElement(void* context, const xmlChar* name, const xmlChar* prefix, const xmlChar* uri) {
    xmlNodePtr node = static_cast<xmlParserCtxtPtr>(context)->node;
    if (!t_errorsAtStart.empty()) {
        if (node && t_errorsAtStart.back() == t_errors)
            node->_private = &g_wholeMark;
        t_errorsAtStart.pop_back();
    }
    xmlSAX2EndElementNs(context, name, prefix, uri);
}

// Parses with `parse` (a file or bytes) and judges what came out.
template <class Parse> CCSettingsFile::Read judge(Parse parse) {
    CCSettingsFile::Read result;
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context)
        return result;
    t_declaresTypes = false;
    context->sax->internalSubset = refuseDocumentType;
    context->sax->externalSubset = refuseDocumentType;
    context->sax->entityDecl = refuseEntityDeclaration;
    context->sax->startElementNs = startElement;
    context->sax->endElementNs = endElement;
    context->sax->serror = countError;
    t_errors = 0;
    t_errorsAtStart.clear();
    xmlDocPtr document = parse(context);
    t_errorsAtStart.clear();
    const bool wellFormed = context->wellFormed != 0;
    xmlFreeParserCtxt(context);

    xmlNodePtr root = document ? xmlDocGetRootElement(document) : nullptr;
    if (t_declaresTypes) {
        result.verdict = CCSettingsFile::Verdict::Refused;
        result.why = "declares a document type or entities";
    } else if (!root) {
        result.verdict = CCSettingsFile::Verdict::Unreadable;
    } else if (xmlStrcmp(root->name, BAD_CAST kRootName) != 0) {
        result.verdict = CCSettingsFile::Verdict::Refused;
        result.why = "is no settings file (wrong root element)";
    } else {
        // Another version would be written back as it was read, and read
        // differently again: such a file is only read as far as it goes.
        const bool version10 = document->version && xmlStrcmp(document->version, BAD_CAST "1.0") == 0;
        result.verdict =
            wellFormed && version10 ? CCSettingsFile::Verdict::Good : CCSettingsFile::Verdict::Damaged;
        result.why = "is damaged";
        result.document = document;
        return result;
    }
    xmlFreeDoc(document);
    return result;
}

bool isKeyElement(xmlNodePtr node, const char* key) {
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST key) == 0;
}

std::string textOf(xmlNodePtr node) {
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

CCSettingsFile::Read tooLarge() {
    CCSettingsFile::Read result;
    result.verdict = CCSettingsFile::Verdict::Refused;
    result.why = "is larger than a settings file can be";
    return result;
}

} // namespace

CCSettingsFile::Read CCSettingsFile::readFile(const std::string& path) {
    // The parser is handed the bytes read here, never the path: it would
    // follow a link and wait on a FIFO.
    CCRegularFile file = CCRegularFile::open(path, CCUserSettings::kMaxFileBytes);
    std::string bytes;
    if (file.isOpen())
        file.readAll(&bytes);
    switch (file.refusal()) {
    case CCRegularFile::Refusal::None:
        return readBytes(bytes);
    case CCRegularFile::Refusal::TooLarge:
        return tooLarge();
    case CCRegularFile::Refusal::Link:
    case CCRegularFile::Refusal::NotRegular: {
        Read result;
        result.verdict = Verdict::Refused;
        result.why = file.why();
        return result;
    }
    case CCRegularFile::Refusal::Missing:
    case CCRegularFile::Refusal::Unreadable:
        break;
    }
    return Read();
}

CCSettingsFile::Read CCSettingsFile::readBytes(const std::string& bytes) {
    if (bytes.size() > CCUserSettings::kMaxFileBytes)
        return tooLarge();
    return judge([&](xmlParserCtxtPtr context) {
        return xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()), nullptr, "utf-8",
                                 kReadOptions);
    });
}

xmlDocPtr CCSettingsFile::newDocument() {
    xmlDocPtr document = xmlNewDoc(BAD_CAST "1.0");
    xmlDocSetRootElement(document, xmlNewNode(nullptr, BAD_CAST kRootName));
    return document;
}

xmlDocPtr CCSettingsFile::rebuiltDocument(xmlDocPtr damaged) {
    xmlDocPtr document = newDocument();
    document->encoding = xmlStrdup(BAD_CAST "utf-8");
    xmlNodePtr root = xmlDocGetRootElement(document);
    xmlNodePtr from = xmlDocGetRootElement(damaged);
    for (xmlNodePtr node = from ? from->children : nullptr; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE || node->_private != &g_wholeMark ||
            !isStorableKey(reinterpret_cast<const char*>(node->name)))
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

bool CCSettingsFile::valueOf(xmlDocPtr document, const char* key, std::string* value) {
    xmlNodePtr root = document ? xmlDocGetRootElement(document) : nullptr;
    for (xmlNodePtr node = root ? root->children : nullptr; node; node = node->next) {
        if (isKeyElement(node, key)) {
            *value = textOf(node);
            return true;
        }
    }
    return false;
}

void CCSettingsFile::dropValuesNotOfForm(xmlDocPtr document, const char* key,
                                         const std::function<bool(const std::string&)>& isOfForm) {
    xmlNodePtr root = document ? xmlDocGetRootElement(document) : nullptr;
    for (xmlNodePtr node = root ? root->children : nullptr; node;) {
        xmlNodePtr next = node->next;
        if (isKeyElement(node, key) && !isOfForm(textOf(node))) {
            xmlUnlinkNode(node);
            xmlFreeNode(node);
        }
        node = next;
    }
}

std::string CCSettingsFile::bytesOf(xmlDocPtr document) {
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpMemory(document, &text, &size);
    std::string bytes = text && size > 0 ? std::string(reinterpret_cast<const char*>(text), size) : "";
    xmlFree(text);
    return bytes;
}

bool CCSettingsFile::isStorableText(const std::string& text) {
    // Strict UTF-8 (libxml2's own reader lets overlong forms and surrogates
    // through), each character one XML allows.
    char32_t code;
    for (size_t i = 0; i < text.size();) {
        if (!nextUtf8CodePoint(text, i, code) || !xmlIsCharQ(code))
            return false;
    }
    return true;
}

// The name check alone lets stray bytes through, which the writer then
// mangles along with the values.
bool CCSettingsFile::isStorableKey(const char* key) {
    return isStorableText(key) && xmlValidateName(BAD_CAST key, 0) == 0;
}

size_t CCSettingsFile::writtenSize(const char* text, size_t length) {
    size_t size = 0;
    for (size_t i = 0; i < length; ++i) {
        switch (text[i]) {
        case '<':
        case '>':
            size += 4;
            break;
        case '&':
        case '\r':
            size += 5;
            break;
        default:
            size += 1;
        }
    }
    return size;
}
