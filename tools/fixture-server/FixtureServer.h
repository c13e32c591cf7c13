#pragma once
// A local stand-in for the game server, for tests and for running the game
// without the real one. It speaks the real protocol with the game's own codec
// and JSONNode:
//   POST /quilmoraServerVyn/   decodes the envelope, records it, answers its act
//                              from content/acts/<act>.json (adding "serverTime"
//                              and "reqAct"), encoded like the real server
//   GET  /dlcVyn/res/meta.json the resource index: every offered file of
//                              content/res with its MD5 digest (ResourceIndex.h),
//                              or content/meta.json as it is when there is one
//                              (an index of any length)
//   GET  /dlcVyn/res/<name>    one resource file, sent from the open file
//   GET  /notice.php?page=N    one page of content/notice.json, as plain JSON
//   GET  /cn/lookup?id=N       the store's version lookup, content/lookup.json
// It listens on 127.0.0.1 (a free port unless one is given). A test can make it
// misbehave per act (or per path for the plain GET routes, e.g. "/notice.php"),
// as a broken or a hostile server would.
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "net/json/JSONNode.h"
#include "tools/fixture-server/Misbehaviours.h"

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

struct FixtureRecord {
    std::string act;
    std::string envelopeText; // the decoded envelope, zero padding removed
    JSONNode envelope;
};

class ResourceIndex;

class FixtureServer {
public:
    // contentDir: the folder holding acts/, res/ and notice.json.
    explicit FixtureServer(std::string contentDir = defaultContentDir());
    ~FixtureServer();
    FixtureServer(const FixtureServer&) = delete;
    FixtureServer& operator=(const FixtureServer&) = delete;

    static std::string defaultContentDir();

    // Starts listening on 127.0.0.1 (port 0: a free one) and serving on a thread
    // of its own. False when the port cannot be bound.
    bool start(int port = 0);
    // Stops serving; held replies are cut short. Also done by the destructor.
    void stop();
    int port() const { return m_port; }
    // "127.0.0.1:<port>", the value of the game's server host settings.
    std::string host() const;

    // Misbehaviour for one act (or GET path), with its amount, for its first
    // `times` replies (0: every one); see Misbehaviours.h.
    void misbehave(const std::string& actOrPath, FixtureMisbehaviour how, long long amount = 0,
                   long long times = 0);
    void behave(const std::string& actOrPath);
    void behaveAll();

    // Answers an act with this reply instead of its content file.
    void setReply(const std::string& act, const JSONNode& reply);
    // The same, sent exactly as given: no "serverTime" or "reqAct" added (a
    // broken server's reply, "{}" say).
    void setRawReply(const std::string& act, const JSONNode& reply);
    // "serverTime" of every reply; 0 (the default) puts the real clock there.
    void setServerTime(long long seconds);
    // The codec key (default: the game's configured one when start() ran).
    void setCodecKey(const std::string& key);
    // The time a request has to arrive whole from its first byte (5 s unless
    // changed); for the next start().
    void setRequestArrivalLimit(std::chrono::milliseconds limit) { m_arrivalLimit = limit; }

    // The in-process request handling of the envelope route: decodes a request
    // body, records it and answers it (no misbehaviour). Any bytes.
    struct Answer {
        int status = 200;
        std::string body; // encoded; empty with status 404 (no content for the act)
        std::string act;
        bool refused = false; // a broken envelope, answered with a negative retCode
    };
    Answer answerEnvelope(const std::string& requestBody);

    std::vector<FixtureRecord> records();
    void clearRecords();
    // Envelope and resource requests being answered right now, and the most
    // seen at once.
    int openRequests();
    int maxOpenRequests();
    // Replies held back on purpose right now (a delay, a trickle).
    int heldReplies();

private:
    void handleEnvelope(const httplib::Request& req, httplib::Response& res);
    void handleMeta(const httplib::Request& req, httplib::Response& res);
    void handleResource(const httplib::Request& req, httplib::Response& res);
    void handleNotice(const httplib::Request& req, httplib::Response& res);
    // Applies the misbehaviour of key to the reply made; true when the reply is done.
    bool misbehaveBefore(const std::string& key, const httplib::Request& req, httplib::Response& res,
                         const std::string& body, const std::string& contentType);
    JSONNode replyFor(const std::string& act);
    std::string codecKey();

    std::string m_contentDir;
    std::unique_ptr<ResourceIndex> m_index; // of content/res, made at start()
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = -1;
    std::chrono::milliseconds m_arrivalLimit{5000};

    std::mutex m_mutex;
    Misbehaviours m_misbehaviours;
    std::map<std::string, JSONNode> m_replies;
    std::set<std::string> m_rawReplies; // of m_replies, those sent as they are
    std::vector<FixtureRecord> m_records;
    long long m_serverTime = 0;
    std::string m_codecKey;
    std::string m_configuredKey; // the configuration's key, read at start()
    int m_open = 0;
    int m_maxOpen = 0;
};
