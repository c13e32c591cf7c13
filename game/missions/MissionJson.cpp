/*
 * Turns members of outside JSON into plain values, giving a default where one is missing or
 * unusable. The member readers look a name up and convert what they find: whole numbers go through
 * the shared reply readers, multipliers through their own range check. parseText comes before
 * them, making the node from raw text and telling its caller whether that worked.
 */
#include "game/missions/MissionJson.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/support/CCLog.h"
#include "net/json/ReplyFigures.h"
#include "net/json/ReplyNumber.h"

namespace missionjson {

namespace {

// Whether the text is one whole decimal number (what asInt/asFloat read fully).
bool isNumericText(const std::string& text) {
    if (text.empty())
        return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    // The scan must have moved and reached the terminator: "1.5" passes, "12a" stops at the a, and
    // "abc" does not move at all.
    return end && *end == '\0' && end != text.c_str();
}

bool isNumeric(const JSONNode& value) {
    return value.isNumber() || value.isBool() || (value.isString() && isNumericText(value.asString()));
}

} // namespace

bool isFilled(const JSONNode& node) {
    return (node.isObject() || node.isArray()) && !node.empty();
}

int intValue(const JSONNode& value, const char* what, int fallback) {
    if (!value.exists())
        return fallback;
    // One reader for every number from outside: null, another type, a number
    // that is not whole are refused (logged) and give the fallback; one past
    // the int range is logged and clamped.
    return static_cast<int>(
        readReplyInt(value, what, INT_MIN, INT_MAX, ReplyOutOfRange::Clamp).value_or(fallback));
}

int intMember(const JSONNode& record, const char* name, const char* what, int fallback) {
    JSONNode value = record.find(name);
    if (!value.exists())
        return fallback;
    // The log label joins both names, as in "task record flag", so a bad value can be traced to
    // its member.
    return intValue(value, (std::string(what) + " " + name).c_str(), fallback);
}

int countValue(const JSONNode& value, const char* what) {
    return static_cast<int>(replyFigure(value, what));
}

int countMember(const JSONNode& record, const char* name, const char* what) {
    return countValue(record.find(name), what);
}

float multiplierMember(const JSONNode& record, const char* name, const char* what, float fallback) {
    JSONNode value = record.find(name);
    // Missing and null are ordinary here and fall back without a log entry.
    if (!value.exists() || value.isNull())
        return fallback;
    const double number = value.asFloat();
    // Zero and 1e6 are both accepted; -1, 2000000 and infinity are not. The type is tested too,
    // because the converted number alone does not show whether the value was numeric.
    if (!isNumeric(value) || !std::isfinite(number) || number < 0 || number > 1e6) {
        CCLOGERROR("%s: \"%s\" is no usable %s; using %g", what, value.write().substr(0, 40).c_str(), name,
                   static_cast<double>(fallback));
        return fallback;
    }
    return static_cast<float>(number);
}

std::string textMember(const JSONNode& record, const char* name) {
    JSONNode value = record.find(name);
    // A number is accepted as its text; other types give "" without a log entry.
    return value.isString() || value.isNumber() ? value.asString() : std::string();
}

bool parseText(const std::string& text, JSONNode& out, const char* what) {
    if (text.empty())
        return false;
    std::string error;
    std::optional<JSONNode> parsed = JSONNode::parse(text, &error);
    if (!parsed) {
        CCLOGERROR("%s does not parse (%s)", what, error.c_str());
        return false;
    }
    // Written only after a successful parse, so on false the caller's node keeps what it held.
    out = *parsed;
    return true;
}

} // namespace missionjson
