// Fuzzes the settings store's reader with any "UserDefault.xml": whatever the
// file holds, the store loads without expanding anything, an account id it
// takes has the account service's form, a value set and saved reads back
// after the store is purged, and the file it writes is one the store reads
// whole.
//   build/fuzz/fuzz/fuzz_settings_file -dict=fuzz/xml.dict fuzz/corpus/settings_file
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/CCFileRoots.h"
#include "engine/support/CCUserSettings.h"

namespace {

const char* const kAccountKey = "VynLocalAccountId";

// The account service's form: nine decimal digits, the first not 0.
bool isAccountId(const std::string& value) {
    return value.size() == 9 && value[0] != '0' &&
           std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

const std::string& folder() {
    static const std::string path = [] {
        CCUserSettings::setAccountKey(kAccountKey, isAccountId);
        // Memory-backed: every save syncs its file.
        std::string made = "/dev/shm/fuzz_settings_file." + std::to_string(getpid());
        std::filesystem::create_directories(made);
        CCFileRoots::setDocumentsDir(made);
        return made + "/";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string base = folder();
    CCUserSettings::waitForWrites();
    std::filesystem::remove(base + "UserDefault.xml.bad");
    std::filesystem::remove(base + "UserDefault.xml.bak");
    FILE* file = std::fopen((base + "UserDefault.xml").c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    CCUserSettings* store = CCUserSettings::sharedUserSettings();
    store->getStringForKey("nick");
    store->getIntegerForKey("level");
    store->getBoolForKey("sound");
    const std::string account = store->getStringForKey(kAccountKey);
    if (!account.empty() && !isAccountId(account))
        std::abort();
    store->setStringForKey("fuzzProbe", "a&b<c>\r\"d");
    CCUserSettings::purgeSharedUserSettings();
    // Read back from the file, not from the save still on its way.
    CCUserSettings::waitForWrites();

    // The saved file reads whole: nothing is moved aside again.
    std::filesystem::remove(base + "UserDefault.xml.bad");
    if (CCUserSettings::sharedUserSettings()->getStringForKey("fuzzProbe") != "a&b<c>\r\"d")
        std::abort();
    if (std::filesystem::exists(base + "UserDefault.xml.bad"))
        std::abort();
    CCUserSettings::purgeSharedUserSettings();
    return 0;
}
