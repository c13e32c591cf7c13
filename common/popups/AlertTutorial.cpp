#include "common/popups/AlertTutorial.h"

namespace {
AlertTutorial* s_tutorial = nullptr;
} // namespace

void setAlertTutorial(AlertTutorial* tutorial) {
    s_tutorial = tutorial;
}

AlertTutorial* getAlertTutorial() {
    return s_tutorial;
}
