#pragma once
// The picture of a gift kind ("coin", "gem", "pt", ...) that the server names
// in a reward: "gift_<kind>.png" for the kinds the game has pictures for, the
// marked placeholder "gift_unknown.png" for any other text, so a name from
// the server never reaches the file loader unchecked.
#include <string>

std::string giftPictureFile(const std::string& kind);
// True for the kinds above.
bool isKnownGiftKind(const std::string& kind);
