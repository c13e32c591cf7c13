/*
 * Looks texts up in a table loaded from the bundle on demand. Every lookup goes through table(),
 * which compares the wanted path with the loaded one and reads the file only when they differ.
 */
#include "net/resources/LocalizedStrings.h"

#include <filesystem>
#include <map>

#include "engine/platform/CCFileRoots.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCWorldReset.h"
#include "net/json/JSONFile.h"

namespace {

struct Table {
    // Empty until the first load and after a purge; the wanted path never is, so either leads to a
    // fresh read.
    std::string path; // the file the entries came from
    std::map<std::string, std::string, std::less<>> entries;
};

Table s_table;

const Table& table() {
    static bool registered = [] {
        // A new world may bring a new bundle, or a new table in the same one.
        ccRegisterWorldPurge("LocalizedStrings", kCCPurgeNet, [] { s_table = Table(); });
        return true;
    }();
    (void)registered;
    const std::string path = CCFileRoots::bundleDir() + kLocalizedStringsFile;
    if (path == s_table.path)
        return s_table;
    // Set before reading, so an absent or broken file is not tried, or logged, again at every
    // lookup.
    s_table.path = path;
    s_table.entries.clear();
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored))
        return s_table; // no table: every text shows itself
    std::string error;
    std::optional<JSONNode> parsed = readJSONFile(path, &error);
    if (!parsed) {
        CCLOGERROR("localized strings: %s; texts show their keys", error.c_str());
        return s_table;
    }
    // Values that are no strings are skipped, and emplace keeps the first of a repeated key.
    for (const JSONMember& member : parsed->members())
        if (member.value.isString())
            s_table.entries.emplace(member.name, member.value.asString());
    return s_table;
}

} // namespace

std::string getLocalizedString(const std::string& key, const std::string& comment) {
    const Table& strings = table();
    auto found = strings.entries.find(key);
    return found == strings.entries.end() ? key : found->second;
}
