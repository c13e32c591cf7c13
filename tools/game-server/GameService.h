#pragma once
// The game server's protocol over a GameWorld: an encoded request envelope in,
// an encoded reply out. No network here, so the whole request path can be
// fuzzed and tested as a function of the body bytes.
//
// Envelope checks answer with the protocol's reply codes: a body that does not
// decode to a JSON object (one that inflates past kMaxRequestInflatedBytes,
// RequestCodec.h, or holds more than a request's budget, kRequestJSONBudget in
// net/json/JSONBudget.h, among them) -1, no act (or an act with characters no act has)
// -3, no "deviceInfo" -4, no "appInfo" -5, no "uuid" -6; an act the world does
// not know -3. An act that fails inside the server (a database error) is
// rolled back and answered -7, which the game shows as the server's fault.
// Every reply carries "retCode", "serverTime" and "reqAct".
// Thread-safe (the world serialises the acts).
//
// A body may be read within a share of the memory the requests being read
// share (RequestMemory.h): before it is decoded, and again before its text is
// parsed, the share is made to hold the most that step can hold; one it cannot
// hold is dropped unanswered, the share marked refused.
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "net/json/JSONNode.h"
#include "tools/fixture-server/RequestMemory.h"
#include "tools/game-server/GameWorld.h"

class GameService {
public:
    // codecKey: the 8-character key of the request codec (the game's own
    // configured key when empty).
    explicit GameService(GameWorld& world, std::string codecKey = "");

    // Body bytes of a POST to the game server's base path -> reply body bytes.
    // Never throws. `act`, when given, gets the act the envelope named ("" for
    // an envelope refused before its act was read). When `stop` is given and
    // set while the body is decoded and read, it is dropped unanswered (""):
    // the server is going, and its stop does not wait for a large body. With
    // a `share`, which may hold some already (the body's copy), the body is
    // read within it: "" when it cannot hold what a step needs.
    //
    // `refuse`, when given, is asked with every act that passed the envelope
    // checks before the world answers it: a status it returns refuses the act
    // with that status (GameWorld::refusedAs), the world untouched.
    using Refuser = std::function<std::optional<long long>(const std::string& act)>;
    std::string handleBody(std::string_view body, std::string* act = nullptr,
                           const std::atomic<bool>* stop = nullptr, RequestMemory::Share* share = nullptr,
                           const Refuser& refuse = {});
    // The same on decoded text: envelope JSON text -> reply JSON (null when
    // dropped for a stop).
    JSONNode handleEnvelopeText(std::string_view text, const std::atomic<bool>* stop = nullptr,
                                const Refuser& refuse = {});

    // Called with every act that passed the envelope checks and its params,
    // before the world answers it, on the thread that handles the request
    // (tests keep a journal of what the server saw). Empty: none.
    using ActObserver = std::function<void(const std::string& act, const JSONNode& params)>;
    void setActObserver(ActObserver observer);
    // What the calling thread keeps for its next reply let go (its reply
    // text's buffer, the codec's buffers): for a worker gone idle after a
    // burst.
    static void releaseThreadBuffers();
    // The codec key replies are encoded with.
    const std::string& codecKey() const { return m_key; }

private:
    JSONNode reply(int retCode, const std::string& act, const JSONNode& retData);
    GameWorld& m_world;
    std::string m_key;
    std::mutex m_observerLock;
    ActObserver m_observer;
};
