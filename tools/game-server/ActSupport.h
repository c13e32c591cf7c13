#pragma once
// What the act rules share: reading untrusted parameters and refusing an act.
// Both throw; GameWorld::answer catches them, rolls the act back and answers
// the refusal.
#include <cstdint>
#include <string>

#include "net/json/JSONNode.h"
#include "tools/game-server/GameWorld.h"

// A parameter is missing, of the wrong type or out of range.
struct BadParam {
    std::string what;
};

// The act is refused with this reply (usually a "status").
struct Refusal {
    ActReply reply;
};

[[noreturn]] void refuseWithStatus(int status, JSONNode retData = JSONNode());

// A whole number in [lo, hi] given as a JSON number (a fraction, text, a bool
// or anything else is refused).
long long intParam(const JSONNode& params, const char* key, long long lo, long long hi);
// A text of at most maxBytes bytes.
std::string textParam(const JSONNode& params, const char* key, size_t maxBytes);
// A text a player typed (a nickname, a note, a referrer ID): as textParam, and
// well-formed UTF-8, since it is stored and shown to players (raw bytes,
// overlong forms and surrogate halves are refused as bad parameters).
std::string playerText(const JSONNode& params, const char* key, size_t maxBytes);
// params is an object (or, for acts without parameters, null or an object).
void needObject(const JSONNode& params);

// The draws of the simulated players between logins: a 64-bit mix, a text's
// hash, and the local day number of a moment.
uint64_t simMix(uint64_t z);
uint64_t textHash(const std::string& text);
long long localDayOf(long long when);
