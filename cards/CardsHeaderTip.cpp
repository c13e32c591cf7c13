/*
 * Looks up the localized text for a key and shows it in the player header's tip line.
 */
#include "cards/CardsHeaderTip.h"

#include "common/header/Userinfo.h"
#include "net/resources/LocalizedStrings.h"

void showCardsHeaderTip(const char* key) {
    showHeaderTip(getLocalizedString(key).c_str(), 0);
}
