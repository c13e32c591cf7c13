#pragma once
// FriendListPage: what the friend list and the two request lists share: the
// page asks the server for its list under the waiting indicator, a failed
// reply shows "网络错误" whose OK closes the page, and the rows are made one
// per player (a player listed twice gets one row; an entry that is no object
// gets none), in the server's order, for the first kShownPlayers entries of
// the list (one warning line past them).
//
// The page is its request's delegate: a request still running when the page
// goes is cancelled. Main thread only.
#include "common/pages/NavigatorView.h"
#include "game/social/OwnedRequest.h"
#include "net/http/CurlSharedDelegate.h"
#include "net/json/JSONNode.h"

class FriendListPage : public NavigatorView, public CurlHttpDelegate {
public:
    // The players a list shows: more than the largest friend limit a player
    // reaches, and as long a scroll as the page sensibly holds.
    static constexpr int kShownPlayers = 100;

    bool isWaitingForReply() const { return m_request.isRunning(); }
    // The failure box's OK: the page leaves its stack.
    void onFailureClosed(CCObject* alert);

protected:
    // Shows the waiting indicator and sends act (no params) with the page as delegate.
    void askForList(const char* act);
    // The start of every reply: the request ended, the indicator hidden, and
    // for a failure the box (true).
    bool takeReply(JSONNode& root);
    // Rows of the mode for each player among the first kShownPlayers of list
    // not yet on the page; the number added. field names the list in the log.
    int addRows(const JSONNode& list, int mode, const char* field);
    // The empty-list placeholder with the localized text.
    void addPlaceholder(const char* text, float offset);

    OwnedRequest m_request;
};
