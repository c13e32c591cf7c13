/*
 * Keeps the rules that spoil replies, and carries them out. A rule is parsed from an option or set
 * directly, stored by act or path, and taken by apply() once the normal reply exists; apply() then
 * either lets that reply through or puts its own in place. Some misbehaviours set the library's
 * response, some stream a body piece by piece, and others write to the socket themselves. Rules,
 * finished bombs, the stop flag and the number of held replies share one mutex, which is released
 * before a reply is built and while one is being held.
 */
#include "tools/fixture-server/Misbehaviours.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
#include "net/json/JSONNode.h"

namespace {
const char* const kEncodedReplyType = "text/plain";

// The HTTP library always writes HTTP/1.1 status lines and never drops a
// connection on purpose; those misbehaviours write to the connection's
// socket directly. It is found by the ports the request arrived on.
int connectionSocket(const httplib::Request& req) {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int found = -1;
    while (dirent* entry = readdir(dir)) {
        int fd = std::atoi(entry->d_name);
        // Skips the standard streams and also the "." and ".." entries, which atoi turns into 0.
        if (fd <= 2)
            continue;
        sockaddr_in local{}, peer{};
        socklen_t localLen = sizeof local, peerLen = sizeof peer;
        // Fails for descriptors that are not sockets, such as open files. The listening socket
        // passes here but has no peer, so it drops out at the next check.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0 ||
            local.sin_family != AF_INET)
            continue;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0)
            continue;
        // The server's port is the same for all its connections; the remote port tells them apart.
        // A client in the same process has a socket with the two ports swapped, which does not
        // match. The socket calls give ports in network byte order, hence ntohs.
        if (ntohs(local.sin_port) == req.local_port && ntohs(peer.sin_port) == req.remote_port) {
            found = fd;
            break;
        }
    }
    closedir(dir);
    return found;
}

// Writes the bytes past the library and ends the connection. The socket is shut down and not
// closed, because the descriptor still belongs to the library: closing it here would free its
// number for another connection while the library goes on using it.
void writeRawAndClose(const httplib::Request& req, const std::string& bytes) {
    int fd = connectionSocket(req);
    if (fd < 0) {
        std::fprintf(stderr, "fixture-server: connection of %s not found\n", req.path.c_str());
        return;
    }
    // The server's sockets never block: a full one is waited for here.
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a client that has gone into an error; without it, SIGPIPE
        // could end the process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd entry{fd, POLLOUT, 0};
            // After five seconds without room, n is still negative and the loop ends below with
            // the rest unsent.
            if (::poll(&entry, 1, 5000) > 0)
                continue;
        }
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    ::shutdown(fd, SHUT_RDWR);
}

// Zero and negative amounts both mean the default, so a rule written without an amount gets its
// mode's own.
size_t amountOr(long long amount, long long fallback) {
    return static_cast<size_t>(amount > 0 ? amount : fallback);
}

