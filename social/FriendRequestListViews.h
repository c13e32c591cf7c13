#pragma once
// The two request lists of the social hub, one row per player:
//  - ReceivedRequestListView ("好友请求"): the requests other players sent,
//    rows in review mode (accept or refuse); it asks friend/inviters once,
//    when it is built, and keeps its place when it appears again;
//  - SentRequestListView ("发出的邀请"): the player's requests still open,
//    rows in cancel mode (withdraw); it asks friend/invitees every time it has
//    slid in, and each reply replaces the rows, so no request shows twice.
// An empty list shows the page's placeholder text.
//
// Main thread only (see FriendListPage).
#include "social/FriendListPage.h"

class ReceivedRequestListView : public FriendListPage {
public:
    // Built, asking for the list; autoreleased. The caller pushes it.
    static ReceivedRequestListView* create(NavigatorViewGroup* group);
    void buildContent() override;
    // Shows the tip; the list keeps its place.
    void viewWillAppear() override;
    void onReply(int tag, JSONNode& root) override;
    void sendGetInviters();

private:
    ReceivedRequestListView() = default;
};

class SentRequestListView : public FriendListPage {
public:
    // Autoreleased; it asks once it has slid in. The caller pushes it.
    static SentRequestListView* create(NavigatorViewGroup* group);
    void buildContent() override;
    // Shows the tip and asks for the list.
    void viewDidAppear() override;
    void onReply(int tag, JSONNode& root) override;
    void sendGetInvitees();

private:
    SentRequestListView() = default;
};
