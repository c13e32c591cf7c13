#pragma once
// Stands where the touch dispatcher would (the GL view bridge's delegate) and
// writes down each touch of each phase as "phase:slot@x,y" (view points,
// whole numbers), the touches of one set by slot.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/platform/EGLTouchDelegate.h"
#include "engine/support/CCSet.h"
#include "engine/touch/CCTouch.h"

class TouchPhaseRecorder : public EGLTouchDelegate {
public:
    void touchesBegan(CCSet* touches, CCEvent*) override { record("began", touches); }
    void touchesMoved(CCSet* touches, CCEvent*) override { record("moved", touches); }
    void touchesEnded(CCSet* touches, CCEvent*) override { record("ended", touches); }
    void touchesCancelled(CCSet* touches, CCEvent*) override { record("cancelled", touches); }
    std::vector<std::string> log;

private:
    void record(const char* phase, CCSet* touches) {
        std::vector<std::string> entries; // a set is ordered by address
        for (CCObject* object : *touches) {
            auto* touch = static_cast<CCTouch*>(object);
            CCPoint p = touch->locationInView();
            entries.push_back(std::string(phase) + ":" + std::to_string(touch->id()) + "@" +
                              std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
        }
        std::sort(entries.begin(), entries.end());
        log.insert(log.end(), entries.begin(), entries.end());
    }
};
