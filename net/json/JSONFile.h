#pragma once
// Reading a JSON document from a file: the one place the game's data files,
// configuration and the local server's content are loaded from disk.
#include <cstdint>
#include <optional>
#include <string>

#include "net/json/JSONNode.h"

// The most bytes such a file may hold: many times the largest content.
inline constexpr uint64_t kMaxJSONFileBytes = 64u << 20;

// The file's value, or nothing with *error (when given) naming the file and
// what went wrong: "cannot read <path>: it <reason>" (missing, no regular
// file, past kMaxJSONFileBytes, a read error) or "<path> is not JSON (<parser's
// reason>)". When `object` is true anything but a JSON object fails too:
// "<path> holds no JSON object".
std::optional<JSONNode> readJSONFile(const std::string& path, std::string* error = nullptr,
                                     bool object = true);
