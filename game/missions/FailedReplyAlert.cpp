#include "game/missions/FailedReplyAlert.h"

#include "common/popups/CPAlert.h"
#include "net/resources/LocalizedStrings.h"

void showFailedReplyAlert(CCObject* target, SEL_MenuHandler okSelector) {
    // The title keeps its leading blank: it is the text's own key.
    CPAlert* alert =
        CPAlert::create(getLocalizedString("服务器发生未知错误，数据返回失败，请稍后再试。").c_str(),
                        getLocalizedString(" 数据返回失败").c_str(), CPAlert::kOneButton);
    if (!alert)
        return;
    if (target)
        alert->setTarget(target, okSelector);
    alert->show();
}
