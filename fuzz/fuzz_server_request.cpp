// Fuzzes the local game server's request handling in process (the envelope
// route, without a socket): any request body, raw or encoded with the codec so
// that the envelope reader sees the bytes, is answered with a reply the client
// decodes to a JSON object, or with "no content".
//   build/fuzz/fuzz/fuzz_server_request -dict=fuzz/json.dict fuzz/corpus/server_request
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/codec/RequestCodec.h"
#include "net/json/JSONNode.h"
#include "tools/fixture-server/FixtureServer.h"

namespace {

const std::string kKey = "Fz3kQ8pw";

void checkAnswer(FixtureServer& server, const std::string& body) {
    const FixtureServer::Answer answer = server.answerEnvelope(body);
    if (answer.status == 404)
        return;
    if (answer.status != 200)
        std::abort();
    const std::string text = urlUnescape(decodeResponseBody(answer.body, kKey));
    std::optional<JSONNode> reply = JSONNode::parse(text);
    if (!reply || !reply->isObject())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FixtureServer* server = [] {
        auto* made = new FixtureServer();
        made->setCodecKey(kKey);
        made->setServerTime(1370000000);
        return made;
    }();
    const std::string input(reinterpret_cast<const char*>(data), size);
    checkAnswer(*server, input);
    checkAnswer(*server, encodeRequestBody(input, kKey));
    server->clearRecords();
    return 0;
}
