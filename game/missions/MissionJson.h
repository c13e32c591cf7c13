#pragma once
// Careful readers of the server's mission JSON (task lists, rounds, rules,
// results, saved texts). The server and the settings file are outside input: a
// member that is missing gives the default quietly, one of the wrong kind (a
// text that is no number, an object where a number belongs) or out of range is
// logged and gives the default or the nearest allowed value. Nothing here
// throws or reads past a list.
#include <string>

#include "common/SaturateToInt.h"
#include "net/json/JSONNode.h"

namespace missionjson {

// A non-empty object or list: what the mission code calls "filled".
bool isFilled(const JSONNode& node);

// The member as an int, read by the reply's number reader (net/json/
// ReplyNumber.h): a whole number or a text of one, clamped to the int range
// (logged); `fallback` quietly when missing, logged and `fallback` when null,
// of another type or not whole. `what` names the record in the log.
int intValue(const JSONNode& value, const char* what, int fallback = 0);
int intMember(const JSONNode& record, const char* name, const char* what, int fallback = 0);
// A count or a figure (stamina cost, rounds, a reward): read by the one rule
// for reply figures (net/json/ReplyFigures.h), never below zero (logged when
// it was).
int countMember(const JSONNode& record, const char* name, const char* what);
int countValue(const JSONNode& value, const char* what);
// A multiplier: a number or numeric text, `fallback` when missing; logged and
// `fallback` when it is no number, is not finite, is below zero or above a
// million.
float multiplierMember(const JSONNode& record, const char* name, const char* what, float fallback = 1.0f);
// Text members: a string as it stands, a number's digits; "" when missing.
std::string textMember(const JSONNode& record, const char* name);

// Parses a saved or received text; nothing for an empty or broken text (a
// broken one is logged with `what`).
bool parseText(const std::string& text, JSONNode& out, const char* what);

} // namespace missionjson