// Streams `size` bytes of filler, with or without a length.
void serveFiller(httplib::Response& res, size_t size, bool withLength) {
    // Made as it is sent, never held whole: the server must not be the one
    // that runs out of memory.
    auto piece = std::make_shared<std::string>(64 * 1024, 'A');
    // Called again with a growing offset until the size is reached. For 100000 bytes it sends
    // 65536, then 34464, and at offset 100000 reports the end. The piece is held by a shared
    // pointer because sending starts after serveFiller() has returned.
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

// A refusal's "retData": the status, and the player's record when the reply
// had one.
JSONNode refusalData(const JSONNode& data, long long status) {
    // An amount of 0 stands for none given and becomes status 1, while negative ones pass
    // unchanged: refuse:-3 gives status -3.
    JSONNode refused = JSONNode::object();
    refused.push_back("status", JSONNode(status != 0 ? status : 1));
    if (data.find("userData").isObject())
        refused.push_back("userData", data.find("userData"));
    return refused;
}

// An act's encoded reply as `how` spoils it, encoded again; the body as it
// was when it holds no JSON object (a refused envelope's never does here).
std::string spoiledReply(const std::string& body, FixtureMisbehaviour how, long long amount,
                         const std::string& key) {
    // The encoded text itself is cut, so the client meets the damage while decoding and not in the
    // JSON. An encoded body of 100 characters leaves as its first 50. This mode and the next two
    // need nothing from the reply and return before it is decoded.
    if (how == FixtureMisbehaviour::CutBody)
        return body.substr(0, body.size() / 2);
    if (how == FixtureMisbehaviour::EmptyObject)
        return encodeRequestBody("{}", key);
    if (how == FixtureMisbehaviour::NullReply)
        return encodeRequestBody("null", key);
    std::string text = decodeResponseBody(body, key, kMaxRequestInflatedBytes);
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    std::optional<JSONNode> reply = JSONNode::parse(text);
    if (!reply || !reply->isObject())
        return body;
    JSONNode data = reply->find("retData");
    // Done whatever retData holds now. The other modes change only a retData that is an object;
    // otherwise the reply is encoded again with its content as it was.
    if (how == FixtureMisbehaviour::EmptyRetData) {
        reply->replace("retData", JSONNode::object());
    } else if (data.isObject()) {
        if (how == FixtureMisbehaviour::Refusal)
            reply->replace("retData", refusalData(data, amount));
        else if (how == FixtureMisbehaviour::NoUserData)
            data.erase("userData");
        else if (how == FixtureMisbehaviour::NoReturn)
            data.erase("return");
    }
    // The text was %XX-escaped already: written again as it was read.
    return encodeRequestBody(reply->write(), key);
}
} // namespace

const char* const kMisbehaviourHelp =
    "  --misbehave ACT=MODE[:AMOUNT][@TIMES]\n"
    "                    ACT (or a GET path such as /notice.php) answered so,\n"
    "                    once its reply is made (the act done), for its first\n"
    "                    TIMES replies (every one without @TIMES):\n"
    "                    http10, 503, empty, undecodable, drop, trickle,\n"
    "                    lying-length: the amount is not used;\n"
    "                    delay: the reply held AMOUNT ms;\n"
    "                    stall: half the body, then nothing for AMOUNT ms\n"
    "                    (1000), then the rest;\n"
    "                    huge: a body of AMOUNT bytes with its length (200 MB);\n"
    "                    huge-unsized: AMOUNT bytes without a length (1 GB);\n"
    "                    bomb: a reply inflating to AMOUNT bytes (256 MB);\n"
    "                    status: the normal body with status AMOUNT (500);\n"
    "                    an act's reply spoiled: cut (cut in half), json-empty\n"
    "                    ({}), json-null (null), retdata-empty (retData {}),\n"
    "                    refuse (the act refused with status AMOUNT, 1,\n"
    "                    which may be below 0: refuse:-3; the game server\n"
    "                    refuses before it acts),\n"
    "                    no-userdata, no-return (that member of retData gone);\n"
    "                    none: answered normally\n";

std::optional<FixtureMisbehaviour> fixtureMisbehaviourByName(const std::string& name) {
    // Built on the first call and shared after that. A mode added here needs its line in
    // kMisbehaviourHelp as well, since the error for an unknown mode sends the user to that list.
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
        {"stall", FixtureMisbehaviour::Stall},
        {"lying-length", FixtureMisbehaviour::LyingLength},
        {"bomb", FixtureMisbehaviour::DeflateBomb},
        {"status", FixtureMisbehaviour::BadStatus},
        {"cut", FixtureMisbehaviour::CutBody},
        {"json-empty", FixtureMisbehaviour::EmptyObject},
        {"json-null", FixtureMisbehaviour::NullReply},
        {"retdata-empty", FixtureMisbehaviour::EmptyRetData},
        {"refuse", FixtureMisbehaviour::Refusal},
        {"no-userdata", FixtureMisbehaviour::NoUserData},
        {"no-return", FixtureMisbehaviour::NoReturn},
    };
    auto it = names.find(name);
    if (it == names.end())
        return std::nullopt;
    return it->second;
}

