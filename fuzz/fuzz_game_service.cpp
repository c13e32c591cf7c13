// Fuzzes the game mode of the local game server in process: any request body,
// raw or encoded with the codec, reaches the envelope reader and the act rules
// over a world kept in an in-memory database. A body is answered (or refused)
// without a crash, and a world that answered keeps answering.
//   build/fuzz/fuzz/fuzz_game_service -dict=fuzz/json.dict fuzz/corpus/server_request
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/codec/RequestCodec.h"
#include "tools/game-server/GameContent.h"
#include "tools/game-server/GameDatabase.h"
#include "tools/game-server/GameService.h"
#include "tools/game-server/GameWorld.h"

namespace {

const std::string kKey = "Fz3kQ8pw";

struct FuzzWorld {
    GameContent content = GameContent::load(GameContent::defaultDir());
    GameDatabase database{":memory:"};
    GameWorld world{content, database, 7};
    GameService service{world, kKey};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzWorld* fuzzWorld = new FuzzWorld();
    const std::string input(reinterpret_cast<const char*>(data), size);
    fuzzWorld->service.handleBody(input);
    // The same bytes as an encoded envelope, so the act rules see them too.
    fuzzWorld->service.handleBody(encodeRequestBody(input, kKey));
    return 0;
}
