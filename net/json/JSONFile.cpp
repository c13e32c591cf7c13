#include "net/json/JSONFile.h"

#include "engine/support/CCRegularFile.h"

std::optional<JSONNode> readJSONFile(const std::string& path, std::string* error, bool object) {
    auto fail = [error](std::string reason) -> std::optional<JSONNode> {
        if (error)
            *error = std::move(reason);
        return std::nullopt;
    };
    // Installed files may be links into the install; a folder, a FIFO or a
    // device at the name is never read (a FIFO would wait for good).
    CCRegularFile file = CCRegularFile::openInstalled(path, kMaxJSONFileBytes);
    std::string text;
    if (!file.isOpen() || !file.readAll(&text))
        return fail("cannot read " + path + ": it " + file.why());
    std::string reason;
    std::optional<JSONNode> parsed = JSONNode::parse(text, &reason);
    if (!parsed)
        return fail(path + " is not JSON (" + reason + ")");
    if (object && !parsed->isObject())
        return fail(path + " holds no JSON object");
    return parsed;
}
