#include "net/resources/ResourceData.h"

#include "engine/support/CCDownloadedResources.h"
#include "engine/support/CCFileData.h"
#include "engine/support/CCLog.h"
#include "net/resources/ResourceUpdate.h"

namespace {

// The document at path, or what is wrong with it in `failure`.
std::optional<JSONNode> readDocument(const std::string& path, ResourceDocument kind, const char** failure) {
    CCFileData file(path.c_str());
    if (file.getSize() < 0) {
        *failure = "cannot be read";
        return std::nullopt;
    }
    if (static_cast<unsigned long long>(file.getSize()) > kMaxResourceDataBytes) {
        *failure = "is larger than a data file may be";
        return std::nullopt;
    }
    const std::string_view text(reinterpret_cast<const char*>(file.getBuffer()),
                                static_cast<size_t>(file.getSize()));
    std::optional<JSONNode> document = JSONNode::parse(text);
    if (!document) {
        *failure = "is no JSON";
        return std::nullopt;
    }
    if (kind == ResourceDocument::Object ? !document->isObject()
                                         : !(document->isObject() || document->isArray())) {
        *failure = kind == ResourceDocument::Object ? "is no JSON object" : "is no JSON object or array";
        return std::nullopt;
    }
    return document;
}

} // namespace

std::optional<JSONNode> readResourceJSON(const std::string& name, ResourceDocument kind) {
    const std::string path = getResourcePath(name);
    const char* failure = nullptr;
    std::optional<JSONNode> document = readDocument(path, kind, &failure);
    if (!document && CCDownloadedResources::contains(path)) {
        CCDownloadedResources::setAside(path, failure);
        const std::string bundled = CCDownloadedResources::bundlePathOf(path);
        document = readDocument(bundled, kind, &failure);
        if (!document)
            CCLOGERROR("resources: the data file %s %s", bundled.c_str(), failure);
    } else if (!document) {
        CCLOGERROR("resources: the data file %s %s", path.c_str(), failure);
    }
    return document;
}
