// Fuzzes the local game server's request handling in process (the envelope
// route, without a socket): any request body, raw or encoded with the codec so
// that the envelope reader sees the bytes, is answered with a reply the client
// decodes to a JSON object, or with "no content". The same bytes, read as a
// request on the wire, go through the request framing: a chunked body read as
// it arrives, in pieces, ends where it ends when read at once, never past the
// bytes it was given, with the same trailer fields.
//   build/fuzz/fuzz/fuzz_server_request -dict=fuzz/json.dict fuzz/corpus/server_request
#include <cstdint>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "net/codec/RequestCodec.h"
#include "net/json/JSONNode.h"
#include "tools/fixture-server/FixtureServer.h"
#include "tools/fixture-server/RequestFraming.h"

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

// The bytes as a request: its head's framing, and a chunked body read whole
// and read as it arrives in pieces of sizes the bytes themselves give.
void checkFraming(std::string_view bytes) {
    const size_t headEnd = bytes.find("\r\n\r\n");
    if (headEnd == std::string_view::npos)
        return;
    const requestframing::Framing framing = requestframing::readFraming(bytes.substr(0, headEnd + 4));
    if (framing.kind == requestframing::Framing::Kind::Unclear && !*framing.fault)
        std::abort();
    // The server renames each Range field in place: its name must be there.
    for (const size_t at : framing.rangeAt) {
        if (at >= headEnd)
            std::abort();
        std::string name(bytes.substr(at, 6));
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (name != "range:")
            std::abort();
    }
    const std::string_view body = bytes.substr(headEnd + 4);
    requestframing::ChunkedBody whole;
    const requestframing::ChunkedBody::State atOnce = whole.scan(body);
    requestframing::ChunkedBody pieces;
    requestframing::ChunkedBody::State state = requestframing::ChunkedBody::State::More;
    for (size_t seen = 0, step = 0; state == requestframing::ChunkedBody::State::More && seen < body.size();
         ++step) {
        seen = std::min(body.size(), seen + 1 + static_cast<unsigned char>(bytes[step % bytes.size()]) % 7);
        state = pieces.scan(body.substr(0, seen));
    }
    if (state != atOnce)
        std::abort();
    // The trailer fields the server drops end right before the body's last CRLF.
    if (atOnce == requestframing::ChunkedBody::State::Whole &&
        (whole.wireBytes() != pieces.wireBytes() || whole.wireBytes() > body.size() ||
         whole.dataBytes() > whole.wireBytes() || whole.trailerBytes() != pieces.trailerBytes() ||
         whole.trailerAt() + whole.trailerBytes() + 2 != whole.wireBytes()))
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
    checkFraming(input);
    server->clearRecords();
    return 0;
}
