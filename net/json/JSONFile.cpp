#include "net/json/JSONFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

std::optional<JSONNode> readJSONFile(const std::string& path, std::string* error, bool object) {
    auto fail = [error](std::string reason) -> std::optional<JSONNode> {
        if (error)
            *error = std::move(reason);
        return std::nullopt;
    };
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail("cannot read " + path + " (" + (errno ? std::strerror(errno) : "unknown reason") + ")");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return fail("cannot read " + path + " (read error)");
    std::string reason;
    std::optional<JSONNode> parsed = JSONNode::parse(text, &reason);
    if (!parsed)
        return fail(path + " is not JSON (" + reason + ")");
    if (object && !parsed->isObject())
        return fail(path + " holds no JSON object");
    return parsed;
}
