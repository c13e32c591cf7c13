// Fuzzes the game configuration's reader: any file loads or is refused, the
// checks of the values the client needs never fail, and a problem report never
// carries the codec key's value.
//   build/fuzz/fuzz/fuzz_game_config -dict=fuzz/json.dict fuzz/corpus/game_config
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
    for (std::string problem : config.problems()) {
        // Only the key names may be there (a value can be part of a name).
        for (const char* name : {GameConfig::kCodecKey, GameConfig::kGameServerHost})
            for (size_t at = problem.find(name); at != std::string::npos; at = problem.find(name))
                problem.erase(at, std::string(name).size());
        if (key.size() >= 4 && problem.find(key) != std::string::npos)
            std::abort();
    }
    return 0;
}
