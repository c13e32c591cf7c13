/*
 * Turns sensor samples to the screen's orientation and passes them to one registered delegate.
 * CCAccelerometer::setDelegate() only forwards to the dispatcher, which holds the single delegate
 * pointer. A new delegate therefore replaces the previous one, and null stops delivery.
 */
#include "engine/platform/CCAccelerometer.h"
#include "engine/support/CCWorldReset.h"

AccelerometerDispatcher* AccelerometerDispatcher::sharedAccelerometerDispather() {
    static AccelerometerDispatcher* s_dispatcher = [] {
        // The callback calls this getter again, so it must not run until the initializer has
        // returned: entering a static's initialization recursively is undefined.
        ccRegisterWorldPurge("AccelerometerDispatcher", kCCPurgeEngine,
                             [] { sharedAccelerometerDispather()->setDelegate_(nullptr); });
        return new AccelerometerDispatcher();
    }();
    return s_dispatcher;
}

void AccelerometerDispatcher::addDelegate(CCAccelerometerDelegate* delegate) {
    m_pDelegate = delegate;
}

void AccelerometerDispatcher::accelerometerDidAccelerate(double x, double y, double z, double timestamp,
                                                         int orientation) {
    if (!m_pDelegate)
        return;
    m_acceleration.x = x;
    m_acceleration.y = y;
    m_acceleration.z = z;
    m_acceleration.timestamp = timestamp;
    // The sensor's axes are the device's; the game wants them along the screen
    // as the player holds it.
    switch (orientation) {
    case kCCInterfaceOrientationPortraitUpsideDown:
        m_acceleration.x = -y;
        m_acceleration.y = -x;
        break;
    case kCCInterfaceOrientationLandscapeRight:
        // Both axes are read from the parameters, because m_acceleration.x is overwritten first. A
        // sample of x 0.5, y 0.2 becomes x -0.2, y 0.5; z stays as it came.
        m_acceleration.x = -y;
        m_acceleration.y = x;
        break;
    case kCCInterfaceOrientationLandscapeLeft:
        m_acceleration.x = y;
        m_acceleration.y = -x;
        break;
    default:
        break;
    }
    m_pDelegate->didAccelerate(&m_acceleration);
}

CCAccelerometer* CCAccelerometer::sharedAccelerometer() {
    static CCAccelerometer* s_accelerometer = new CCAccelerometer();
    return s_accelerometer;
}

void CCAccelerometer::setDelegate(CCAccelerometerDelegate* delegate) {
    AccelerometerDispatcher::sharedAccelerometerDispather()->addDelegate(delegate);
}
