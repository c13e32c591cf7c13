/*
 * Keeps two independent entries in the shared user settings, the battle's state number and its
 * board text. Each write flushes by itself, so a caller that changes both makes two flushes, and
 * its call order decides what is stored in between.
 */
#include "game/battle/SavedBattle.h"

#include "engine/support/CCUserSettings.h"

int SavedBattle::getSavedState() {
    // A key never written reads as 0, kStateNone.
    return CCUserSettings::sharedUserSettings()->getIntegerForKey(kStateKey, 0);
}

void SavedBattle::setSavedState(int state) {
    CCUserSettings* settings = CCUserSettings::sharedUserSettings();
    settings->setIntegerForKey(kStateKey, state);
    settings->flush();
}

std::string SavedBattle::getSavedLayout() {
    return CCUserSettings::sharedUserSettings()->getStringForKey(kLayoutKey, "");
}

void SavedBattle::saveBoardLayout(const std::string& layout) {
    if (layout.empty())
        return; // no full board (a battle without one): nothing worth keeping
    CCUserSettings* settings = CCUserSettings::sharedUserSettings();
    settings->setStringForKey(kLayoutKey, layout);
    settings->flush();
}

void SavedBattle::clearBoardLayout() {
    CCUserSettings* settings = CCUserSettings::sharedUserSettings();
    settings->setStringForKey(kLayoutKey, "");
    settings->flush();
}
