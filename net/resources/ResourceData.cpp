#include "net/resources/ResourceData.h"

#include "engine/support/CCDownloadedResources.h"
#include "engine/support/CCFileData.h"
#include "engine/support/CCLog.h"
#include "net/resources/ResourceUpdate.h"

namespace {

// The document in the file open at descriptor, or what is wrong with it
// (kept in *why when it is the parser's reason).
const char* readDocument(int descriptor, ResourceDocument kind, std::optional<JSONNode>* out,
                         std::string* why) {
    CCFileData file(descriptor);
    if (file.getSize() < 0)
        return "cannot be read";
    if (static_cast<unsigned long long>(file.getSize()) > kMaxResourceDataBytes)
        return "is larger than a data file may be";
    const std::string_view text(reinterpret_cast<const char*>(file.getBuffer()),
                                static_cast<size_t>(file.getSize()));
    std::string reason;
    std::optional<JSONNode> document = JSONNode::parse(text, &reason);
    if (!document) {
        // Past the budget or broken: the line says which, and where.
        *why = "is no JSON (" + reason + ")";
        return why->c_str();
    }
    if (kind == ResourceDocument::Object ? !document->isObject()
                                         : !(document->isObject() || document->isArray()))
        return kind == ResourceDocument::Object ? "is no JSON object" : "is no JSON object or array";
    *out = std::move(document);
    return nullptr;
}

} // namespace

std::optional<JSONNode> readResourceJSON(const std::string& name, ResourceDocument kind) {
    std::optional<JSONNode> document;
    std::string why;
    CCDownloadedResources::read(getResourcePath(name), "resources: the data file",
                                [kind, &document, &why](int descriptor, const std::string&) {
                                    return readDocument(descriptor, kind, &document, &why);
                                });
    return document;
}
