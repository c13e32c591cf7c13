/*
 * Drives the director from a display link: each firing runs doCaller(), which runs one main loop.
 * An interval in seconds becomes a number of whole refreshes, and setting it replaces the link
 * instead of adjusting it. The link's callback holds a bare pointer to the caller, so the link is
 * invalidated before the caller can be freed.
 */
#include "engine/platform/CCDirectorCaller.h"

#include <cmath>

#include "engine/director/CCDirector.h"
#include "engine/platform/CCDisplayLink.h"
#include "engine/platform/CCRunLoop.h"
#include "engine/support/CCWorldReset.h"

namespace {
CCDirectorCaller* s_caller = nullptr;
} // namespace

CCDirectorCaller* CCDirectorCaller::sharedDirectorCaller() {
    if (!s_caller) {
        s_caller = new CCDirectorCaller();
        ccRegisterWorldPurge("CCDirectorCaller", kCCPurgeEngine + 45, &CCDirectorCaller::destroy);
        CCDirector::sharedDirector()->setFrameDriver(s_caller);
    }
    return s_caller;
}

bool CCDirectorCaller::hasSharedDirectorCaller() {
    return s_caller != nullptr;
}

void CCDirectorCaller::destroy() {
    CCDirectorCaller* caller = s_caller;
    if (!caller)
        return;
    // Cleared first, so a nested destroy() returns at once and the caller is released only once.
    s_caller = nullptr;
    caller->invalidateLink();
    CCDirector* director = CCDirector::sharedDirector();
    if (director->getFrameDriver() == caller)
        director->setFrameDriver(nullptr);
    caller->release(); // doCaller keeps it alive when the director ends inside a frame
}

CCDirectorCaller::~CCDirectorCaller() {
    invalidateLink();
}

int CCDirectorCaller::refreshesForInterval(double seconds) {
    // The whole number of refreshes; the small allowance keeps 1/30 s from
    // reading as 1.9999 refreshes (60 frames a second) after rounding.
    double refreshes = std::floor(seconds * CCDisplayLink::kRefreshesPerSecond + 1e-6);
    // Written as a negation so that NaN also gives 1, along with zero and negative intervals. 0.02
    // s is 1.2 refreshes and gives 1; 0.25 s gives 15.
    if (!(refreshes >= 1))
        return 1;
    return refreshes > 3600 ? 3600 : static_cast<int>(refreshes);
}

void CCDirectorCaller::invalidateLink() {
    if (!m_pDisplayLink)
        return;
    CCDisplayLink* link = m_pDisplayLink;
    m_pDisplayLink = nullptr;
    link->invalidate();
    link->release();
}

void CCDirectorCaller::startMainLoop() {
    invalidateLink();
    m_pDisplayLink = CCDisplayLink::create([this](CCDisplayLink* link) { doCaller(link); });
    // create() returns an autoreleased link; this reference keeps it past the pool's drain, and
    // invalidateLink() gives it back.
    m_pDisplayLink->retain();
    m_pDisplayLink->setFrameInterval(m_nInterval);
    m_pDisplayLink->addToRunLoop(CCRunLoop::mainRunLoop());
}

void CCDirectorCaller::setAnimationInterval(double seconds) {
    m_nInterval = refreshesForInterval(seconds);
    startMainLoop();
}

void CCDirectorCaller::doCaller(CCDisplayLink* link) {
    retain();
    CCDirector::sharedDirector()->mainLoop();
    release();
}
