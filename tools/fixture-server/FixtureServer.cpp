#include "tools/fixture-server/FixtureServer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>
#include <zlib.h>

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

// The HTTP library always writes HTTP/1.1 status lines and never drops a
// connection on purpose; those two misbehaviours write to the connection's
// socket directly. It is found by the ports the request arrived on.
int connectionSocket(const httplib::Request& req) {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int found = -1;
    while (dirent* entry = readdir(dir)) {
        int fd = std::atoi(entry->d_name);
        if (fd <= 2)
            continue;
        sockaddr_in local{}, peer{};
        socklen_t localLen = sizeof local, peerLen = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0 ||
            local.sin_family != AF_INET)
            continue;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0)
            continue;
        if (ntohs(local.sin_port) == req.local_port && ntohs(peer.sin_port) == req.remote_port) {
            found = fd;
            break;
        }
    }
    closedir(dir);
    return found;
}

void writeRawAndClose(const httplib::Request& req, const std::string& bytes) {
    int fd = connectionSocket(req);
    if (fd < 0) {
        std::fprintf(stderr, "fixture-server: connection of %s not found\n", req.path.c_str());
        return;
    }
    // The server's sockets never block: a full one is waited for here.
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd entry{fd, POLLOUT, 0};
            if (::poll(&entry, 1, 5000) > 0)
                continue;
        }
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    ::shutdown(fd, SHUT_RDWR);
}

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
size_t amountOr(long long amount, long long fallback) {
    return static_cast<size_t>(amount > 0 ? amount : fallback);
}
} // namespace

std::optional<FixtureMisbehaviour> fixtureMisbehaviourByName(const std::string& name) {
    static const std::map<std::string, FixtureMisbehaviour> names = {
        {"none", FixtureMisbehaviour::None},
        {"http10", FixtureMisbehaviour::Http10},
        {"503", FixtureMisbehaviour::Status503},
        {"empty", FixtureMisbehaviour::EmptyBody},
        {"undecodable", FixtureMisbehaviour::UndecodableBody},
        {"delay", FixtureMisbehaviour::Delay},
        {"drop", FixtureMisbehaviour::DropConnection},
        {"huge", FixtureMisbehaviour::HugeBody},
        {"huge-unsized", FixtureMisbehaviour::HugeUnsized},
        {"trickle", FixtureMisbehaviour::Trickle},
        {"lying-length", FixtureMisbehaviour::LyingLength},
        {"bomb", FixtureMisbehaviour::DeflateBomb},
        {"status", FixtureMisbehaviour::BadStatus},
    };
    auto it = names.find(name);
    if (it == names.end())
        return std::nullopt;
    return it->second;
}

FixtureServer::FixtureServer(std::string contentDir) : m_contentDir(std::move(contentDir)) {}

FixtureServer::~FixtureServer() {
    stop();
}

std::string FixtureServer::defaultContentDir() {
    return QM_FIXTURE_CONTENT_DIR;
}

bool FixtureServer::start(int port) {
    if (m_server)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = false;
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
    BoundedServer& bounded = *made;
    m_server = std::move(made);
    // Made for each start: the one before was stopped with its server.
    m_index = std::make_unique<ResourceIndex>(m_contentDir + "/res");
    serverprogram::postWholeBodies(
        bounded, "/quilmoraServerVyn/",
        [this](const httplib::Request& req, httplib::Response& res) { handleEnvelope(req, res); });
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

    m_port = serveOnLoopback(*m_server, port, m_thread);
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
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
    }
    m_stopping.notify_all();
    m_index->stop();
    stopServing(*m_server, m_thread);
    m_server.reset();
    m_port = -1;
}

std::string FixtureServer::host() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

void FixtureServer::misbehave(const std::string& actOrPath, FixtureMisbehaviour how, long long amount) {
    // A bomb is made now, not while a client waits for it.
    if (how == FixtureMisbehaviour::DeflateBomb)
        deflateBomb(amountOr(amount, 256ll << 20));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_behaviours[actOrPath] = Behaviour{how, amount};
}

void FixtureServer::behave(const std::string& actOrPath) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_behaviours.erase(actOrPath);
}

void FixtureServer::behaveAll() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_behaviours.clear();
}

void FixtureServer::setReply(const std::string& act, const JSONNode& reply) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replies[act] = reply.duplicate();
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

FixtureServer::Behaviour FixtureServer::behaviourOf(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_behaviours.find(key);
    return it == m_behaviours.end() ? Behaviour{} : it->second;
}

bool FixtureServer::holdFor(long long delayMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_held;
    const bool held =
        !m_stopping.wait_for(lock, std::chrono::milliseconds(delayMs), [this] { return m_stopped; });
    --m_held;
    return held;
}

int FixtureServer::heldReplies() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_held;
}

