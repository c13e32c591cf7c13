#pragma once
// FriendsHelpItemView: one helper candidate on the helper choice page: the
// leader card's element background and picture, level, nickname, attack and
// recovery, the friend or stranger mark, the blinking points mark and, for a
// friend, the time until it can help again. A tap opens the summary of the
// leader card, whose "选择" chooses the candidate.
//
// Ownership: the row owns its SocialDataItem; the page (owner and chooser) is
// not retained, the page holds its rows. Main thread only.
#include "common/pages/NavigatorItem.h"
#include "net/json/JSONNode.h"

class FriendsHelpSelectView;
class SocialDataItem;

class FriendsHelpItemView : public NavigatorItem {
public:
    // The row of one candidate record on page, autoreleased; null when the
    // art is missing.
    static FriendsHelpItemView* create(const JSONNode& record, NavigatorView* page);
    ~FriendsHelpItemView() override;

    // Who hears the choice (the choice page); not retained.
    void setChooser(FriendsHelpSelectView* chooser) { m_chooser = chooser; }
    SocialDataItem* getHelper() const { return m_helper; }

    // The row's tap: the leader card's summary; nothing without a leader card.
    void onTap();
    // The summary's "选择".
    void onOverviewConfirmed(void* unused = nullptr);

private:
    FriendsHelpItemView() = default;
    bool build(const JSONNode& record, NavigatorView* page);

    SocialDataItem* m_helper = nullptr;
    FriendsHelpSelectView* m_chooser = nullptr;
};
