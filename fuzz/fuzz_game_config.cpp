// Fuzzes the game configuration's reader: any file loads or is refused, the
// checks of the values the client needs never fail, and a problem report is
// always one of its fixed texts (never a value).
//   build/fuzz/fuzz/fuzz_game_config -dict=fuzz/json.dict fuzz/corpus/game_config
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "net/config/GameConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/dev/shm/fuzz_game_config." + std::to_string(getpid()) + ".json";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    GameConfig config;
    config.loadFile(path);
    const std::string key = config.get(GameConfig::kCodecKey);
    config.get(GameConfig::kGameServerHost);
    config.getNumber(GameConfig::kReplyLimitBytes, 1);
    const bool usable = config.hasUsableCodecKey();
    if (usable && !GameConfig::isUsableCodecKey(key))
        std::abort();
    // Problems are fixed texts naming keys: no value can get into them.
    static const std::set<std::string> known = {
        "\"codec_key\" is missing",
        "\"codec_key\" must be text of exactly 8 printable ASCII characters",
        "\"game_server_host\" is missing",
    };
    for (const std::string& problem : config.problems())
        if (!known.count(problem))
            std::abort();
    return 0;
}
