#pragma once
// The resource names of a card's pictures, from its "cardImage" text:
//   thumbnail      "1_<cardImage>.pvr" below 247, else "1_1.pvr";
//   large picture  "<n>.pvr" with n the integer value capped at 246;
//   enemy picture  "2_<cardImage>.png" for 246 or less, else "2_1.png".
// The art is made for the card catalogue the build knew; a card outside it (a
// newer server's card, a damaged record) has no file. Such a name comes back as
// the placeholder picture instead ("1_unknown.pvr", "unknown.pvr",
// "2_unknown.png": clearly marked, never mistaken for a card), with one logged
// warning per missing name, so the screen still shows something and never
// fails. Names are looked up with getResourcePath (a downloaded copy first).
// Main thread only.
#include <string>

std::string cardThumbnailFile(const std::string& cardImage);
std::string cardLargePictureFile(const std::string& cardImage);
std::string enemyPictureFile(const std::string& cardImage);

// Forgets which missing names were already warned about (the world reset).
void resetCardPictureWarnings();
