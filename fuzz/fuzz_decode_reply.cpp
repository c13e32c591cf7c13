// Fuzzes everything a reply body goes through: the transport decoder, the
// %XX unescape and the JSON reader; and the JSON reader on its own, since
// random bytes seldom survive the decoder. Whatever parses must be written and
// read back to the very same text.
#include "net/codec/RequestCodec.h"
#include "net/json/JSONNode.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

const std::string kKey = "Fz3kQ8pw";

void checkDocument(std::string_view text) {
    std::optional<JSONNode> root = JSONNode::parse(text);
    if (!root)
        return;
    const std::string written = root->write();
    std::optional<JSONNode> again = JSONNode::parse(written);
    if (!again || again->write() != written)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    checkDocument(urlUnescape(decodeResponseBody(input, kKey)));
    checkDocument(input);

    // The decoder is the encoder's reverse: the text comes back before its padding.
    if (size <= 4096) {
        const std::string back = decodeResponseBody(encodeRequestBody(input, kKey), kKey);
        if (back.size() != (size + 7) / 8 * 8 || back.compare(0, size, input) != 0)
            std::abort();
    }
    return 0;
}
