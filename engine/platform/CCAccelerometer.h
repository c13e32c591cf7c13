#pragma once
// Accelerometer input. A desktop has no accelerometer: delegates register and
// simply never receive a sample. The bridge still converts and delivers any
// sample handed to it, so a platform with a sensor (or a test) can feed it.
//
// Neither object owns the delegate: a layer clears itself when it leaves the
// stage. Main thread only.
#include "engine/platform/CCAccelerometerDelegate.h"

// Interface orientations of the screen, as the status bar reports them.
enum CCInterfaceOrientation {
    kCCInterfaceOrientationPortrait = 1,
    kCCInterfaceOrientationPortraitUpsideDown = 2,
    kCCInterfaceOrientationLandscapeRight = 3, // home button on the right
    kCCInterfaceOrientationLandscapeLeft = 4,  // home button on the left
};

// The platform side: receives the sensor's samples and hands them, turned to
// the screen's orientation, to the engine's delegate.
class AccelerometerDispatcher {
public:
    // Made on first use, kept for the life of the process.
    static AccelerometerDispatcher* sharedAccelerometerDispather();

    // Stores the delegate; samples flow only while one is set.
    void addDelegate(CCAccelerometerDelegate* delegate);
    // Whether the bridge listens to the sensor (a delegate is set).
    bool isReceivingSamples() const { return m_pDelegate != nullptr; }

    // A sample of the sensor, with the status bar's orientation at that moment.
    // Dropped when no delegate is set.
    void accelerometerDidAccelerate(double x, double y, double z, double timestamp,
                                    int orientation = kCCInterfaceOrientationPortrait);

    CCAccelerometerDelegate* delegate_() const { return m_pDelegate; }
    void setDelegate_(CCAccelerometerDelegate* delegate) { m_pDelegate = delegate; }
    CCAcceleration* acceleration_() { return &m_acceleration; }

private:
    AccelerometerDispatcher() = default;

    CCAccelerometerDelegate* m_pDelegate = nullptr;
    CCAcceleration m_acceleration;
};

// The engine side that layers talk to.
class CCAccelerometer {
public:
    static CCAccelerometer* sharedAccelerometer();
    // The delegate, or null for none (AccelerometerDispatcher::addDelegate).
    void setDelegate(CCAccelerometerDelegate* delegate);

private:
    CCAccelerometer() = default;
};
