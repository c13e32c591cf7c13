#include "common/popups/AlertTutorial.h"

#include "engine/support/CCWorldReset.h"

namespace {
AlertTutorial* s_tutorial = nullptr;
} // namespace

void setAlertTutorial(AlertTutorial* tutorial) {
    // Not owned: whatever installed it may be gone after the world reset.
    ccRegisterWorldPurge("AlertTutorial", kCCPurgeCommon, [] { s_tutorial = nullptr; });
    s_tutorial = tutorial;
}

AlertTutorial* getAlertTutorial() {
    return s_tutorial;
}
