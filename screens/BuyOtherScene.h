#pragma once
// BuyOtherScene: the gem-offer page, opened with an offer kind (10 the stamina
// refill, 11 the storage expansion) and that offer's "buy_item" entry of the
// login configuration. It shows one popup row (BuyOtherItem): the offer with
// its price, or why it cannot be bought now. The header's tip names the
// entry's price (and growth) too.
//
// An entry that is not an object (a configuration without that offer), or a
// storage entry without a whole "val", is no offer: create refuses it and
// hasOffer says so beforehand, so callers hide or skip the offer.
//
// Ownership: a page of its group's stack; the entry is shared, not copied.
// Main thread only.
#include "common/pages/NavigatorView.h"
#include "net/json/JSONNode.h"

class BuyOtherScene : public NavigatorView {
public:
    static constexpr int kStaminaRefill = 10;
    static constexpr int kStorageExpansion = 11;

    // A new autoreleased page; the caller pushes it. Null for an unknown kind
    // or an entry that is no offer.
    static BuyOtherScene* create(NavigatorViewGroup* group, int kind, const JSONNode& offer);
    // Whether the entry describes an offer of that kind.
    static bool hasOffer(int kind, const JSONNode& offer);
    // The "buy_item" entry of the kind in the session's configuration (null
    // when there is none).
    static JSONNode configuredOffer(int kind);
    // What the entry costs ("gems", 0 when missing) and by how many places
    // the storage grows ("val"): the server's price and rule, which every
    // text of the offer names.
    static long long price(const JSONNode& offer);
    static long long growth(const JSONNode& offer);

    // The content is added by create, after the page is made.
    void buildContent() override {}
    int getKind() const { return m_kind; }
    const JSONNode& getOffer() const { return m_offer; }

private:
    BuyOtherScene() = default;

    int m_kind = 0;
    JSONNode m_offer = JSONNode::object();
};