// Takes the option apart from its outer ends inwards. "/notice.php=delay:500@2" gives the key
// "/notice.php" and the mode "delay:500@2"; cutting at "@" gives 2 times, cutting at ":" gives the
// amount 500, and "delay" is left to look up. TIMES has to go first, or it would be read as part
// of AMOUNT. The key ends at the first "=", so it cannot contain one itself.
std::optional<MisbehaviourRule> parseMisbehaviourRule(const std::string& option, std::string* why) {
    const auto refused = [&](const std::string& what) -> std::optional<MisbehaviourRule> {
        if (why)
            *why = what;
        return std::nullopt;
    };
    // A number of digits only.
    auto number = [](const std::string& text, long long* out) {
        // Eighteen digits always fit a long long, so stoll cannot throw. Empty text is refused
        // too, which catches "delay:" and "delay@".
        if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
            return false;
        *out = std::stoll(text);
        return true;
    };
    const size_t eq = option.find('=');
    if (eq == std::string::npos || eq == 0)
        return refused("--misbehave wants ACT=MODE[:AMOUNT][@TIMES], not '" + option + "'");
    MisbehaviourRule rule;
    rule.key = option.substr(0, eq);
    std::string mode = option.substr(eq + 1);
    if (size_t at = mode.find('@'); at != std::string::npos) {
        // A count of 0 is refused because a stored 0 means every reply; leaving out @TIMES is the
        // way to ask for that.
        if (!number(mode.substr(at + 1), &rule.times) || rule.times == 0)
            return refused("--misbehave '" + option + "': TIMES is a whole number above 0, not '" +
                           mode.substr(at + 1) + "'");
        mode.resize(at);
    }
    if (size_t colon = mode.find(':'); colon != std::string::npos) {
        // A refusal's status may be below 0, as the protocol's are.
        const std::string amount = mode.substr(colon + 1);
        // The sign is taken off before the digit check, so a lone "-" leaves empty text and is
        // refused, as is "--3".
        const bool negative = !amount.empty() && amount[0] == '-';
        if (!number(negative ? amount.substr(1) : amount, &rule.amount))
            return refused("--misbehave '" + option + "': AMOUNT is a whole number, not '" + amount + "'");
        if (negative)
            rule.amount = -rule.amount;
        mode.resize(colon);
    }
    std::optional<FixtureMisbehaviour> how = fixtureMisbehaviourByName(mode);
    if (!how)
        return refused("--misbehave '" + option + "': no mode is called '" + mode + "' (--help lists them)");
    rule.how = *how;
    return rule;
}

// Replaces any rule the key had, together with what was left of its count. A negative count
// becomes 0, which means no limit.
void Misbehaviours::set(const std::string& key, FixtureMisbehaviour how, long long amount, long long times) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rules[key] = Rule{how, amount, std::max(0LL, times)};
}

void Misbehaviours::clear(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rules.erase(key);
}

void Misbehaviours::clearAll() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rules.clear();
}

// Only looks: unlike take() and refusal(), it uses up none of the rule's replies. The rule may
// therefore be gone by the time apply() runs, and the caller has to be ready to send the normal
// reply.
bool Misbehaviours::has(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_rules.find(key);
    return it != m_rules.end() && it->second.how != FixtureMisbehaviour::None;
}

// Tells a caller that an act is to be refused, and with which status, before any reply is made.
// Asking counts as one of the rule's replies, so a caller that also runs apply() for the same
// request would use up two. A rule of another kind is left untouched.
std::optional<long long> Misbehaviours::refusal(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_rules.find(key);
    if (it == m_rules.end() || it->second.how != FixtureMisbehaviour::Refusal)
        return std::nullopt;
    const long long status = it->second.amount != 0 ? it->second.amount : 1;
    // A counted rule goes with its last reply.
    if (it->second.left > 0 && --it->second.left == 0)
        m_rules.erase(it);
    return status;
}

