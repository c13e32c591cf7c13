#include "net/com/UnitCom.h"

#include "net/codec/RequestCodec.h"
#include "net/com/DeviceInfo.h"
#include "net/config/GameConfig.h"
#include "net/session/TelCom.h"

std::string gameServerBaseUrl() {
    return "http://" + GameConfig::shared().gameServerHost() + "/quilmoraServerVyn/";
}

UnitCom::UnitCom(const std::string& baseUrl) : CurlHttp(baseUrl, false, "POST", "", HeaderMap(), nullptr) {}

void UnitCom::setParams(const JSONNode& params) {
    m_params = params;
}

std::string UnitCom::buildEnvelopeText() {
    JSONNode envelope = JSONNode::object();
    envelope.push_back("act", JSONNode(act));
    envelope.push_back("serverTime", buildServerTime());
    // A default handle is JSON null, so a request without parameters sends null.
    envelope.push_back("params", m_params);
    envelope.push_back("deviceInfo", buildDeviceInfo());
    envelope.push_back("appInfo", buildAppInfo());
    std::string text;
    text.reserve(1024);
    envelope.writeTo(text);
    return text;
}

void UnitCom::prepare() {
    // A request that cannot be encoded (or has nowhere to go) is not sent: the
    // server could only answer it with "decode failed".
    GameConfig& config = GameConfig::shared();
    if (!config.hasUsableCodecKey()) {
        refuseToSend("the configuration's \"codec_key\" is missing or unusable");
        return;
    }
    if (config.gameServerHost().empty()) {
        refuseToSend("the configuration's \"game_server_host\" is missing or not host:port");
        return;
    }
    postData = encodeBody(buildEnvelopeText());
    if (postData.size() > kMaxRequestBodyBytes)
        refuseToSend("its body of " + std::to_string(postData.size()) + " bytes is past the limit of " +
                     std::to_string(kMaxRequestBodyBytes));
    // For the reply, decoded on the worker. The inner text is Base64 of the
    // JSON, a third longer; twice the reply limit leaves room for any honest
    // reply and stops a deflate bomb early.
    m_replyKey = config.get(GameConfig::kCodecKey);
    m_inflateLimit = 2 * CurlHttp::configuredReplyLimit();
}

std::string UnitCom::decodeBody(const std::string& body) {
    return urlUnescape(decodeResponseBody(body, m_replyKey, m_inflateLimit));
}

std::string UnitCom::encodeBody(const std::string& text) {
    return encodeRequestBody(text);
}

JSONNode buildServerTime() {
    return JSONNode(static_cast<long long>(TelCom::shared()->getServerTime()));
}

JSONNode buildAppInfo() {
    JSONNode info = JSONNode::object();
    info.push_back("appName", JSONNode(GameConfig::shared().get(GameConfig::kBundleDisplayName)));
    info.push_back("version", JSONNode(GameConfig::shared().get(GameConfig::kBundleVersion)));
    info.push_back("type", JSONNode(1));
    return info;
}
