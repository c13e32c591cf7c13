#pragma once
// SocialMainView: the social hub ("社交"), opened from the home page. Six
// rows push the social pages on the hub's own page stack: add a friend, the
// friend list, the requests received, the requests sent, the gift box and the
// player's own message board. Three rows carry badges of the session's
// notice counters: friend requests and unread messages, refreshed each time
// the hub has slid in (hidden at 0, "20+" from 21), and gifts, shown once as
// built. The hub sends no request.
//
// The gift box and the message board come through their screen seams; while
// those are not filled their rows open nothing. Main thread only.
#include "common/pages/NavigatorView.h"

#include <string>

class CCSprite;
class QMSprite;

class SocialMainView : public NavigatorView {
public:
    // Built; autoreleased. The caller pushes it.
    static SocialMainView* create(NavigatorViewGroup* group);
    ~SocialMainView() override;

    void buildContent() override;
    // The tip, and the request and message badges again.
    void viewDidAppear() override;

    virtual QMSprite* getRequestBadge() { return m_requestBadge; }
    virtual void setRequestBadge(QMSprite* badge);
    virtual QMSprite* getNoteBadge() { return m_noteBadge; }
    virtual void setNoteBadge(QMSprite* badge);

    // The rows' call-backs.
    void openAddFriend();
    void openFriendList();
    void openReceivedRequests();
    void openSentRequests();
    void openGiftBox();
    void openMessageBoard();

    // A badge's text for a counter: the number up to 20, then "20+".
    static std::string badgeText(int count);

private:
    SocialMainView() = default;
    // Adds the row; its icon (null when the art is missing).
    CCSprite* addRow(const char* frame, const char* label, SEL_CallFunc callback);
    // A badge at the row's upper right, a child of the icon; null without an icon.
    QMSprite* addBadge(CCSprite* icon, int count);

    QMSprite* m_requestBadge = nullptr;
    QMSprite* m_noteBadge = nullptr;
};