// Looks up and counts down under one lock, so two workers cannot both get the last reply of a
// counted rule. With a count of 2, the first call leaves 1, the second erases the rule and the
// third finds none. A count of 0 is never lowered, and that rule stays until it is cleared or
// replaced.
Misbehaviours::Rule Misbehaviours::take(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_rules.find(key);
    if (it == m_rules.end())
        return Rule{};
    // Copied before the countdown, because erasing the entry would leave a reference to it
    // dangling.
    const Rule rule = it->second;
    // A counted rule goes with its last reply.
    if (rule.left > 0 && --it->second.left == 0)
        m_rules.erase(it);
    return rule;
}

void Misbehaviours::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock, so that a holder which has just checked the flag and is about to
        // wait cannot miss the notification.
        m_stopped = true;
    }
    m_stopping.notify_all();
}

void Misbehaviours::start() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopped = false;
}

// Waits on the condition variable and not in a plain sleep, so stop() can end it early. The mutex
// is free during the wait, and other replies go on. Returns true when the whole time has passed
// and false once stopped; a call made after stop() returns false at once.
bool Misbehaviours::holdFor(long long delayMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_held;
    const bool held =
        !m_stopping.wait_for(lock, std::chrono::milliseconds(delayMs), [this] { return m_stopped; });
    --m_held;
    return held;
}

int Misbehaviours::heldReplies() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_held;
}

