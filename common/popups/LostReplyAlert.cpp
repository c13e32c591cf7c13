#include "common/popups/LostReplyAlert.h"

#include <climits>
#include <string>

#include "common/PlayerFigures.h"
#include "common/popups/CPAlert.h"
#include "net/json/ReplyNumber.h"
#include "net/resources/LocalizedStrings.h"
#include "net/session/RetCodeText.h"

namespace {

// What the box's buttons do: the screen's retry, or the act given up and
// the screen's cancel. Kept by the box until it ends.
class LostReplyChoice : public CCObject {
public:
    LostReplyChoice(const PaidAct& act, CCObject* target, SEL_MenuHandler retry, SEL_MenuHandler cancel,
                    OnLostCancel onCancel)
        : m_act(act), m_target(target), m_retry(retry), m_cancel(cancel), m_onCancel(onCancel) {
        CC_SAFE_RETAIN(m_target);
    }
    ~LostReplyChoice() override { CC_SAFE_RELEASE(m_target); }

    void onRetry(CCObject* sender) {
        if (m_target && m_retry)
            (m_target->*m_retry)(sender);
    }
    void onCancel(CCObject* sender) {
        if (m_onCancel == OnLostCancel::GiveUpOnceShown)
            PlayerFigures::whenRead(this, callfunc_selector(LostReplyChoice::giveUpIfShown));
        if (m_target && m_cancel)
            (m_target->*m_cancel)(sender);
    }
    // The figures show what the server did: the act is given up. Else the
    // player has not seen it, and its next try stays its retry.
    void giveUpIfShown() {
        if (PlayerFigures::lastReadApplied())
            m_act.forget();
    }

private:
    PaidAct m_act;
    CCObject* m_target;
    SEL_MenuHandler m_retry;
    SEL_MenuHandler m_cancel;
    OnLostCancel m_onCancel;
};

} // namespace

void showLostReplyAlert(const JSONNode& root, const PaidAct& act, CCObject* target, SEL_MenuHandler retry,
                        SEL_MenuHandler cancel, OnLostCancel onCancel) {
    const JSONNode code = root.isObject() ? root.find("retCode") : JSONNode();
    const long long retCode = code.exists() ? replyInt(code, "lost reply retCode", 0, INT_MIN, INT_MAX) : 0;
    // A transport failure says which; a reply that came but cannot be used
    // says so. Then what the player needs to know: the act may stand done,
    // and its retry is answered without a second charge.
    const std::string reason = retCode != 0 ? getLocalizedString(getRetCodeText(static_cast<int>(retCode)))
                                            : getLocalizedString("服务器发生未知错误，数据返回失败。");
    const std::string message =
        reason + "\n" + getLocalizedString("操作可能已经完成，重新连接不会重复扣除。");
    CPAlert* alert = CPAlert::createWithReconnect(message.c_str(), getLocalizedString("网络错误").c_str(),
                                                  CPAlert::kTwoButtons);
    if (!alert)
        return;
    auto* choice = new LostReplyChoice(act, target, retry, cancel, onCancel);
    alert->setTarget(choice, menu_selector(LostReplyChoice::onRetry),
                     menu_selector(LostReplyChoice::onCancel));
    choice->release(); // the box keeps it
    alert->show();
}
