#include "net/resources/ResourceData.h"

#include "engine/support/CCDownloadedResources.h"
#include "engine/support/CCFileData.h"
#include "engine/support/CCLog.h"
#include "net/resources/ResourceUpdate.h"

namespace {

// The document in the file open at descriptor, or what is wrong with it.
const char* readDocument(int descriptor, ResourceDocument kind, std::optional<JSONNode>* out) {
    CCFileData file(descriptor);
    if (file.getSize() < 0)
        return "cannot be read";
    if (static_cast<unsigned long long>(file.getSize()) > kMaxResourceDataBytes)
        return "is larger than a data file may be";
    const std::string_view text(reinterpret_cast<const char*>(file.getBuffer()),
                                static_cast<size_t>(file.getSize()));
    std::optional<JSONNode> document = JSONNode::parse(text);
    if (!document)
        return "is no JSON";
    if (kind == ResourceDocument::Object ? !document->isObject()
                                         : !(document->isObject() || document->isArray()))
        return kind == ResourceDocument::Object ? "is no JSON object" : "is no JSON object or array";
    *out = std::move(document);
    return nullptr;
}

} // namespace

std::optional<JSONNode> readResourceJSON(const std::string& name, ResourceDocument kind) {
    std::optional<JSONNode> document;
    CCDownloadedResources::read(getResourcePath(name), "resources: the data file",
                                [kind, &document](int descriptor, const std::string&) {
                                    return readDocument(descriptor, kind, &document);
                                });
    return document;
}
