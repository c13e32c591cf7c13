/*
 * Ties a manual clock and a director together, so that time moves only when a step is asked for.
 */
#include "engine/platform/headless/CCHeadlessFrameDriver.h"

#include "engine/director/CCDirector.h"

void CCHeadlessFrameDriver::attach(CCDirector* director) {
    detach();
    m_pDirector = director;
    m_dInterval = director->getAnimationInterval();
    director->setClock(m_pClock);
    director->setFrameDriver(this);
}

// Clock and driver are taken back only where they are still this driver's own; one installed since
// then stays.
void CCHeadlessFrameDriver::detach() {
    if (!m_pDirector)
        return;
    if (m_pDirector->getFrameDriver() == this)
        m_pDirector->setFrameDriver(nullptr);
    if (m_pDirector->getClock() == m_pClock)
        m_pDirector->setClock(nullptr);
    m_pDirector = nullptr;
}

void CCHeadlessFrameDriver::stepFrame() {
    if (!m_pDirector)
        return;
    // The clock moves first, so mainLoop already sees the new time.
    m_pClock->advance(m_dInterval);
    m_pDirector->mainLoop();
}

void CCHeadlessFrameDriver::stepFrames(unsigned int count) {
    for (unsigned int i = 0; i < count; ++i)
        stepFrame();
}
