#pragma once
// SysNotificationCom: one page of system notices from the notice server, a
// plain GET of "http://" + notice host (GameConfig "notice_server_host") +
// "/notice.php" + query, answered with plain JSON (no transport encoding).
#include <string>

#include "net/http/CurlHttp.h"

class SysNotificationCom : public CurlHttp {
public:
    SysNotificationCom();

    // Makes the request for a page (counted from 0), with the delegate, and
    // starts it through TelCom::send. The returned request belongs to itself:
    // keep it only to cancel it (CurlHttp::cancel) before the delegate goes
    // away, and forget it once its reply has come.
    static SysNotificationCom* create(bool login, int page, CurlHttpDelegate* delegate);
    static SysNotificationCom* create(int page, CurlHttpDelegate* delegate) {
        return create(false, page, delegate);
    }

    // "?lang=zh_CN&app=Kestrow&page=<page>", then "&login=1" when login is set.
    static std::string buildQuery(int page, bool login = false);

    void prepare() override;

    std::string query;
};
