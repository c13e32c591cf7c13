/*
 * Drives the main run loop without a display: queued closures stand in for arriving events, and a
 * wait either moves a manual clock or sleeps. The inject methods put their closures on one queue,
 * dispatchEvents runs that queue at the next turn and then checks the quit time and the stop
 * signals, and waitEvents passes the time between turns. install ties this object and its clock to
 * the shared run loop and director; uninstall takes them off again.
 */
#include "engine/platform/headless/CCHeadlessRunLoop.h"

#include <chrono>
#include <thread>

#include "engine/director/CCDirector.h"
#include "engine/platform/CCGLView.h"
#include "engine/platform/CCGLViewBridge.h"
#include "engine/platform/headless/CCStopSignals.h"
#include "engine/support/CCLog.h"

void CCHeadlessRunLoop::install() {
    CCRunLoop* loop = CCRunLoop::mainRunLoop();
    loop->setClock(m_pClock);
    loop->setSource(this);
    CCDirector::sharedDirector()->setClock(m_pClock);
    m_bInstalled = true;
}

// Signals are given back before the installed check, because stopOnSignals works without install.
// A second call finds both flags false and does nothing.
void CCHeadlessRunLoop::uninstall() {
    if (m_bStopOnSignals) {
        m_bStopOnSignals = false;
        CCStopSignals::uninstall();
    }
    if (!m_bInstalled)
        return;
    m_bInstalled = false;
    CCRunLoop* loop = CCRunLoop::mainRunLoop();
    // Source and clocks are taken off only while they are still this object's, so a loop installed
    // later keeps its own.
    if (loop->getSource() == this)
        loop->setSource(nullptr);
    if (loop->getClock() == m_pClock)
        loop->setClock(nullptr);
    CCDirector* director = CCDirector::sharedDirector();
    if (director->getClock() == m_pClock)
        director->setClock(nullptr);
}

namespace {
// The keyboard side of the view the director draws into, or null.
CCTextInputReceiver* textInput() {
    // Looked up when the event is delivered, not when it is injected; text that arrives with no
    // view is dropped.
    CCGLView* view = CCDirector::sharedDirector()->getOpenGLView();
    return view ? view->getTextInput() : nullptr;
}
} // namespace

void CCHeadlessRunLoop::inject(std::function<void()> work) {
    m_pending.push_back(std::move(work));
}

void CCHeadlessRunLoop::injectText(const std::string& utf8) {
    inject([utf8] {
        if (CCTextInputReceiver* input = textInput())
            input->keyText(utf8);
    });
}

void CCHeadlessRunLoop::injectComposition(const std::string& utf8) {
    inject([utf8] {
        if (CCTextInputReceiver* input = textInput())
            input->keyComposition(utf8);
    });
}

void CCHeadlessRunLoop::injectBackspace() {
    inject([] {
        if (CCTextInputReceiver* input = textInput())
            input->keyBackspace();
    });
}

void CCHeadlessRunLoop::injectEnter() {
    inject([] {
        if (CCTextInputReceiver* input = textInput())
            input->keyEnter();
    });
}

void CCHeadlessRunLoop::injectTouchesBegan(const std::vector<CCPlatformTouch>& fingers) {
    inject([fingers] { CCGLViewBridge::sharedOpenGLView()->getTouchSlots().touchesBegan(fingers); });
}

void CCHeadlessRunLoop::injectTouchesMoved(const std::vector<CCPlatformTouch>& fingers) {
    inject([fingers] { CCGLViewBridge::sharedOpenGLView()->getTouchSlots().touchesMoved(fingers); });
}

void CCHeadlessRunLoop::injectTouchesEnded(const std::vector<CCPlatformTouch>& fingers) {
    inject([fingers] { CCGLViewBridge::sharedOpenGLView()->getTouchSlots().touchesEnded(fingers); });
}

void CCHeadlessRunLoop::injectTouchesCancelled(const std::vector<CCPlatformTouch>& fingers) {
    inject([fingers] { CCGLViewBridge::sharedOpenGLView()->getTouchSlots().touchesCancelled(fingers); });
}

void CCHeadlessRunLoop::quitAfter(double seconds) {
    CCRunLoop* loop = CCRunLoop::mainRunLoop();
    // An absolute time, and a later call replaces it: 5.0 seconds asked at 2000000 µs gives
    // 7000000.
    m_nQuitAt = loop->elapsedMicroseconds() + static_cast<int64_t>(seconds * 1e6);
    m_bQuitSet = true;
}

void CCHeadlessRunLoop::stopOnSignals() {
    CCStopSignals::install();
    m_bStopOnSignals = true;
}

void CCHeadlessRunLoop::dispatchEvents() {
    // Work injected while this runs waits for the next turn.
    std::deque<std::function<void()>> now;
    now.swap(m_pending);
    for (auto& work : now)
        work();
    if (m_pWindowEvents)
        m_pWindowEvents->dispatchEvents();
    CCRunLoop* loop = CCRunLoop::mainRunLoop();
    if (m_bQuitSet && loop->elapsedMicroseconds() >= m_nQuitAt) {
        // Cleared before the stop, so running the loop again does not end at once on the old
        // deadline.
        m_bQuitSet = false;
        loop->stop();
    }
    if (m_bStopOnSignals && CCStopSignals::requested()) {
        CCLOGINFO("a stop signal came: the game ends");
        loop->stop();
    }
}

void CCHeadlessRunLoop::waitEvents(double seconds) {
    // Waiting work makes the next turn due now, so no time may pass on either clock.
    if (!m_pending.empty() || seconds <= 0)
        return;
    // Shortens the wait to land on the quit time: with 5000 µs left, a wait of 0.016 becomes
    // 0.005.
    if (m_bQuitSet) {
        int64_t left = m_nQuitAt - CCRunLoop::mainRunLoop()->elapsedMicroseconds();
        if (left >= 0 && left < seconds * 1e6)
            seconds = left / 1e6;
    }
    if (m_pClock) {
        if (m_beforeClockMoves)
            m_beforeClockMoves(seconds);
        m_pClock->advance(seconds);
    } else if (m_bStopOnSignals) {
        CCStopSignals::sleep(seconds);
    } else {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
}
