/*
 * Parses an XML property list with libxml2 and rebuilds it as nested engine containers whose
 * leaves are strings. Both public functions wrap their file in a CCFileData and share one reader,
 * which finds the top-level dictionary; from there fillDictionary and convert call each other down
 * the tree. A fault in the tree throws Malformed: each nested container still being filled is
 * released as the exception passes, and the reader logs the fault and returns an empty dictionary.
 */
#include "engine/support/CCPropertyList.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cerrno>
#include <climits>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "engine/support/CCFileData.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCMutableArray.h"
#include "engine/support/CCString.h"

namespace {

using Dictionary = CCMutableDictionary<std::string, CCObject*>;
using Array = CCMutableArray<CCObject*>;

// Thrown inside the reader only; the whole file is then refused, as a platform
// reader refuses a malformed list.
struct Malformed {
    // Set from string literals, so it stays valid while the exception travels and nobody frees it.
    const char* what;
};

bool named(xmlNodePtr node, const char* name) {
    return xmlStrcmp(node->name, BAD_CAST name) == 0;
}

// The search starts at node itself, so a caller that wants the following element must pass
// node->next. Whitespace text and comments between elements are skipped this way.
xmlNodePtr nextElement(xmlNodePtr node) {
    while (node && node->type != XML_ELEMENT_NODE)
        node = node->next;
    return node;
}

std::string textOf(xmlNodePtr node) {
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Numbers keep the text a dictionary reader would give them: integers in
// decimal, reals in their shortest exact form (2.0 -> "2", 0.5 -> "0.5").
std::string integerText(xmlNodePtr node) {
    std::string text = trimmed(textOf(node));
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(text.c_str(), &end, 10);
    // The empty test is needed because strtoll stops at the terminator of an empty text, which
    // looks like a full parse. " +007 " becomes "7"; "12x" stops at the x and is refused.
    if (text.empty() || *end != '\0' || errno == ERANGE)
        throw Malformed{"bad <integer>"};
    return std::to_string(value);
}

std::string realText(xmlNodePtr node) {
    std::string text = trimmed(textOf(node));
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0')
        throw Malformed{"bad <real>"};
    // to_chars writes no terminator, so the string is cut at result.ptr.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

CCObject* convert(xmlNodePtr node);

void fillDictionary(Dictionary* dictionary, xmlNodePtr node) {
    for (xmlNodePtr child = nextElement(node->children); child; child = nextElement(child->next)) {
        if (!named(child, "key"))
            throw Malformed{"<dict> entry without <key>"};
        std::string key = textOf(child);
        xmlNodePtr valueNode = nextElement(child->next);
        if (!valueNode)
            throw Malformed{"<key> without a value"};
        // Stepping onto the value makes the loop's child->next land on the following key, so
        // elements are read in pairs.
        child = valueNode;
        CCObject* value = convert(valueNode);
        // A date or data value is left out together with its key. If the same key came earlier,
        // that earlier value stays.
        if (!value)
            continue;
        // A repeated key: the later value wins, as in any dictionary.
        dictionary->removeObjectForKey(key);
        dictionary->setObject(value, key);
        // The dictionary holds its own reference by now; this drops the one convert() gave.
        value->release();
    }
}

// A new object (count 1) for the value element, or null for kinds left out.
CCObject* convert(xmlNodePtr node) {
    if (named(node, "dict")) {
        auto* dictionary = new Dictionary();
        try {
            fillDictionary(dictionary, node);
        } catch (...) {
            dictionary->release();
            throw;
        }
        return dictionary;
    }
    if (named(node, "array")) {
        auto* array = new Array();
        try {
            for (xmlNodePtr item = nextElement(node->children); item; item = nextElement(item->next)) {
                CCObject* value = convert(item);
                if (!value)
                    continue;
                array->addObject(value);
                value->release();
            }
        } catch (...) {
            // Releasing the array also lets go of the items already added, before the exception
            // moves on to the enclosing container.
            array->release();
            throw;
        }
        return array;
    }
    if (named(node, "string"))
        return new CCString(textOf(node));
    if (named(node, "integer"))
        return new CCString(integerText(node));
    if (named(node, "real"))
        return new CCString(realText(node));
    if (named(node, "true"))
        return new CCString("1");
    if (named(node, "false"))
        return new CCString("0");
    // Null, not an exception: a list holding dates or binary data still loads, without those
    // entries.
    if (named(node, "date") || named(node, "data"))
        return nullptr;
    throw Malformed{"unknown element"};
}

Dictionary* readPropertyList(const char* path, const CCFileData& file) {
    auto* result = new Dictionary();
    // libxml2 takes an int length; no property list comes near it.
    const long size = file.getSize();
    xmlDocPtr document =
        size > 0 && size <= INT_MAX
            ? xmlReadMemory(reinterpret_cast<const char*>(file.getBuffer()), static_cast<int>(size), path,
                            nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING)
            : nullptr;
    if (!document) {
        CCLOGERROR("property list %s is missing or not XML", path);
        return result;
    }
    xmlNodePtr root = xmlDocGetRootElement(document);
    // The <plist> wrapper is optional; a bare <dict> as the root element is read as well.
    xmlNodePtr top = root && named(root, "plist") ? nextElement(root->children) : root;
    try {
        if (!top || !named(top, "dict"))
            throw Malformed{"top level is not a <dict>"};
        fillDictionary(result, top);
    } catch (const Malformed& error) {
        CCLOGERROR("property list %s is malformed (%s); read as empty", path, error.what);
        result->removeAllObjects();
    }
    // The tree can go now, as textOf() copied each text out of it.
    xmlFreeDoc(document);
    return result;
}

} // namespace

Dictionary* ccReadPropertyListFile(const char* path) {
    // A null path gives an empty dictionary without touching the file system or the log.
    if (!path)
        return new Dictionary();
    const CCFileData file(path);
    return readPropertyList(path, file);
}

Dictionary* ccReadPropertyListFile(const char* path, int descriptor) {
    const CCFileData file(descriptor);
    return readPropertyList(path ? path : "(null)", file);
}
