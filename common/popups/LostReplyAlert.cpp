#include "common/popups/LostReplyAlert.h"

#include <climits>
#include <string>

#include "common/popups/CPAlert.h"
#include "net/json/ReplyNumber.h"
#include "net/resources/LocalizedStrings.h"
#include "net/session/RetCodeText.h"

void showLostReplyAlert(const JSONNode& root, CCObject* target, SEL_MenuHandler retry,
                        SEL_MenuHandler cancel) {
    const JSONNode code = root.isObject() ? root.find("retCode") : JSONNode();
    const long long retCode = code.exists() ? replyInt(code, "lost reply retCode", 0, INT_MIN, INT_MAX) : 0;
    // A transport failure says which; a reply that came whole but cannot be
    // used says so.
    const std::string message = retCode != 0
                                    ? getLocalizedString(getRetCodeText(static_cast<int>(retCode)))
                                    : getLocalizedString("服务器发生未知错误，数据返回失败，请稍后再试。");
    CPAlert* alert = CPAlert::createWithReconnect(message.c_str(), getLocalizedString("网络错误").c_str(),
                                                  CPAlert::kTwoButtons);
    if (!alert)
        return;
    if (target)
        alert->setTarget(target, retry, cancel);
    alert->show();
}
