#pragma once
// ReferrerLayer: the page where a player invited by another enters that
// player's ID once as referrer ("推荐人ID"). One panel that does not scroll: the
// ID field (numbers keyboard), what both players get (the card "暗之金币卡Lv1",
// catalogue kind 244) and OK, which sends user/setGiftUid. The page checks
// nothing but an empty field: whether the ID exists, is the player's own or
// was already given is the server's answer. The reply goes to the receiver
// the opener set (the menu page), which shows the outcome and closes this
// page on success.
//
// Bad input: the field takes at most kMaxReferrerIdChars characters; the ID
// goes as a JSON text member, never as a number or a format.
//
// Ownership: the receiver is not retained and must outlive the request (the
// menu page is the root of its tab). Main thread only.
#include <string>

#include "common/pages/NavigatorView.h"

class CurlHttp;
class CurlHttpDelegate;
class HLTextField;

class ReferrerLayer : public NavigatorView {
public:
    static constexpr int kMaxReferrerIdChars = 20;
    // The reward card's catalogue kind.
    static constexpr int kRewardCardId = 244;

    // A new autoreleased page on the group; null when init fails.
    static ReferrerLayer* create(NavigatorViewGroup* group);

    void buildContent() override;
    // The keyboard never outlives the page.
    void onExit() override;

    // Sends the field's text when there is one; an empty field does nothing.
    void onOk(CCObject* sender);

    void setReplyReceiver(CurlHttpDelegate* receiver) { m_receiver = receiver; }
    CurlHttpDelegate* getReplyReceiver() const { return m_receiver; }
    HLTextField* getIdField() const { return m_field; }
    // The field's text, "" without a field.
    std::string getTypedId() const;

private:
    ReferrerLayer() = default;

    HLTextField* m_field = nullptr;         // a child of the panel
    CurlHttpDelegate* m_receiver = nullptr; // not retained
};

// Sends user/setGiftUid {"giftUid": id} (a text) with the delegate (tag 0).
void sendSetGiftUid(const std::string& id, CurlHttpDelegate* delegate);
