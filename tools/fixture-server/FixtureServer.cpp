/*
 * Serves canned game replies over HTTP on loopback, with the option of spoiling them. start() sets
 * the limits, registers the routes and then begins to serve; stop() undoes this in an order that
 * lets waiting replies go first. An envelope is decoded, parsed, recorded and checked, then
 * answered from a reply set by a test or from a content file, and encoded with the same key.
 * Handlers make the normal reply first and then offer it to the misbehaviours, which may send
 * something else. Handlers run on worker threads, so replies, records, key, time and counters are
 * shared under m_mutex.
 */
#include "tools/fixture-server/FixtureServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <httplib.h>

#include "net/codec/RequestCodec.h"
#include "net/config/GameConfig.h"
#include "net/json/JSONBudget.h"
#include "net/json/JSONFile.h"
#include "tools/fixture-server/BoundedServer.h"
#include "tools/fixture-server/ResourceIndex.h"
#include "tools/fixture-server/ServerProgram.h"

namespace fs = std::filesystem;

namespace {
const char* const kJson = "application/json";
const char* const kEncoded = "text/plain";

using serverprogram::readFile;
using serverprogram::serveOnLoopback;
using serverprogram::stopServing;

// The server's replies are %XX-unescaped by the client after decoding, so a
// literal "%" must travel as "%25".
std::string percentEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '%')
            out += "%25";
        else
            out += c;
    }
    return out;
}

// Counts a request as open for the lifetime of the object, so each return path of a handler lowers
// the count again. The peak is updated under the same lock as the count, or two requests arriving
// together could miss it. The mutex is not recursive: neither end may run while the caller holds
// it.
class ScopedCount {
public:
    ScopedCount(std::mutex& mutex, int& open, int& maxOpen) : m_mutex(mutex), m_open(open) {
        std::lock_guard<std::mutex> lock(m_mutex);
        maxOpen = std::max(maxOpen, ++m_open);
    }
    ~ScopedCount() {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_open;
    }

private:
    std::mutex& m_mutex;
    int& m_open;
};
} // namespace

FixtureServer::FixtureServer(std::string contentDir) : m_contentDir(std::move(contentDir)) {}

// The route handlers capture `this`, so serving has to end before the members go.
FixtureServer::~FixtureServer() {
    stop();
}

std::string FixtureServer::defaultContentDir() {
    return QM_FIXTURE_CONTENT_DIR;
}

bool FixtureServer::start(int port) {
    // A running server has to be stopped before it can be started again.
    if (m_server)
        return false;
    // Lifts the stopped state an earlier stop() left behind; with it in place, each held reply
    // would be cut short at once.
    m_misbehaviours.start();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The configured key is read here, on the starting thread: the
        // server's workers never read the configuration or the environment.
        m_configuredKey = GameConfig::shared().get(GameConfig::kCodecKey);
    }
    BoundedServer::Limits limits;
    limits.name = "fixture-server";
    // Enough workers that held replies never queue the requests behind them,
    // acts and the other paths each.
    limits.workers = 16;
    limits.ownPath = "/quilmoraServerVyn/";
    limits.ownWorkers = 16;
    limits.bodyBytes = kMaxRequestBodyBytes;
    limits.arrival = m_arrivalLimit;
    auto made = std::make_unique<BoundedServer>(limits);
    // The move below hands over ownership only. The object stays where it is, so this reference
    // remains good for the calls that need the BoundedServer type.
    BoundedServer& bounded = *made;
    m_server = std::move(made);
    // Made for each start: the one before was stopped with its server.
    m_index = std::make_unique<ResourceIndex>(m_contentDir + "/res");
    serverprogram::postWholeBodies(bounded, "/quilmoraServerVyn/",
                                   [this](const httplib::Request& req, httplib::Response& res,
                                          RequestMemory::Share&) { handleEnvelope(req, res); });
    // Registered before the pattern route below, which matches this path as well: the library
    // takes the first route that fits.
    m_server->Get("/dlcVyn/res/meta.json",
                  [this](const httplib::Request& req, httplib::Response& res) { handleMeta(req, res); });
    m_server->Get(R"(/dlcVyn/res/(.+))",
                  [this](const httplib::Request& req, httplib::Response& res) { handleResource(req, res); });
    m_server->Get("/notice.php",
                  [this](const httplib::Request& req, httplib::Response& res) { handleNotice(req, res); });
    // The store's lookup: content/lookup.json as it stands (any app id).
    m_server->Get("/cn/lookup", [this](const httplib::Request& req, httplib::Response& res) {
        std::optional<std::string> text = readFile(fs::path(m_contentDir) / "lookup.json");
        if (!text) {
            res.status = 404;
            return;
        }
        if (misbehaveBefore(req.path, req, res, *text, kJson))
            return;
        res.set_content(*text, kJson);
    });

    // Serving begins only once the routes are in place. The port kept is the one reported back,
    // since a request for port 0 leaves the choice to the system.
    m_port = serveOnLoopback(*m_server, port, m_thread);
    // Dropping the server here lets start() be tried again, perhaps with another port.
    if (m_port <= 0) {
        m_server.reset();
        m_port = -1;
        return false;
    }
    return true;
}

