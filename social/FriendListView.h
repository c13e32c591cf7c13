#pragma once
// FriendListView: the player's friends ("好友列表"), one row per friend in
// delete mode, and the number of friends against the friend limit in the
// title bar ("3/50"), 50 units from the bar's right end, or further left
// where a wide count would reach the screen's gold rim. The page asks friend/all once, when it is made; until
// the reply the count is the session record's, then the number of rows, and
// it falls by one with each row removed (never below 0). An empty list shows
// "你还没有好友存在，请去添加好友界面添加好友吧！".
//
// Main thread only (see FriendListPage).
#include "social/FriendListPage.h"

class CCLabelTTF;

class FriendListView : public FriendListPage {
public:
    // Built, asking for the list; autoreleased. The caller pushes it.
    static FriendListView* create(NavigatorViewGroup* group);
    ~FriendListView() override;

    void buildContent() override;
    // Shows the tip; the list keeps its place.
    void viewWillAppear() override;
    // Removes the row and lowers the count shown.
    void removeItem(NavigatorItem* item) override;
    void onReply(int tag, JSONNode& root) override;

    virtual CCLabelTTF* getCountLabel() { return m_countLabel; }
    // Retains the new label before releasing the old.
    virtual void setCountLabel(CCLabelTTF* label);
    int getFriendCount() const { return m_friendCount; }
    int getFriendCountMax() const { return m_friendCountMax; }

    void sendGetAll();

private:
    // How far the count's right end stays from the title bar's: the bar's
    // last 12 units lie under the screen's rim, and 8 more keep the text off it.
    static constexpr float kRoomBeforeRim = 20;

    FriendListView() = default;
    void showCount();

    CCLabelTTF* m_countLabel = nullptr;
    int m_friendCount = 0;
    int m_friendCountMax = 0;
};