bool FixtureServer::misbehaveBefore(const std::string& key, const httplib::Request& req,
                                    httplib::Response& res, const std::string& body,
                                    const std::string& contentType) {
    const Behaviour behaviour = behaviourOf(key);
    switch (behaviour.how) {
    case FixtureMisbehaviour::None:
        return false;
    case FixtureMisbehaviour::Delay:
        if (!holdFor(behaviour.amount)) {
            res.status = 503;
            return true;
        }
        return false;
    case FixtureMisbehaviour::Status503:
        res.status = 503;
        res.set_content("Service Unavailable", "text/plain");
        return true;
    case FixtureMisbehaviour::EmptyBody:
        res.status = 200;
        return true;
    case FixtureMisbehaviour::UndecodableBody:
        res.status = 200;
        res.set_content("@@ this is not an encoded reply @@", kEncoded);
        return true;
    case FixtureMisbehaviour::Http10:
        writeRawAndClose(req, "HTTP/1.0 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: " +
                                  std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        return true;
    case FixtureMisbehaviour::DropConnection:
        writeRawAndClose(req, "");
        return true;
    case FixtureMisbehaviour::HugeBody:
        res.status = 200;
        serveFiller(res, amountOr(behaviour.amount, 200ll << 20), true);
        return true;
    case FixtureMisbehaviour::HugeUnsized:
        res.status = 200;
        serveFiller(res, amountOr(behaviour.amount, 1ll << 30), false);
        return true;
    case FixtureMisbehaviour::Trickle: {
        res.status = 200;
        auto bytes = std::make_shared<std::string>(body);
        res.set_content_provider(bytes->size(), contentType,
                                 [this, bytes](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset > 0 && !holdFor(1000))
                                         return false;
                                     return sink.write(bytes->data() + offset, 1);
                                 });
        return true;
    }
    case FixtureMisbehaviour::LyingLength:
        writeRawAndClose(req, "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: " +
                                  std::to_string(body.size() + 1000) + "\r\n\r\n" + body);
        return true;
    case FixtureMisbehaviour::DeflateBomb:
        res.status = 200;
        res.set_content(deflateBomb(amountOr(behaviour.amount, 256ll << 20)), kEncoded);
        return true;
    case FixtureMisbehaviour::BadStatus:
        res.status = static_cast<int>(amountOr(behaviour.amount, 500));
        res.set_content(body, contentType);
        return true;
    }
    return false;
}

void FixtureServer::serveFiller(httplib::Response& res, size_t size, bool withLength) {
    // Made as it is sent, never held whole: the server must not be the one
    // that runs out of memory.
    auto piece = std::make_shared<std::string>(64 * 1024, 'A');
    auto send = [size, piece](size_t offset, httplib::DataSink& sink) {
        if (offset >= size) {
            sink.done();
            return true;
        }
        // The library asks this before each piece only of a reply with a
        // length; asked here too, each piece waits for the client to take the
        // last, and the server keeps none of them for a client slow to read.
        if (!sink.is_writable())
            return false;
        return sink.write(piece->data(), std::min(piece->size(), size - offset));
    };
    if (withLength)
        res.set_content_provider(
            size, "application/octet-stream",
            [send](size_t offset, size_t, httplib::DataSink& sink) { return send(offset, sink); });
    else
        res.set_content_provider("application/octet-stream", send);
}

std::string FixtureServer::deflateBomb(size_t inflated) {
    const std::string key = codecKey();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (auto found = m_bombs.find(inflated); found != m_bombs.end())
            return found->second;
    }
    // The inner text of a reply of blanks: DES of blank blocks, in Base64, has a
    // period of 32 characters, so it is fed to the compressor piece by piece
    // without ever being held whole.
    const std::string period = base64Encode(desEncrypt(std::string(24, ' '), key).data(), 24);
    std::string piece;
    while (piece.size() < 64 * 1024)
        piece += period;
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string deflated;
    unsigned char out[64 * 1024];
    size_t fed = 0;
    while (true) {
        const bool last = fed + piece.size() >= inflated;
        const size_t take = last ? inflated - fed : piece.size();
        stream.next_in = reinterpret_cast<Bytef*>(piece.data());
        stream.avail_in = static_cast<uInt>(take);
        do {
            stream.next_out = out;
            stream.avail_out = sizeof out;
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            deflated.append(reinterpret_cast<char*>(out), sizeof out - stream.avail_out);
        } while (stream.avail_out == 0);
        fed += take;
        if (last)
            break;
    }
    deflateEnd(&stream);
    const std::string outer = desEncrypt(deflated, key);
    std::string body = base64Encode(outer.data(), outer.size());
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bombs[inflated] = body;
    return body;
}

JSONNode FixtureServer::replyFor(const std::string& act) {
    JSONNode reply;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_replies.find(act);
        if (it != m_replies.end())
            reply = it->second.duplicate();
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
    if (!reply.has("serverTime"))
        reply.push_back("serverTime", JSONNode(serverTime));
    if (!reply.has("reqAct"))
        reply.push_back("reqAct", JSONNode(act));
    return reply;
}

FixtureServer::Answer FixtureServer::answerEnvelope(const std::string& requestBody) {
    const std::string key = codecKey();
    std::string text = decodeResponseBody(requestBody, key, kMaxRequestInflatedBytes);
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    std::optional<JSONNode> envelope = JSONNode::parse(text, nullptr, kRequestJSONBudget);

    Answer answer;
    auto encode = [&](const JSONNode& reply) { return encodeRequestBody(percentEscape(reply.write()), key); };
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
    ScopedCount counting(m_mutex, m_open, m_maxOpen);
    const Answer answer = answerEnvelope(req.body);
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
    if (behaviourOf(req.path).how != FixtureMisbehaviour::None) {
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
    const long long page = req.has_param("page") ? std::atoll(req.get_param_value("page").c_str()) : 0;
    JSONNode reply = JSONNode::object();
    reply.push_back("pages", JSONNode(static_cast<long long>(pages.size())));
    reply.push_back("page", JSONNode(page));
    JSONNode results = page >= 0 ? pages.at(static_cast<size_t>(page)) : JSONNode();
    reply.push_back("results", results.isArray() ? results : JSONNode::array());
    const std::string body = reply.write();
    if (misbehaveBefore(req.path, req, res, body, kJson))
        return;
    res.set_content(body, kJson);
}
