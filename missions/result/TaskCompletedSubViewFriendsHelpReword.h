#pragma once
// TaskCompletedSubViewFriendsHelpReword: the result screen's helper reward
// (state 4). When a helper player's card took part, a panel pops in with the
// helper's row, the friendship points (PT) it earned and the player's total.
// A stranger, while the player's friend list has room, comes with the
// question "马上将他加为好友？": "OK" sends the friend request at once
// (AddFriendController, without asking again) and the state ends when the
// outcome box is closed; "Cancel" ends it. A friend, or a stranger with the
// list full, gets one "OK" that ends it.
//
// The buttons act through the result view's hit test; other taps do nothing.
// A request that fails in transport keeps the panel and its buttons, so "OK"
// tries again. The state ends at once in the tutorial's main step 0 and for
// a result without a helper record.
//
// Reads the result's "helper" and "otherReward"."helppt" (0 when missing) and
// the session's player record ("userInfo_ptVal", "userInfo_friendsCount",
// "userInfo_friendsCountMax"), which by then holds the result's new record.
//
// Ownership: as its base; the controller is retained while the request runs
// and told to forget this state when the state goes. Main thread only.
#include "missions/result/TaskCompletedSubViewState.h"
#include "net/json/JSONNode.h"
#include "game/social/AddFriendController.h"

class TaskCompletedSubViewFriendsHelpReword : public TaskCompletedSubViewState,
                                              public AddFriendControllerDelegate {
public:
    TaskCompletedSubViewFriendsHelpReword(MissionResultInfo* result, CCNode* parent,
                                          TaskCompletedSubViewStateDelegate* delegate);
    ~TaskCompletedSubViewFriendsHelpReword() override;

    void start() override;
    // Taps outside the buttons do nothing here.
    void onTouch() override {}

    virtual AddFriendController* getAddFriendController() { return m_controller; }
    virtual void setAddFriendController(AddFriendController* controller);
    // The friend request's outcome box was closed: the state ends.
    void onAddFriendDone() override;

    // The buttons' actions.
    void onOk(CCObject* sender);
    void onAddFriend(CCObject* sender);

    // Whether the panel asks to add the helper (OK and Cancel).
    bool asksToAddFriend() const { return m_asks; }

private:
    void build();
    void popIn();
    void addPointLine(const char* caption, int points, float y);

    AddFriendController* m_controller = nullptr;
    bool m_asks = false;
    bool m_ended = false;
};

// The result's "helper" record (a player record); null when missing.
JSONNode getResultHelper(MissionResultInfo* result);
// "otherReward"."helppt"; 0 when missing.
int getResultHelperPoints(MissionResultInfo* result);
// Whether the helper is a friend ("isfrd").
bool isResultHelperFriend(MissionResultInfo* result);
// Whether the player's friend request to the helper is still unanswered
// ("isfrdreq"): the panel then does not offer to send another.
bool isResultHelperRequested(MissionResultInfo* result);
