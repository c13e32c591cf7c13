#pragma once
// BuyOtherScene: the gem-spending offer page (kind 10 the stamina refill,
// kind 11 the storage expansion) for the login configuration's "buy_item"
// entry it is given. This plain form shows the offer, its gem price and the
// player's gems, with the title bar's back button; the purchase itself comes
// with the shop screens.
//
// Ownership: a page of its group's stack; the offer is shared, not copied.
// Main thread only.
#include "common/pages/NavigatorView.h"
#include "net/json/JSONNode.h"

class BuyOtherScene : public NavigatorView {
public:
    static constexpr int kStaminaRefill = 10;
    static constexpr int kStorageExpansion = 11;

    // A new autoreleased page; the caller pushes it.
    static BuyOtherScene* create(NavigatorViewGroup* group, int kind, const JSONNode& offer);

    void buildContent() override;
    int getKind() const { return m_kind; }
    const JSONNode& getOffer() const { return m_offer; }

private:
    BuyOtherScene() = default;

    int m_kind = 0;
    JSONNode m_offer;
};
