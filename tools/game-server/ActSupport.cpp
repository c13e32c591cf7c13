#include "tools/game-server/ActSupport.h"

#include <cmath>

void refuseWithStatus(int status, JSONNode retData) {
    if (!retData.isObject())
        retData = JSONNode::object();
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
