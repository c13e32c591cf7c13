#pragma once
// Reading a JSON document from a file: the one place the game's data files,
// configuration and the local server's content are loaded from disk.
#include <cstdint>
#include <optional>
#include <string>

#include "net/json/JSONBudget.h"
#include "net/json/JSONNode.h"

// The most bytes such a file may hold: what any document the game reads may
// (net/json/JSONBudget.h), many times the largest content. A longer one is
// never read in.
inline constexpr uint64_t kMaxJSONFileBytes = kReplyJSONBudget.bytes;

// The file's value, or nothing with *error (when given) naming the file and
// what went wrong: "cannot read <path>: it <reason>" (missing, no regular
// file, past kMaxJSONFileBytes, a read error) or "<path> is not JSON (<parser's
// reason>)". When `object` is true anything but a JSON object fails too:
// "<path> holds no JSON object".
std::optional<JSONNode> readJSONFile(const std::string& path, std::string* error = nullptr,
                                     bool object = true);
