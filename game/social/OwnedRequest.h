#pragma once
// The one request a screen object (a row, a page) is waiting for under the
// waiting indicator. The object is the request's delegate: when it goes
// before the reply (an alert closed its page, the player went back, a new
// menu scene replaced the old), the request must go too, or its reply would
// reach a destroyed delegate, and the object's wait under the indicator must
// end, or the indicator would block every touch for good. Destroying the
// holder cancels a request still running and ends its wait.
//
// start() begins the object's own wait under the indicator (a counted hold:
// another object's request keeps it up) before the request goes, so no reply
// is handled before the indicator stands; call ended() first thing in the
// delegate's reply handler, which ends it. Main thread only.
#include "common/popups/HLProgressHUD.h"

class CurlHttp;

class OwnedRequest {
public:
    OwnedRequest() = default;
    ~OwnedRequest() { cancel(); }
    OwnedRequest(const OwnedRequest&) = delete;
    OwnedRequest& operator=(const OwnedRequest&) = delete;

    // The indicator comes up, then send() hands its request to the session
    // (which owns it) and returns it; null when nothing went (the wait ends).
    template <class Send> void start(Send&& send) {
        m_wait.begin();
        m_request = send();
        if (!m_request)
            m_wait.end();
    }
    // Its reply arrived: nothing left to cancel, and this wait is over.
    void ended();
    bool isRunning() const { return m_request != nullptr; }
    CurlHttp* get() const { return m_request; }
    // Cancels a request still running and ends this wait.
    void cancel();

private:
    CurlHttp* m_request = nullptr;
    HLProgressHUD::Wait m_wait;
};
