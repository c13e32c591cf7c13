#pragma once
// The game's data files among its resources (the battle's tips, the help
// pages): JSON documents looked up like every resource, the downloaded copy
// first. A downloaded copy that cannot be read, is larger than
// kMaxResourceDataBytes or is not the document its reader takes is set aside
// (engine/support/CCDownloadedResources.h) and the bundle's copy read instead.
// Main thread.
#include <cstddef>
#include <optional>
#include <string>

#include "net/json/JSONNode.h"

// The largest data file read; the game's own are a few kilobytes.
constexpr size_t kMaxResourceDataBytes = 4 * 1024 * 1024;

// What a reader takes at a data file's top level.
enum class ResourceDocument { ObjectOrArray, Object };

// The data file `name` as a JSON document of that kind; nothing (logged) when
// neither the downloaded nor the bundle's copy is one.
std::optional<JSONNode> readResourceJSON(const std::string& name, ResourceDocument kind);
