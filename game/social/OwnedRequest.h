#pragma once
// The one request a screen object (a row, a page) is waiting for under the
// waiting indicator. The object is the request's delegate: when it goes
// before the reply (an alert closed its page, the player went back), the
// request must go too, or its reply would reach a destroyed delegate and the
// indicator would block every touch. Destroying the holder cancels a request
// still running and takes the indicator down.
//
// Call ended() first thing in the delegate's reply handler. Main thread only.
class CurlHttp;

class OwnedRequest {
public:
    OwnedRequest() = default;
    ~OwnedRequest() { cancel(); }
    OwnedRequest(const OwnedRequest&) = delete;
    OwnedRequest& operator=(const OwnedRequest&) = delete;

    // The request just sent (the registry owns it).
    void started(CurlHttp* request) { m_request = request; }
    // Its reply arrived: nothing left to cancel.
    void ended() { m_request = nullptr; }
    bool isRunning() const { return m_request != nullptr; }
    // Cancels a request still running and hides the waiting indicator.
    void cancel();

private:
    CurlHttp* m_request = nullptr;
};
