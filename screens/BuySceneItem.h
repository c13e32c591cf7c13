#pragma once
// BuySceneItem: a row of the store page, one per gem offer: kind 10 the
// stamina refill, 11 the storage expansion. setKind dresses it with the
// offer's icon (sheet "HomePages.plist") and name; the row shows no price.
// Main thread only.
#include "common/pages/NavigatorItem.h"

class BuySceneItem : public NavigatorItem {
public:
    // An empty row (kind 0), autoreleased.
    static BuySceneItem* create();

    virtual int getKind() const { return m_kind; }
    // Stores the kind and adds its icon and label; an unknown kind adds nothing.
    virtual void setKind(int kind);

private:
    BuySceneItem() = default;

    int m_kind = 0;
};
