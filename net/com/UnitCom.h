#pragma once
// UnitCom: a request to the game server. Every game request is a POST of one
// encoded JSON envelope to the game server's base URL; the act travels inside:
//   {"act":..,"serverTime":..,"params":..,"deviceInfo":{..},"appInfo":{..}}
// written compactly in exactly that order. The reply is decoded the same way
// (decodeResponseBody, then urlUnescape) before it is parsed.
//
// Ownership as for every CurlHttp: made with new, handed to TelCom::send, never
// touched again by the sender.
#include <cstddef>
#include <string>

#include "net/http/CurlHttp.h"
#include "net/json/JSONNode.h"

// "http://" + the game server's host (GameConfig "game_server_host") + "/quilmoraServerVyn/".
std::string gameServerBaseUrl();

class UnitCom : public CurlHttp {
public:
    explicit UnitCom(const std::string& baseUrl);

    // Replaces the parameters (shared with the caller, not copied). A request
    // without parameters sends "params" as null.
    void setParams(const JSONNode& params);
    const JSONNode& getParams() const { return m_params; }

    // Builds and encodes the envelope into postData.
    // Without a usable codec key or a game server host in the configuration,
    // or with a body past kMaxRequestBodyBytes, the request is not sent and
    // ends with -12 (logged with the reason).
    void prepare() override;
    // Runs on the request's worker, with the codec key and the reply limit
    // prepare() read. The inner text may inflate to at most twice the reply
    // limit; a bomb decodes to "" (-9).
    std::string decodeBody(const std::string& body) override;
    std::string encodeBody(const std::string& text) override;

    // The envelope text prepare() encodes (also for tests).
    std::string buildEnvelopeText();

protected:
    JSONNode m_params;

private:
    std::string m_replyKey;
    size_t m_inflateLimit = 0;
};

// The "serverTime" member: whole seconds of the registry's server clock.
JSONNode buildServerTime();
// A new "appInfo" object: {"appName":..,"version":..,"type":1}.
JSONNode buildAppInfo();