// Returns true when the reply is finished and the caller must add nothing, false when the normal
// reply should follow. The rule is taken first, so a counted one is used up even if its delay is
// then cut short by stop().
bool Misbehaviours::apply(const std::string& key, const httplib::Request& req, httplib::Response& res,
                          const std::string& body, const std::string& contentType,
                          const std::string& codecKey) {
    const Rule rule = take(key);
    switch (rule.how) {
    case FixtureMisbehaviour::None:
        return false;
    case FixtureMisbehaviour::Delay:
        if (!holdFor(rule.amount)) {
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
        res.set_content("@@ this is not an encoded reply @@", kEncodedReplyType);
        return true;
    case FixtureMisbehaviour::Http10:
        // The body is sent as it was given, with its true length; only the version in the status
        // line differs from a normal reply. The library's own response comes after the shutdown
        // and no longer reaches the client.
        writeRawAndClose(req, "HTTP/1.0 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: " +
                                  std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        return true;
    case FixtureMisbehaviour::DropConnection:
        // With no bytes to send, only the shutdown is left: the client sees the connection end
        // without a status line.
        writeRawAndClose(req, "");
        return true;
    case FixtureMisbehaviour::HugeBody:
        res.status = 200;
        serveFiller(res, amountOr(rule.amount, 200ll << 20), true);
        return true;
    case FixtureMisbehaviour::HugeUnsized:
        res.status = 200;
        serveFiller(res, amountOr(rule.amount, 1ll << 30), false);
        return true;
    case FixtureMisbehaviour::Trickle: {
        res.status = 200;
        // The provider runs after the handler has returned, when `body` may be gone, so it shares
        // ownership of a copy.
        auto bytes = std::make_shared<std::string>(body);
        res.set_content_provider(bytes->size(), contentType,
                                 [this, bytes](size_t offset, size_t, httplib::DataSink& sink) {
                                     // The first byte goes out at once and each later one after a
                                     // second, so a body of 100 bytes takes about 99 seconds.
                                     // Returning false on stop() breaks the reply off.
                                     if (offset > 0 && !holdFor(1000))
                                         return false;
                                     return sink.write(bytes->data() + offset, 1);
                                 });
        return true;
    }
    case FixtureMisbehaviour::Stall: {
        res.status = 200;
        auto bytes = std::make_shared<std::string>(body);
        const auto stall = static_cast<long long>(amountOr(rule.amount, 1000));
        res.set_content_provider(bytes->size(), contentType,
                                 [this, bytes, stall](size_t offset, size_t, httplib::DataSink& sink) {
                                     // A body of 101 bytes is sent as 50, then the pause, then 51.
                                     // With a single byte, half is 0 and the pause comes before
                                     // anything is sent.
                                     const size_t half = bytes->size() / 2;
                                     if (offset < half)
                                         return sink.write(bytes->data() + offset, half - offset);
                                     if (offset == half && !holdFor(stall))
                                         return false;
                                     return sink.write(bytes->data() + offset, bytes->size() - offset);
                                 });
        return true;
    }
    case FixtureMisbehaviour::LyingLength:
        // The length promises 1000 bytes more than are sent: a body of 200 is announced as 1200,
        // and the connection ends while the client still waits for the rest.
        writeRawAndClose(req, "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: " +
                                  std::to_string(body.size() + 1000) + "\r\n\r\n" + body);
        return true;
    case FixtureMisbehaviour::DeflateBomb:
        res.status = 200;
        // Normally found ready, since FixtureServer::misbehave() has built it with the same
        // default size; it is made here only if the size or key differs.
        res.set_content(deflateBomb(amountOr(rule.amount, 256ll << 20), codecKey), kEncodedReplyType);
        return true;
    case FixtureMisbehaviour::BadStatus:
        res.status = static_cast<int>(amountOr(rule.amount, 500));
        res.set_content(body, contentType);
        return true;
    case FixtureMisbehaviour::CutBody:
    case FixtureMisbehaviour::EmptyObject:
    case FixtureMisbehaviour::NullReply:
    case FixtureMisbehaviour::EmptyRetData:
    case FixtureMisbehaviour::Refusal:
    case FixtureMisbehaviour::NoUserData:
    case FixtureMisbehaviour::NoReturn:
        res.status = 200;
        res.set_content(spoiledReply(body, rule.how, rule.amount, codecKey), contentType);
        return true;
    }
    return false;
}

// Builds a small body that decodes to a very large text, in the layers of a real reply: blanks are
// encrypted, written in Base64, deflated, encrypted again and written in Base64 once more.
// `inflated` is the length of the text after inflating, that is, of the inner Base64. The mutex is
// held only to look up and to store, so other replies are not kept waiting; two threads may build
// the same bomb at once, and the later one replaces an equal entry.
std::string Misbehaviours::deflateBomb(size_t inflated, const std::string& key) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (auto found = m_bombs.find({inflated, key}); found != m_bombs.end())
            return found->second;
    }
    // The inner text of a reply of blanks: DES of blank blocks, in Base64, has a
    // period of 32 characters, so it is fed to the compressor piece by piece
    // without ever being held whole.
    const std::string period = base64Encode(desEncrypt(std::string(24, ' '), key).data(), 24);
    std::string piece;
    // Ends at exactly 65536 characters, 2048 periods, so pieces fed one after another continue the
    // pattern.
    while (piece.size() < 64 * 1024)
        piece += period;
    z_stream stream{};
    // The negative window size asks for a raw deflate stream, without the zlib header and
    // checksum.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string deflated;
    unsigned char out[64 * 1024];
    size_t fed = 0;
    while (true) {
        // For 100000 characters the first round feeds 65536 and the second, being the last, 34464.
        // The default of 256 MB takes 4096 full pieces. The last one is marked Z_FINISH, without
        // which the stream would have no proper end.
        const bool last = fed + piece.size() >= inflated;
        const size_t take = last ? inflated - fed : piece.size();
        stream.next_in = reinterpret_cast<Bytef*>(piece.data());
        stream.avail_in = static_cast<uInt>(take);
        // A full output buffer may mean that more is waiting inside the compressor, so it is
        // called again until some room is left over.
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
    m_bombs[{inflated, key}] = body;
    return body;
}