void FixtureServer::stop() {
    if (!m_server)
        return;
    // Held replies are released first: a worker waiting out a long delay would otherwise keep its
    // request open while the server is being stopped.
    m_misbehaviours.stop();
    m_index->stop();
    stopServing(*m_server, m_thread);
    m_server.reset();
    m_port = -1;
}

std::string FixtureServer::host() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

// The default size here has to match the one in Misbehaviours::apply(), because finished bombs are
// looked up by size and key. If the key is changed after this call, the lookup fails and the bomb
// is made during the reply after all.
void FixtureServer::misbehave(const std::string& actOrPath, FixtureMisbehaviour how, long long amount,
                              long long times) {
    // A bomb is made now, not while a client waits for it.
    if (how == FixtureMisbehaviour::DeflateBomb)
        m_misbehaviours.deflateBomb(static_cast<size_t>(amount > 0 ? amount : 256ll << 20), codecKey());
    m_misbehaviours.set(actOrPath, how, amount, times);
}

void FixtureServer::behave(const std::string& actOrPath) {
    m_misbehaviours.clear(actOrPath);
}

void FixtureServer::behaveAll() {
    m_misbehaviours.clearAll();
}

void FixtureServer::setReply(const std::string& act, const JSONNode& reply) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replies[act] = reply.duplicate();
    // Makes a later setReply() undo an earlier setRawReply() for the same act.
    m_rawReplies.erase(act);
}

void FixtureServer::setRawReply(const std::string& act, const JSONNode& reply) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replies[act] = reply.duplicate();
    m_rawReplies.insert(act);
}

void FixtureServer::setServerTime(long long seconds) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_serverTime = seconds;
}

void FixtureServer::setCodecKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_codecKey = key;
}

// A key set by a test wins over the configured one, which is filled in by start(). Takes m_mutex,
// so it must be called without that lock held.
std::string FixtureServer::codecKey() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_codecKey.empty() ? m_configuredKey : m_codecKey;
}

std::vector<FixtureRecord> FixtureServer::records() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records;
}

void FixtureServer::clearRecords() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.clear();
    // Requests may still be open at this moment, so the peak restarts from their number and not
    // from 0: with two open, it is 2.
    m_maxOpen = m_open;
}

int FixtureServer::openRequests() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open;
}

int FixtureServer::maxOpenRequests() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_maxOpen;
}

int FixtureServer::heldReplies() {
    return m_misbehaviours.heldReplies();
}

bool FixtureServer::misbehaveBefore(const std::string& key, const httplib::Request& req,
                                    httplib::Response& res, const std::string& body,
                                    const std::string& contentType) {
    return m_misbehaviours.apply(key, req, res, body, contentType, codecKey());
}

// A reply set by a test comes before the content file, which is read afresh for each request, so
// an edited file takes effect without a restart. A node that does not exist means there is nothing
// to answer with; a file that fails to parse ends the same way, with its error on stderr.
JSONNode FixtureServer::replyFor(const std::string& act) {
    JSONNode reply;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_replies.find(act);
        if (it != m_replies.end())
            reply = it->second.duplicate();
        // Raw replies leave before the members below are added.
        if (m_rawReplies.count(act))
            return reply;
    }
    if (!reply.exists()) {
        const fs::path file = fs::path(m_contentDir) / "acts" / (act + ".json");
        std::error_code ignored;
        if (!fs::exists(file, ignored))
            return JSONNode();
        std::string error;
        std::optional<JSONNode> parsed = readJSONFile(file.string(), &error);
        if (!parsed) {
            std::fprintf(stderr, "fixture-server: the reply of %s: %s\n", act.c_str(), error.c_str());
            return JSONNode();
        }
        reply = *parsed;
    }
    long long serverTime;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        serverTime = m_serverTime;
    }
    if (serverTime == 0)
        serverTime = static_cast<long long>(std::time(nullptr));
    // Members the reply already has are kept, so a content file can fix its own "serverTime" even
    // when setServerTime() was called.
    if (!reply.has("serverTime"))
        reply.push_back("serverTime", JSONNode(serverTime));
    if (!reply.has("reqAct"))
        reply.push_back("reqAct", JSONNode(act));
    return reply;
}

