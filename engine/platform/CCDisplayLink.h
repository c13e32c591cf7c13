#pragma once
// A timer locked to the screen's refresh: it fires its target on every
// `frameInterval`-th refresh of a 60 Hz screen (interval 2 = 30 frames a second,
// 15 = four a second). The refreshes form one grid per run loop, so a link that
// replaces another keeps the same rhythm.
//
// A link fires only while it is added to a run loop; invalidate() takes it off
// for good. A late run loop does not make up missed refreshes: the next firing
// counts from the refresh the link actually fired on, so frames never pile up.
//
// Ownership: a reference-counted engine object; the run loop retains the links
// it holds (and keeps one alive while it fires, so a target may invalidate and
// release its own link). Main thread only.
#include <cstdint>
#include <functional>

#include "engine/support/CCObject.h"

class CCRunLoop;

class CCDisplayLink : public CCObject {
public:
    static constexpr int kRefreshesPerSecond = 60;

    // Autoreleased; target is called with the link at each firing.
    static CCDisplayLink* create(std::function<void(CCDisplayLink*)> target);

    // Refreshes per firing; values below 1 count as 1.
    void setFrameInterval(int refreshes) { m_nFrameInterval = refreshes < 1 ? 1 : refreshes; }
    int getFrameInterval() const { return m_nFrameInterval; }

    // Starts firing from the next refresh on.
    void addToRunLoop(CCRunLoop* runLoop);
    // Stops for good: off its run loop, never fires again.
    void invalidate();
    bool isValid() const { return !m_bInvalidated; }

    // ---- run loop side ----
    // The refresh on whose time the link fires next.
    int64_t getNextRefresh() const { return m_nNextRefresh; }
    // Fires when currentRefresh has reached the next firing; true when it fired.
    bool fireIfDue(int64_t currentRefresh);

private:
    CCDisplayLink() = default;

    std::function<void(CCDisplayLink*)> m_target;
    CCRunLoop* m_pRunLoop = nullptr;
    int m_nFrameInterval = 1;
    int64_t m_nNextRefresh = 0;
    bool m_bInvalidated = false;
};
