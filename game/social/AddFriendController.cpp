#include "game/social/AddFriendController.h"

#include <climits>

#include "common/popups/CPAlert.h"
#include "engine/support/CCLog.h"
#include "net/http/CurlHttp.h"
#include "net/json/ReplyNumber.h"
#include "net/records/PlayerRecord.h"
#include "net/records/SocialDataItem.h"
#include "net/resources/LocalizedStrings.h"
#include "net/session/RetCodeText.h"
#include "net/session/TelCom.h"
#include "game/social/FriendRequests.h"

AddFriendController* AddFriendController::create(SocialDataItem* record) {
    if (!record)
        return nullptr;
    auto* controller = new AddFriendController();
    controller->m_record = new SocialDataItem(record->record);
    controller->autorelease();
    return controller;
}

AddFriendController::~AddFriendController() {
    delete m_record;
}

void AddFriendController::showConfirm(bool confirm) {
    if (!confirm) {
        send();
        return;
    }
    const std::string message = getLocalizedString("确定要向他发送好友申请吗？");
    const std::string title = getLocalizedString("发送好友申请");
    CPAlert* alert = CPAlert::create(message.c_str(), title.c_str(), CPAlert::kTwoButtons);
    alert->setTarget(this, menu_selector(AddFriendController::onConfirmed));
    alert->show();
}

void AddFriendController::onConfirmed(CCObject*) {
    send();
}

void AddFriendController::send() {
    // One request at a time: the waiting indicator keeps a second tap away,
    // and a second send before the reply would only repeat the question.
    if (m_request.isRunning())
        return;
    m_request.start([&] { return sendFriendAdd(getUserUID(m_record->record), this, kTagAdd); });
}

namespace {
// friend/add's own "失败".
constexpr int kStatusFailed = -3;
} // namespace

void AddFriendController::onReply(int, JSONNode& root) {
    // Every request with a delegate ends in one reply (failures as codes).
    m_request.ended();
    if (showReplyFailure(root))
        return;
    JSONNode statusNode = root.find("retData").find("status");
    // A reply without a readable outcome must not read as a request sent.
    const int status =
        static_cast<int>(replyInt(statusNode, "friend/add status", kStatusFailed, INT_MIN, INT_MAX));
    const std::string title = getLocalizedString(status == 0 ? "好友申请已发送" : "好友申请发送失败");
    const std::string message = getLocalizedString(status == 0 ? "发送你的好友申请，请耐心等待对方的答复！"
                                                               : getFriendRetCodeText(status));
    CPAlert* alert = CPAlert::create(message.c_str(), title.c_str(), CPAlert::kOneButton);
    alert->setTarget(this, menu_selector(AddFriendController::onResultClosed));
    alert->show();
}

void AddFriendController::onResultClosed(CCObject*) {
    if (m_delegate)
        m_delegate->onAddFriendDone();
}
