/*
 * Ends the holder's wait: ended() merely forgets the request, cancel() also withdraws it.
 */
#include "game/social/OwnedRequest.h"

#include "net/session/TelCom.h"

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
