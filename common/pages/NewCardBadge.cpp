/*
 * Adds to a stored count and, when the menu has a badge, to the badge too, whose own total then
 * replaces the stored sum.
 */
#include "common/pages/NewCardBadge.h"

#include "common/pages/Navigator.h"
#include "common/pages/NavigatorMenu.h"
#include "common/widgets/QMSprite.h"
#include "engine/support/CCUserSettings.h"

namespace {
constexpr const char* kNewCardKey = "kGetNewCardKey";
}

void raiseNewCardBadge(int count) {
    CCUserSettings* settings = CCUserSettings::sharedUserSettings();
    int number = settings->getIntegerForKey(kNewCardKey, 0) + count;
    if (Navigator::exists() && Navigator::shared()->getMenu()) {
        if (QMSprite* badge = Navigator::shared()->getMenu()->getNewCardBadge()) {
            badge->addNumber(count);
            // A stored 3 and a count of 2 sum to 5, but the badge's reading overwrites that, so
            // the saved number follows what is shown.
            number = badge->getNumber();
        }
    }
    settings->setIntegerForKey(kNewCardKey, number);
    settings->flush();
    CCUserSettings::purgeSharedUserSettings();
}
