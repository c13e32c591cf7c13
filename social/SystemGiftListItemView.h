#pragma once
// SystemGiftListItemView: one row of the gift box: the gift's picture (a
// reward kind's icon, or the card's thumbnail), its title, its words (up to
// two lines), its age and a "收取" button.
//
// The button sends gift/awardMyGifts behind the waiting indicator. On success
// the reward reaches the client's own records: coins and gems into the player
// record and the header, experience through the header's bar, friend points
// into the record, a card into the card store (the reply's whole card list;
// the card counts as obtained and raises the cards tab's new-card mark). The
// row then leaves the page (the last one leaves the placeholder in its place)
// and "kkNotificaitonNameUserDataChanged" is posted.
//
// Refusals: any status but 0 is read as no room in the warehouse: the
// warehouse-full page is pushed and the row stays. A gift gone meanwhile
// (taken on another device, or by a collection whose reply was lost) comes
// back collected as a kind that gives nothing: its row leaves and the
// player's figures are read again from the server. A card reply without its
// card list leaves the card store as it is.
//
// A collection is a paid act (common/PaidAct.h): a reply lost after the
// server may have given the gift (a transport failure, a reply not read
// whole) reads the player's figures again and offers "重新连接", the same
// collection under the same id, which the server answers with the gift it
// gave. Its "Cancel", and a refused retry, read the box again once the
// figures came: a gift given is gone from it.
//
// Gift kinds from the server are only names: a kind the art has no picture for
// shows the placeholder picture, a card id that is not a number the unknown
// card.
//
// Ownership: a row of its page; the gift JSON is shared with the reply. A
// request still running when the row goes is taken back from the session,
// and its wait under the waiting indicator ends with it. Main thread only.
#include <string>

#include "common/PaidAct.h"
#include "common/pages/NavigatorItem.h"
#include "net/http/CurlSharedDelegate.h"
#include "net/json/JSONNode.h"
#include "game/social/OwnedRequest.h"

class CurlHttp;

class SystemGiftListItemView : public NavigatorItem, public CurlHttpDelegate {
public:
    ~SystemGiftListItemView() override;
    // An autoreleased row for the gift record on page; null when its
    // background cannot be loaded.
    static SystemGiftListItemView* create(const JSONNode& gift, NavigatorView* page);

    void onReceive(CCObject* sender);
    void onReply(int tag, JSONNode& root) override;

    // The lost reply's "重新连接": the same collection again; its "Cancel".
    void onRetry(CCObject* sender);
    void onLostCancel(CCObject* sender);
    // A SysGiftsCom "gift/awardMyGifts" {"giftid": id}, handed to the session.
    static CurlHttp* sendAwardMyGift(const PaidAct& collection, CurlHttpDelegate* delegate);
    // The picture file of a gift record ("giftType", "giftQuanty").
    static std::string pictureFile(const JSONNode& gift);

    const JSONNode& getGift() const { return m_gift; }
    bool isCollecting() const { return m_pending.isRunning(); }

private:
    SystemGiftListItemView() = default;
    bool build(const JSONNode& gift, NavigatorView* page);
    // The reward of an accepted award reply into the client's records.
    void applyReward(const JSONNode& data);
    void leavePage();
    void readBoxAgain();

    JSONNode m_gift = JSONNode::object();
    OwnedRequest m_pending; // the award request on its way
    PaidAct m_collection;   // the collection on its way, or last lost
};
