// A 5 MB game-server reply (a long card bag) through the whole request path
// against the local fixture server on 127.0.0.1: the worker receives, decodes
// and parses it; the main thread only hands the tree to the owner, who keeps
// nothing. Reports the longest single pass of the main-thread queue while
// the request runs (a frame's worth of work for the director), beside the
// round trip.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/support/CCMainThreadQueue.h"
#include "net/com/RequestClasses.h"
#include "net/config/GameConfig.h"
#include "net/http/CurlHttp.h"
#include "net/json/JSONNode.h"
#include "tools/fixture-server/FixtureServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// The reply envelope with a card bag of about `bytes` of JSON.
JSONNode largeReply(size_t bytes) {
    JSONNode bag = JSONNode::array();
    size_t size = 0;
    for (int i = 0; size < bytes; ++i) {
        JSONNode card = JSONNode::object();
        card.push_back("card_index", JSONNode(i));
        card.push_back("card_id", JSONNode(1000 + i * 7));
        JSONNode values = JSONNode::object();
        values.push_back("cardName", JSONNode("\xE7\x81\xAB\xE9\xBE\x99"));
        values.push_back("attackForce", JSONNode(350 + i));
        values.push_back("restore", JSONNode(120.5));
        values.push_back("HP", JSONNode(2100 + i * 3));
        values.push_back("isEvolution", JSONNode(i % 2 == 0));
        values.push_back("skill", JSONNode("a skill's description, as long as the cards' are"));
        card.push_back("cardData", values);
        size += card.write().size() + 1;
        bag.push_back(card);
    }
    JSONNode retData = JSONNode::object();
    retData.push_back("userBag", bag);
    JSONNode reply = JSONNode::object();
    reply.push_back("retCode", JSONNode(0));
    reply.push_back("retData", retData);
    return reply;
}

class Owner : public CurlHttpDelegate {
public:
    void onReply(int, JSONNode& root) override {
        cards = root.find("retData").find("userBag").size();
        done = true;
    }
    size_t cards = 0;
    bool done = false;
};

void BM_LargeReplyMainThreadStall(benchmark::State& state) {
    FixtureServer server;
    if (!server.start()) {
        state.SkipWithError("the fixture server did not start");
        return;
    }
    GameConfig::shared().setOverride(GameConfig::kGameServerHost, server.host());
    const JSONNode reply = largeReply(static_cast<size_t>(state.range(0)) * 1024 * 1024);
    server.setReply("log/share", reply);
    const size_t jsonBytes = reply.write().size();
    double longestMs = 0;
    size_t cards = 0;
    for (auto _ : state) {
        Owner owner;
        auto* request = new LogCom();
        request->act = "log/share";
        request->delegate = &owner;
        request->request();
        const Clock::time_point limit = Clock::now() + std::chrono::seconds(60);
        // Until the request is gone: whatever it leaves to the main thread counts.
        while ((!owner.done || CurlHttp::getLiveCount() > 0) && Clock::now() < limit) {
            const Clock::time_point start = Clock::now();
            const int ran = CCMainThreadQueue::sharedQueue()->drain();
            longestMs =
                std::max(longestMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            if (ran == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!owner.done) {
            state.SkipWithError("no reply within a minute");
            break;
        }
        cards = owner.cards;
    }
    GameConfig::shared().clearOverride(GameConfig::kGameServerHost);
    state.counters["longest_stall_ms"] = longestMs;
    state.counters["reply_MB"] = static_cast<double>(jsonBytes) / (1024.0 * 1024.0);
    state.counters["cards"] = static_cast<double>(cards);
}
BENCHMARK(BM_LargeReplyMainThreadStall)->Arg(5)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
