#include "tools/game-server/GameService.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "net/codec/RequestCodec.h"
#include "net/config/GameConfig.h"
#include "net/json/JSONBudget.h"

namespace {
// The reply code of an act the server could not carry out (its database
// failed): the game shows it as the server's fault ("服务器维护中...").
constexpr int kServerFault = -7;
// A reply text buffer above this size is let go after its reply.
constexpr size_t kKeptReplyText = 2u * 1024u * 1024u;
// What the reader holds at most for each value, the name of an object's entry
// among it (its peaks measured 37 to 107 bytes), and for its own stack.
constexpr size_t kMostBytesPerValue = 128;
constexpr size_t kReaderStack = 64u << 10;

// The most reading a request's text holds beside the text: its strings, which
// may hold half as much again as the text while they grow, and its values.
size_t mostHeldReading(std::string_view text) {
    // Every value but the document is an entry of a container, which begins
    // after a '[', a ',' or a ':' (counted anywhere: more only sets aside more).
    size_t marks = 1;
    for (const char c : text)
        marks += c == '[' || c == ',' || c == ':';
    const size_t values = std::min(kRequestJSONBudget.values, marks);
    return text.size() + text.size() / 2 + values * kMostBytesPerValue + kReaderStack;
}

// The client %XX-unescapes replies after decoding: a literal "%" travels as "%25".
void escapePercents(std::string& text) {
    size_t at = text.find('%');
    if (at == std::string::npos)
        return; // most replies
    std::string out(text, 0, at);
    out.reserve(text.size() + 16);
    for (; at < text.size(); ++at) {
        if (text[at] == '%')
            out += "%25";
        else
            out += text[at];
    }
    text.swap(out);
}

bool isActPath(const std::string& act) {
    if (act.empty() || act.size() > 64)
        return false;
    for (char c : act)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/'))
            return false;
    return true;
}
// Each thread writes its replies into one kept buffer: a reply with a long
// card list would otherwise grow a fresh one by doubling every time.
std::string& replyText() {
    static thread_local std::string json;
    return json;
}
} // namespace

GameService::GameService(GameWorld& world, std::string codecKey)
    : m_world(world), m_key(std::move(codecKey)) {
    if (m_key.empty())
        m_key = GameConfig::shared().get(GameConfig::kCodecKey);
}

JSONNode GameService::reply(int retCode, const std::string& act, const JSONNode& retData) {
    JSONNode root = JSONNode::object();
    root.push_back("retCode", JSONNode(retCode));
    root.push_back("serverTime", JSONNode(m_world.now()));
    root.push_back("reqAct", JSONNode(act));
    root.push_back("retData", retData);
    return root;
}

JSONNode GameService::handleEnvelopeText(std::string_view text, const std::atomic<bool>* stop,
                                         const Refuser& refuse) {
    std::string error;
    // A request past its budget is refused as it is read, having built no more;
    // the cipher's zero padding after the envelope is the reader's to skip.
    std::optional<JSONNode> envelope = JSONNode::parse(text, &error, kRequestJSONBudget, stop);
    if (stop && stop->load())
        return JSONNode();
    if (!envelope || !envelope->isObject()) {
        std::fprintf(stderr, "game-server: a request that is no envelope (%s)\n", error.c_str());
        return reply(-1, "", JSONNode());
    }
    const JSONNode actNode = envelope->find("act");
    const std::string act = actNode.isString() ? actNode.asString() : "";
    if (!isActPath(act)) {
        std::fprintf(stderr, "game-server: a request without a usable act\n");
        return reply(-3, "", JSONNode());
    }
    const JSONNode device = envelope->find("deviceInfo");
    const JSONNode uuid = device.find("uuid");
    const int fault = !device.isObject()                                                            ? -4
                      : !envelope->find("appInfo").isObject()                                       ? -5
                      : !uuid.isString() || uuid.asString().empty() || uuid.asString().size() > 128 ? -6
                                                                                                    : 0;
    if (fault != 0) {
        std::fprintf(stderr, "game-server: %s refused: envelope fault %d\n", act.c_str(), fault);
        return reply(fault, act, JSONNode());
    }
    if (!GameWorld::knowsAct(act)) {
        std::fprintf(stderr, "game-server: unknown act %s\n", act.c_str());
        return reply(-3, act, JSONNode());
    }
    {
        std::lock_guard<std::mutex> lock(m_observerLock);
        if (m_observer)
            m_observer(act, envelope->find("params"));
    }
    if (refuse)
        if (const std::optional<long long> status = refuse(act)) {
            std::fprintf(stderr, "game-server: %s refused on demand with status %lld\n", act.c_str(),
                         *status);
            ActReply refusal = m_world.refusedAs(uuid.asString(), *status);
            return reply(refusal.retCode, act, refusal.retData);
        }
    try {
        ActReply answer = m_world.answer(uuid.asString(), act, envelope->find("params"));
        return reply(answer.retCode, act, answer.retData);
    } catch (const std::exception& failure) {
        // The act was rolled back; the player may try again. The request was
        // sound, so the game must not show it as a broken one (-1).
        std::fprintf(stderr, "game-server: %s failed: %s\n", act.c_str(), failure.what());
        return reply(kServerFault, act, JSONNode());
    }
}

void GameService::releaseThreadBuffers() {
    std::string().swap(replyText());
    releaseCodecBuffers();
}

void GameService::setActObserver(ActObserver observer) {
    std::lock_guard<std::mutex> lock(m_observerLock);
    m_observer = std::move(observer);
}

std::string GameService::handleBody(std::string_view body, std::string* act, const std::atomic<bool>* stop,
                                    RequestMemory::Share* share, const Refuser& refuse) {
    RequestMemory::Share unbounded(nullptr);
    RequestMemory::Share& within = share ? *share : unbounded;
    const size_t besides = within.held();
    if (!within.hold(besides + mostHeldDecoding(body.size(), kMaxRequestInflatedBytes)))
        return {};
    const std::string text = decodeResponseBody(body, m_key, kMaxRequestInflatedBytes, stop);
    if (!within.hold(besides + text.capacity() + mostHeldReading(text)))
        return {};
    const JSONNode root = handleEnvelopeText(text, stop, refuse);
    if (!root.exists())
        return {};
    if (act)
        *act = root.find("reqAct").asString();
    std::string& json = replyText();
    json.clear();
    root.writeTo(json);
    escapePercents(json);
    std::string reply = encodeRequestBody(json, m_key);
    if (json.capacity() > kKeptReplyText)
        std::string().swap(json);
    return reply;
}
