#include "net/codec/RequestCodec.h"

#include "net/config/GameConfig.h"

std::string encodeRequestBody(std::string_view json, std::string_view key) {
    const std::string inner = desEncrypt(json, key);
    const std::string wrapped = base64Encode(inner.data(), inner.size());
    const std::string outer = desEncrypt(rawDeflate(wrapped), key);
    return base64Encode(outer.data(), outer.size());
}

std::string decodeResponseBody(std::string_view body, std::string_view key, size_t inflateLimit) {
    const std::string wrapped = rawInflate(desDecrypt(base64Decode(body), key), inflateLimit);
    return desDecrypt(base64Decode(wrapped), key);
}

std::string encodeRequestBody(std::string_view json) {
    return encodeRequestBody(json, GameConfig::shared().get(GameConfig::kCodecKey));
}

std::string decodeResponseBody(std::string_view body) {
    return decodeResponseBody(body, GameConfig::shared().get(GameConfig::kCodecKey));
}
