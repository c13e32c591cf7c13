#include "cards/CardsHeaderTip.h"

#include "net/resources/LocalizedStrings.h"

void showCardsHeaderTip(const char* key) {
    (void)getLocalizedString(key); // header bar not yet merged: the tip shows once it is
}
