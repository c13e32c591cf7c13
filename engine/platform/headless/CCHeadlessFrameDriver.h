#pragma once
// Drives the director without a screen: each step moves a manual clock on by
// the director's animation interval and runs one main-loop call, so a test
// sees exactly the time steps the game would see at its frame rate (1/30 s
// running, 0.25 s while paused). Frames never pile up: one step is one frame.
//
//   CCManualClock clock;
//   CCHeadlessFrameDriver driver(&clock);
//   driver.attach(CCDirector::sharedDirector());   // clock and driver installed
//   director->runWithScene(scene);
//   driver.stepFrames(3);
//   driver.detach();                               // wall clock, no driver
#include "engine/platform/CCClock.h"
#include "engine/platform/CCFrameDriver.h"

class CCDirector;

class CCHeadlessFrameDriver : public CCFrameDriver {
public:
    // The clock is not owned and must outlive the driver's use.
    explicit CCHeadlessFrameDriver(CCManualClock* clock) : m_pClock(clock) {}
    ~CCHeadlessFrameDriver() override { detach(); }

    void setAnimationInterval(double seconds) override { m_dInterval = seconds; }
    double getAnimationInterval() const { return m_dInterval; }

    // Makes this driver and its clock the director's.
    void attach(CCDirector* director);
    // Gives the director back its wall clock and no driver.
    void detach();

    // One frame after one animation interval.
    void stepFrame();
    void stepFrames(unsigned int count);

private:
    CCManualClock* m_pClock;
    CCDirector* m_pDirector = nullptr;
    double m_dInterval = 1.0 / 60;
};
