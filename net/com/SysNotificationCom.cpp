/*
 * Fetches one page of notices: the query is fixed when the request is made, and prepare() puts the
 * configured host before it.
 */
#include "net/com/SysNotificationCom.h"

#include "net/codec/NumberText.h"
#include "net/config/GameConfig.h"
#include "net/session/TelCom.h"

SysNotificationCom::SysNotificationCom() {
    method = "GET";
}

SysNotificationCom* SysNotificationCom::create(bool login, int page, CurlHttpDelegate* delegate_) {
    SysNotificationCom* request = new SysNotificationCom();
    request->delegate = delegate_;
    // buildQuery() takes the page first while create() takes login first. int and bool convert
    // into each other, so swapped arguments would still compile.
    request->query = buildQuery(page, login);
    TelCom::shared()->send(request);
    // Without a delegate the request has already run and deleted itself.
    return delegate_ ? request : nullptr;
}

std::string SysNotificationCom::buildQuery(int page, bool login) {
    std::string query = std::string("?lang=") + "zh_CN" + "&app=" + "Kestrow" + "&page=" + intToString(page);
    if (login)
        query += std::string("&login=") + "1";
    return query;
}

void SysNotificationCom::prepare() {
    url = "http://" + GameConfig::shared().get(GameConfig::kNoticeServerHost) + "/notice.php" + query;
}
