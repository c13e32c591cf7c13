#pragma once
// AddFriendController: one friend request from start to end. It may ask the
// player first ("确定要向他发送好友申请吗？"), sends friend/add for the
// player's "UID" under the waiting indicator, shows the outcome in a box with
// one OK button and, when that box is closed, tells its delegate. The friend
// row asks first; the task result screen offers its helper without asking.
//
// A failed transfer or a non-zero "retCode" shows the reply-code text under
// "网络错误" and does not tell the delegate: the caller's button is still there
// to try again. A refusal ("status" not 0) is an outcome like a success: its
// box says why, and its OK tells the delegate too.
//
// Ownership: create returns an autoreleased controller; the caller keeps it
// (retained) while the flow runs. The controller keeps its own copy of the
// record. The delegate is not retained; clear it (setDelegate(nullptr)) when
// it goes before the flow ends. The open confirmation and outcome boxes
// retain the controller until they close. A request still running when the
// controller is destroyed is cancelled and its waiting indicator hidden.
// A reply without its "status" counts as refused ("失败"). Main thread only.
#include "engine/support/CCObject.h"
#include "net/http/CurlSharedDelegate.h"
#include "game/social/OwnedRequest.h"

class CurlHttp;
class SocialDataItem;

class AddFriendControllerDelegate {
public:
    virtual ~AddFriendControllerDelegate() = default;
    // The outcome box of a request the server answered was closed.
    virtual void onAddFriendDone() = 0;
};

class AddFriendController : public CCObject, public CurlHttpDelegate {
public:
    // The tag of its friend/add (its reply handler does not look at it).
    static constexpr int kTagAdd = 100;

    // A controller for the player of `record` (copied), no delegate;
    // autoreleased. Null without a record.
    static AddFriendController* create(SocialDataItem* record);
    ~AddFriendController() override;

    virtual AddFriendControllerDelegate* getDelegate() { return m_delegate; }
    virtual void setDelegate(AddFriendControllerDelegate* delegate) { m_delegate = delegate; }
    // CurlHttpDelegate: the friend/add reply.
    void onReply(int tag, JSONNode& root) override;

    // confirm: first the OK/Cancel box whose OK sends (Cancel does nothing);
    // otherwise sends at once.
    void showConfirm(bool confirm);
    // friend/add for the record's "UID", then the waiting indicator.
    void send();

    // The record the controller acts for.
    SocialDataItem* getRecord() const { return m_record; }
    // The friend/add still waiting for its reply, or null.
    CurlHttp* getRunningRequest() const { return m_request.get(); }

private:
    AddFriendController() = default;
    void onConfirmed(CCObject* alert);
    void onResultClosed(CCObject* alert);

    AddFriendControllerDelegate* m_delegate = nullptr;
    SocialDataItem* m_record = nullptr; // owned
    OwnedRequest m_request;
};
