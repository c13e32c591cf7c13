#include "game/social/OwnedRequest.h"

#include "net/session/TelCom.h"

void OwnedRequest::started(CurlHttp* request) {
    m_request = request;
    if (request)
        m_wait.begin();
}

void OwnedRequest::ended() {
    m_request = nullptr;
    m_wait.end();
}

void OwnedRequest::cancel() {
    if (m_request)
        TelCom::shared()->removeRequest(m_request);
    m_request = nullptr;
    m_wait.end();
}
