/*
 * Matches a reward kind exactly, case included, against a fixed list to pick its picture: "gem"
 * gives gift_gem.png, while "Gem" or an empty kind gives gift_unknown.png.
 */
#include "common/GiftPictureFile.h"

#include <algorithm>
#include <iterator>

namespace {
// The kinds the art is made for.
const char* const kKinds[] = {"gold",  "coin",        "gem",     "pt",    "diamond",
                              "stone", "friendPoint", "stamina", "power", "exp"};
} // namespace

bool isKnownGiftKind(const std::string& kind) {
    return std::any_of(std::begin(kKinds), std::end(kKinds),
                       [&](const char* known) { return kind == known; });
}

std::string giftPictureFile(const std::string& kind) {
    return isKnownGiftKind(kind) ? "gift_" + kind + ".png" : "gift_unknown.png";
}
