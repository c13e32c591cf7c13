#pragma once
// How the local servers misbehave on demand, as a broken or hostile server
// would, per act (or per GET path, "/notice.php" say). A misbehaviour takes
// the reply once it is made, so the request was handled whole first: the
// fixture server recorded it, and the game server's world acted on it and
// charged for it. Then the reply is replaced, held back, cut or spoiled on
// its way back, which is how a reply is lost after the server acted.
//
// A rule may hold for the first TIMES replies of its act only (0: every one),
// so a retry after the lost reply gets a sound one.
//
// Thread-safe: the servers' workers ask it at once.
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

// Each takes one number, `amount`, where it says so (0: the default given).
enum class FixtureMisbehaviour {
    None,
    Http10,          // a complete, valid reply with the status line "HTTP/1.0 200 OK"
    Status503,       // "503 Service Unavailable"
    EmptyBody,       // status 200 with no body
    UndecodableBody, // status 200 with a body the codec cannot decode
    Delay,           // hold the reply for amount ms, then answer normally
    DropConnection,  // close the connection without a reply
    // Hostile:
    HugeBody,    // status 200, a body of amount bytes (200 MB) with its length
    HugeUnsized, // status 200, amount bytes (1 GB) without a length, until the client leaves
    Trickle,     // the normal reply, its body a byte a second
    Stall,       // the normal reply, half its body at once, then nothing for amount ms (1000), then the rest
    LyingLength, // the normal body with a length 1000 bytes longer, then the connection closes
    DeflateBomb, // an encoded reply inflating to amount bytes (256 MB) of padding
    BadStatus,   // the normal body (a JSON index, say) with status amount (500)
    // An act's reply spoiled, encoded again as the server encodes it:
    CutBody,      // the encoded reply cut in half
    EmptyObject,  // the reply "{}"
    NullReply,    // the reply "null"
    EmptyRetData, // "retData" an empty object
    Refusal,      // the act refused: "retData"."status" amount (1); the game server refuses
                  // before its world acts (nothing done), the fixed server's reply takes it
    NoUserData,   // "retData" without its "userData"
    NoReturn,     // "retData" without its "return" (task/portend's result)
};

// "http10", "503", "empty", "undecodable", "delay", "drop", "huge",
// "huge-unsized", "trickle", "stall", "lying-length", "bomb", "status", "cut",
// "json-empty", "json-null", "retdata-empty", "refuse",
// "no-userdata", "no-return", "none".
std::optional<FixtureMisbehaviour> fixtureMisbehaviourByName(const std::string& name);

// One --misbehave option: ACT=MODE[:AMOUNT][@TIMES], AMOUNT digits (with a
// leading minus sign: a refusal's status) and TIMES digits.
struct MisbehaviourRule {
    std::string key;
    FixtureMisbehaviour how = FixtureMisbehaviour::None;
    long long amount = 0;
    long long times = 0; // 0: every reply
};
// Nothing for an option that is not such a rule, `why` then saying what is
// wrong with it.
std::optional<MisbehaviourRule> parseMisbehaviourRule(const std::string& option, std::string* why = nullptr);
// The lines of --help that tell the modes.
extern const char* const kMisbehaviourHelp;

class Misbehaviours {
public:
    Misbehaviours() = default;
    Misbehaviours(const Misbehaviours&) = delete;
    Misbehaviours& operator=(const Misbehaviours&) = delete;

    // The rule of key (replacing the one it had).
    void set(const std::string& key, FixtureMisbehaviour how, long long amount = 0, long long times = 0);
    void set(const MisbehaviourRule& rule) { set(rule.key, rule.how, rule.amount, rule.times); }
    void clear(const std::string& key);
    void clearAll();
    // Whether the next reply of key misbehaves (nothing is counted).
    bool has(const std::string& key);
    // The status key's act is refused with, when its rule is a refusal (then
    // counted as one of its replies); nothing otherwise.
    std::optional<long long> refusal(const std::string& key);

    // Applies key's rule to the reply about to go (body: as it would be
    // sent; contentType its type; codecKey the key an act's reply is encoded
    // with) and counts it. True when the reply is done (replaced or sent
    // here); false when the normal reply goes (no rule, a delay that ended).
    bool apply(const std::string& key, const httplib::Request& req, httplib::Response& res,
               const std::string& body, const std::string& contentType, const std::string& codecKey);

    // Held replies end at once (answered 503); a new start() ends that.
    void stop();
    void start();
    // Replies held back on purpose right now (a delay, a trickle).
    int heldReplies();
    // An encoded reply that inflates to about `inflated` bytes (made once per
    // size and key).
    std::string deflateBomb(size_t inflated, const std::string& codecKey);

private:
    struct Rule {
        FixtureMisbehaviour how = FixtureMisbehaviour::None;
        long long amount = 0;
        long long left = 0; // replies it still takes; 0: every one
    };
    // The rule for this reply, counted; None when there is none.
    Rule take(const std::string& key);
    bool holdFor(long long delayMs); // false when stopped meanwhile

    std::mutex m_mutex;
    std::condition_variable m_stopping;
    bool m_stopped = false;
    int m_held = 0;
    std::map<std::string, Rule> m_rules;
    std::map<std::pair<size_t, std::string>, std::string> m_bombs;
};
