#pragma once
// What an accelerometer sample looks like to the game, and who receives it
// (layers with the accelerometer switched on).

// One sample: acceleration along each axis in g, and when it was taken (s).
struct CCAcceleration {
    double x = 0;
    double y = 0;
    double z = 0;
    double timestamp = 0;
};

class CCAccelerometerDelegate {
public:
    virtual ~CCAccelerometerDelegate() = default;
    // The sample is the bridge's own record, valid during the call only.
    virtual void didAccelerate(CCAcceleration* acceleration) {}
};
