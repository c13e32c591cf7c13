#pragma once
// FriendListItemView: the row of one other player on every friend page: the
// leader card on the background of its element, game level, nickname, last
// login and friend count, and one action button fixed by the row's mode:
//   Add     "添加"   a friend request through AddFriendController
//   Delete  "删除"   end the friendship (friend/delete, tag 102)
//   Review  "查看"   accept (friend/add, tag 103) or refuse (friend/delete,
//                    tag 101) a request received
//   Cancel  "Cancel" withdraw a request sent (friend/delete, tag 100)
// Any other mode has no button. Each action asks first. When the server takes
// a delete, review or cancel, the row says so, leaves its page (the last row
// leaves the page's empty-list placeholder in its place) and, for an accepted
// or refused request, lowers the session's request counter unless the reply
// brought the server's own counters. A refusal ("status" not 0) or a failed
// transfer keeps the row.
//
// A tap on the leader card opens the card's overview whose "留言" opens the
// player's message board; a long press opens nothing.
//
// Ownership: the row owns its copy of the record and keeps the controller of
// its friend request (retained). The delegate and the page are not retained.
// A request still running when the row goes (its page closed by an alert) is
// cancelled. Main thread only.
#include "common/pages/NavigatorItem.h"
#include "game/social/AddFriendController.h"
#include "game/social/OwnedRequest.h"
#include "net/http/CurlSharedDelegate.h"
#include "net/json/JSONNode.h"

class FriendListItemView;
class SocialDataItem;

namespace FriendRowMode {
enum : int { Add = 0, Delete = 1, Review = 2, Cancel = 3 };
}

class FriendListItemViewDelegate {
public:
    virtual ~FriendListItemViewDelegate() = default;
    // The row's friend request was answered and its outcome box closed.
    virtual void onFriendRowDone(FriendListItemView* row) = 0;
};

class FriendListItemView : public NavigatorItem, public CurlHttpDelegate, public AddFriendControllerDelegate {
public:
    // The tags of the row's own requests.
    enum Tag { kTagCancel = 100, kTagRefuse = 101, kTagDelete = 102, kTagAccept = 103 };

    // The row of the record (copied) in mode on page, autoreleased; null
    // without a record or when the art is missing.
    static FriendListItemView* create(int mode, SocialDataItem* record, NavigatorView* page);
    static FriendListItemView* createWithJson(int mode, const JSONNode& record, NavigatorView* page);
    ~FriendListItemView() override;

    virtual FriendListItemViewDelegate* getDelegate() { return m_delegate; }
    virtual void setDelegate(FriendListItemViewDelegate* delegate) { m_delegate = delegate; }
    virtual AddFriendController* getController() { return m_controller; }
    // Retains the new controller before releasing the old.
    virtual void setController(AddFriendController* controller);
    // CurlHttpDelegate: the replies of tags 100 to 103.
    void onReply(int tag, JSONNode& root) override;
    virtual void notifyDelegate();
    // AddFriendControllerDelegate: tells the row's delegate.
    void onAddFriendDone() override;

    // The button and its confirmations.
    void onActionTap(CCObject* sender);
    void sendDelete(CCObject* alert);
    void sendAccept(CCObject* alert);
    void onRefuseTap(CCObject* alert);
    void sendRefuse(CCObject* alert);
    void sendCancel(CCObject* alert);
    // The leader card's tap and the overview's "留言".
    void onLeaderCardTap(CCObject* picture);
    void openMessageBoard();

    int getMode() const { return m_mode; }
    SocialDataItem* getRecord() const { return m_record; }
    bool isWaitingForReply() const { return m_request.isRunning(); }

    // The row background of the leader card's element ("pfxbg.plist").
    static const char* backgroundFrameName(int attrNo);

private:
    FriendListItemView() = default;
    bool build(int mode, SocialDataItem* record, NavigatorView* page);
    void addTexts();
    void addLeaderCard();
    void addActionButton();
    void send(bool add, int tag);
    // After a request was taken: the row's outcome box and the counters.
    void confirmTaken(int tag, const JSONNode& retData);

    int m_mode = -1;
    FriendListItemViewDelegate* m_delegate = nullptr;
    SocialDataItem* m_record = nullptr; // owned
    AddFriendController* m_controller = nullptr;
    OwnedRequest m_request;
};