FixtureServer::Answer FixtureServer::answerEnvelope(const std::string& requestBody) {
    // Read once, so that the request and its answer use one key even if setCodecKey() is called in
    // between.
    const std::string key = codecKey();
    std::string text = decodeResponseBody(requestBody, key, kMaxRequestInflatedBytes);
    // Zero bytes left over from padding are not part of the JSON text.
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    std::optional<JSONNode> envelope = JSONNode::parse(text, nullptr, kRequestJSONBudget);

    Answer answer;
    auto encode = [&](const JSONNode& reply) { return encodeRequestBody(percentEscape(reply.write()), key); };
    // A refusal is a normal encoded reply with status 200 and a negative retCode. It fills the
    // outer `answer`, so an act read before the refusal is returned with it.
    auto refuse = [&](int code) {
        JSONNode reply = JSONNode::object();
        reply.push_back("retCode", JSONNode(code));
        answer.body = encode(reply);
        answer.refused = true;
        return answer;
    };
    if (!envelope || !envelope->isObject())
        return refuse(-1);
    answer.act = envelope->find("act").asString();
    {
        // Recorded ahead of the checks below: an envelope without an act or deviceInfo still shows
        // up in records(), while one that is not a JSON object does not.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_records.push_back(FixtureRecord{answer.act, text, *envelope});
    }
    if (answer.act.empty())
        return refuse(-3);
    if (!envelope->find("deviceInfo").isObject())
        return refuse(-4);
    if (!envelope->find("appInfo").isObject())
        return refuse(-5);
    if (!envelope->find("deviceInfo").has("uuid"))
        return refuse(-6);
    // An act names a content file: nothing that climbs out of the acts folder.
    if (answer.act.find("..") != std::string::npos || answer.act.front() == '/' ||
        answer.act.find('\0') != std::string::npos) {
        // The body stays empty and `refused` stays false, which is how handleEnvelope() tells this
        // case from a broken envelope.
        answer.status = 404;
        return answer;
    }
    JSONNode reply = replyFor(answer.act);
    if (!reply.exists()) {
        answer.status = 404;
        return answer;
    }
    answer.body = encode(reply);
    return answer;
}

void FixtureServer::handleEnvelope(const httplib::Request& req, httplib::Response& res) {
    // Covers a delay, which is waited out inside the handler. A trickled or stalled body is sent
    // after the handler returns and so is not counted here.
    ScopedCount counting(m_mutex, m_open, m_maxOpen);
    const Answer answer = answerEnvelope(req.body);
    // A refused envelope skips the misbehaviours and so uses up none of a rule's counted replies.
    // An act without content does not skip them: its rule is applied to an empty body.
    if (!answer.refused && misbehaveBefore(answer.act, req, res, answer.body, kEncoded))
        return;
    if (answer.status == 404)
        std::fprintf(stderr, "fixture-server: no content for act %s\n", answer.act.c_str());
    res.status = answer.status;
    if (!answer.body.empty())
        res.set_content(answer.body, kEncoded);
}

void FixtureServer::handleMeta(const httplib::Request& req, httplib::Response& res) {
    if (std::optional<std::string> given = readFile(fs::path(m_contentDir) / "meta.json")) {
        if (!misbehaveBefore(req.path, req, res, *given, kJson))
            res.set_content(*given, kJson);
        return;
    }
    // The pointer is moved into the reply at the end, so the misbehaviour has to read the text
    // before that.
    std::shared_ptr<const std::string> index = m_index->json();
    if (misbehaveBefore(req.path, req, res, *index, kJson))
        return;
    BoundedServer::replyWithShared(req, res, std::move(index), kJson);
}

void FixtureServer::handleResource(const httplib::Request& req, httplib::Response& res) {
    ScopedCount counting(m_mutex, m_open, m_maxOpen);
    const std::string name = req.matches[1];
    const bool offered = isOfferedResourceName(name);
    const std::string path = m_contentDir + "/res/" + name;
    const char* const type = "application/octet-stream";
    // A misbehaviour is given the file's bytes (a test's small file); a
    // normal reply sends it from the open file.
    if (m_misbehaviours.has(req.path)) {
        // A name that is not offered is never read; the misbehaviour gets an empty body for it, as
        // it does for a file that cannot be read. After a plain delay, control goes on to the
        // normal reply below.
        const std::optional<std::string> bytes = offered ? readFile(path) : std::nullopt;
        if (misbehaveBefore(req.path, req, res, bytes.value_or(""), type))
            return;
    }
    if (!offered || !BoundedServer::replyWithFile(req, res, path, type)) {
        res.status = 404;
        res.set_content("Not Found", "text/plain");
    }
}

void FixtureServer::handleNotice(const httplib::Request& req, httplib::Response& res) {
    // notice.json: {"pages": [[html, ...], ...]}; a page past the end is empty.
    JSONNode pages;
    if (std::optional<JSONNode> notice = readJSONFile((fs::path(m_contentDir) / "notice.json").string()))
        pages = notice->find("pages");
    // Pages count from 0, and text that is not a number is read as 0, which gives the first page.
    const long long page = req.has_param("page") ? std::atoll(req.get_param_value("page").c_str()) : 0;
    JSONNode reply = JSONNode::object();
    reply.push_back("pages", JSONNode(static_cast<long long>(pages.size())));
    reply.push_back("page", JSONNode(page));
    // A negative page is caught before the cast, which would turn -1 into a huge index. Its
    // results are an empty array.
    JSONNode results = page >= 0 ? pages.at(static_cast<size_t>(page)) : JSONNode();
    reply.push_back("results", results.isArray() ? results : JSONNode::array());
    const std::string body = reply.write();
    if (misbehaveBefore(req.path, req, res, body, kJson))
        return;
    res.set_content(body, kJson);
}
