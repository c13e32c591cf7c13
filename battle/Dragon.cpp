#include "battle/Dragon.h"

#include "engine/support/CCUserSettings.h"

namespace {
constexpr const char* kSavedStateKey = "kDragonState_US";
}

int Dragon::getSavedState() {
    return CCUserSettings::sharedUserSettings()->getIntegerForKey(kSavedStateKey, 0);
}

void Dragon::setSavedState(int state) {
    CCUserSettings* settings = CCUserSettings::sharedUserSettings();
    settings->setIntegerForKey(kSavedStateKey, state);
    settings->flush();
    CCUserSettings::purgeSharedUserSettings();
}
