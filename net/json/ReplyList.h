#pragma once
// How much of a list from a reply a screen makes nodes for. A reply may hold
// any number of entries; a screen shows as many as it can lay out and
// scroll, and the cut is made before any node is: the first `bound` entries
// in the reply's order, and past the bound one warning line naming the list
// with both numbers (never a line per dropped entry).
#include <cstddef>
#include <string_view>

#include "net/json/JSONNode.h"

// The number of entries of `list` (an array, or an object's members) to
// show: its size, or `bound` when it holds more. 0 for a value that is no list.
size_t shownReplyEntries(const JSONNode& list, std::string_view field, size_t bound);

// The entries to show as a list of their own: `list` itself when it is within
// the bound, else a new array sharing its first `bound` entries (one warning
// line, as above). A value that is no list comes back as it is.
JSONNode firstReplyEntries(const JSONNode& list, std::string_view field, size_t bound);
