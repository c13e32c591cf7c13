#pragma once
// Card pictures: the free functions and the file names behind the
// Cardmanager::create... factories (declared in common/Cardmanager.h).
//
// Picture names are built from the integer value of a card's "cardImage", so
// text from the server never becomes part of a file name.
#include <string>

#include "common/CardAttributes.h"

class Cardsprite;

// "1_<n>.pvr" for a picture number n from 1 to 246, else "1_1.pvr".
std::string cardThumbnailFileName(int cardImage);
// "<n>.pvr" with n capped at 246 (numbers below 1 give 1).
std::string cardLargePictureFileName(int cardImage);
// The level value of a thumbnail: "LEVEL" while below "maxLevel", else 213
// (the level-maximum mark).
int cardThumbnailLevel(CardAttributes* card);

// The thumbnail of a card (the empty slot for a null card), with its level
// mark when withLevel is true.
Cardsprite* createCardPicture(CardAttributes* card, bool withLevel);
