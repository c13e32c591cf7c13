/*
 * Turns JSON parameters into checked C++ values and builds refusals, leaving by exception on bad
 * input: BadParam for a malformed parameter, Refusal for a finished reply. The number and text
 * readers start with needObject, and playerText adds its check to textParam's. The hashes and the
 * day number keep no state.
 */
#include "tools/game-server/ActSupport.h"

#include <cmath>
#include <ctime>

#include "engine/support/Utf8Text.h"

void refuseWithStatus(int status, JSONNode retData) {
    if (!retData.isObject())
        retData = JSONNode::object();
    // A status already in retData gives way to the argument, so the key appears once and comes
    // first.
    retData.erase("status");
    JSONNode ordered = JSONNode::object();
    ordered.push_back("status", JSONNode(status));
    for (const JSONMember& member : retData.members())
        ordered.push_back(member.name, member.value);
    throw Refusal{ActReply{0, ordered}};
}

void needObject(const JSONNode& params) {
    if (!params.isObject())
        throw BadParam{"params is not an object"};
}

long long intParam(const JSONNode& params, const char* key, long long lo, long long hi) {
    needObject(params);
    const JSONNode value = params.find(key);
    if (!value.exists())
        throw BadParam{std::string(key) + " is missing"};
    if (!value.isNumber())
        throw BadParam{std::string(key) + " is not a number"};
    // Checked as a double so that 2.5 is refused before asInt converts it; lo and hi compare
    // exactly up to 2^53.
    const double number = value.asFloat();
    if (!std::isfinite(number) || number != std::floor(number) || number < static_cast<double>(lo) ||
        number > static_cast<double>(hi))
        throw BadParam{std::string(key) + " is out of range"};
    return value.asInt();
}

std::string textParam(const JSONNode& params, const char* key, size_t maxBytes) {
    needObject(params);
    const JSONNode value = params.find(key);
    if (!value.exists())
        throw BadParam{std::string(key) + " is missing"};
    if (!value.isString())
        throw BadParam{std::string(key) + " is not a text"};
    std::string text = value.asString();
    if (text.size() > maxBytes)
        throw BadParam{std::string(key) + " is too long"};
    return text;
}

std::string playerText(const JSONNode& params, const char* key, size_t maxBytes) {
    std::string text = textParam(params, key, maxBytes);
    if (!isWellFormedUtf8(text))
        throw BadParam{std::string(key) + " is not well-formed UTF-8"};
    return text;
}

uint64_t simMix(uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t textHash(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    // unsigned char keeps bytes above 127 from being sign-extended into the upper bits of h.
    for (unsigned char c : text)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

long long localDayOf(long long when) {
    const time_t t = static_cast<time_t>(when);
    tm local{};
    localtime_r(&t, &local);
    // Adding the zone's offset first makes the day turn at local midnight: at UTC+8, 57600 + 28800
    // = 86400, which is day 1.
    return (static_cast<long long>(t) + local.tm_gmtoff) / 86400;
}
