#include "battle/Dragon.h"

#include "engine/support/CCUserSettings.h"

namespace {
constexpr const char* kSavedStateKey = "kDragonState_US";
// The battle layer alive now, if any (not retained: it clears itself).
Dragon* s_instance = nullptr;
} // namespace

Dragon::Dragon() {
    s_instance = this;
}

Dragon::~Dragon() {
    if (s_instance == this)
        s_instance = nullptr;
}

bool Dragon::noInstance() {
    return s_instance == nullptr;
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
