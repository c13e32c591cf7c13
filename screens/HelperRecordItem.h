#pragma once
// HelperRecordItem: the panel "帮助记录" the home page shows once after a login
// that reported players borrowing this player's cards: how many friends and
// strangers did, the friendship points that brought, the points now held and
// how many friendship-point summons they buy. Building it empties the
// session's record, so it is shown at most once per login that delivered it.
// Its OK reports HomeItem::kTagHelperRecordOk to the delegate.
//
// Missing members of the record count as 0; a summon price of 0 divides by
// the points themselves (one draw when there are any).
//
// Ownership: the delegate is not retained. Main thread only.
#include <string>

#include "common/pages/NavigatorItem.h"
#include "net/json/JSONNode.h"

class HomeItemDelegate;

class HelperRecordItem : public NavigatorItem {
public:
    struct Figures {
        long long friends = 0, strangers = 0, gained = 0, current = 0, draws = 0;
    };

    // An empty item, autoreleased; null when init fails.
    static HelperRecordItem* create();
    // Builds the panel from the session's record, then empties the record.
    bool initWithPage(NavigatorView* page);

    // The panel's figures from a record, the points held and the price of one
    // friendship-point summon.
    static Figures figuresOf(const JSONNode& record, long long current, long long price);

    void onOk(CCObject* sender);

    HomeItemDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(HomeItemDelegate* delegate) { m_delegate = delegate; }

private:
    HomeItemDelegate* m_delegate = nullptr;
};
