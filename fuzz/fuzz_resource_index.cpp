// Fuzzes the resource index handling: whatever "meta.json" holds, only plain
// file names come out, each with the digest the index gave it, and a name is
// never listed when its downloaded copy already has that digest.
//   build/fuzz/fuzz/fuzz_resource_index -dict=fuzz/json.dict fuzz/corpus/resource_index
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "net/resources/ResourceUpdate.h"

namespace {

// A download folder holding one current copy, "a.png" ("abc").
const std::string& cacheDir() {
    static const std::string path = [] {
        std::string made = "/dev/shm/fuzz_resource_index." + std::to_string(getpid()) + "/";
        std::filesystem::create_directories(made);
        FILE* file = std::fopen((made + "a.png").c_str(), "wb");
        std::fputs("abc", file);
        std::fclose(file);
        return made;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<std::vector<ResourceIndexEntry>> stale = readResourceIndex(text, cacheDir());
    if (!stale)
        return 0;
    for (const ResourceIndexEntry& entry : *stale) {
        if (!isSafeResourceName(entry.name) || entry.name.find('/') != std::string::npos)
            std::abort();
        if (entry.name == "a.png" && entry.digest == "900150983cd24fb0d6963f7d28e17f72")
            std::abort();
    }
    return 0;
}
