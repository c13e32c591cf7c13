#include "game/social/OwnedRequest.h"

#include "common/popups/HLProgressHUD.h"
#include "net/session/TelCom.h"

void OwnedRequest::cancel() {
    if (!m_request)
        return;
    TelCom::shared()->removeRequest(m_request);
    m_request = nullptr;
    HLProgressHUD::shared()->hide();
}
