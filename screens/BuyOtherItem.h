#pragma once
// BuyOtherItem: the one popup row of a gem-offer page (BuyOtherScene) on the
// panel "bg_Main.png". Five forms, one init each: the stamina refill offer
// (kind 10) and the storage expansion offer (kind 11) with their price, OK and
// Cancel; and three notes with one OK: stamina already full, storage at its
// maximum (12), storage expanded (13).
//
// OK of an offer sends buy/item ("0" stamina, "1" storage) behind the waiting
// indicator; a second tap before the reply sends nothing. The device only
// checks that the player has gems at all, the server checks the price. A
// successful reply stores its "userData" and refreshes the header; the refill
// goes back, the expansion shows its result in place of the offer. A refusal
// (any status but 0, whatever the server's code) stores nothing and says
// "购买失败"; the offer stays. A refused retry reads the figures again, as the
// first send may have been made.
//
// A purchase is a paid act (common/PaidAct.h): a reply lost after the server
// may have charged (a time-out, a reply without "userData") reads the
// player's figures again and offers "重新连接", the
// same purchase under the same id, which the server answers as it did the
// first time rather than charging again; its Cancel goes back (the offer
// then shows what the server holds).
//
// Ownership: a row of its page; a request still running when the row goes is
// taken back from the session, and its wait under the waiting indicator ends
// with it. Main thread only.
#include <functional>

#include "common/PaidAct.h"
#include "common/pages/NavigatorItem.h"
#include "net/http/CurlSharedDelegate.h"
#include "net/json/JSONNode.h"
#include "game/social/OwnedRequest.h"

class CCNode;
class CurlHttp;

class BuyOtherItem : public NavigatorItem, public CurlHttpDelegate {
public:
    static constexpr int kStorageAtMaximum = 12;
    static constexpr int kStorageExpanded = 13;

    ~BuyOtherItem() override;
    // An empty row, autoreleased; one of the inits below builds it.
    static BuyOtherItem* create();

    bool initStaminaFull(NavigatorView* page);
    bool initStaminaOffer(NavigatorView* page, const JSONNode& offer);
    bool initStorageOffer(NavigatorView* page, const JSONNode& offer);
    bool initStorageMax(NavigatorView* page);
    bool initStorageExpanded(NavigatorView* page, long long newMaximum);

    void onConfirm(CCObject* sender);
    void onCancel(CCObject* sender);
    // The purchase of the offer ("0" stamina, "1" storage) as the player takes it.
    static PaidAct buyAct(const char* id);
    // A BuyCom with the act "buy/item" and its params, handed to the session.
    static CurlHttp* sendBuyItem(const PaidAct& purchase, CurlHttpDelegate* delegate);
    void onReply(int tag, JSONNode& root) override;
    // The lost reply's "重新连接" and "Cancel".
    void onRetry(CCObject* sender);
    void onLostCancel(CCObject* sender);

    int getKind() const { return m_kind; }
    bool isRequestPending() const { return m_pending.isRunning(); }

private:
    BuyOtherItem() = default;
    // The common frame: the row (page width - 80 by 500) and its panel.
    bool initFrame(NavigatorView* page);
    CCNode* addLabel(const std::string& text, float size, const CCPoint& anchor, const CCPoint& position,
                     unsigned int rgb, float boxWidth = 0, CCNode* parent = nullptr);
    CCNode* addButton(const char* image, const char* key, SEL_MenuHandler handler, const CCPoint& anchor,
                      const CCPoint& position);
    // This row's place on its page taken by another (made by init); false
    // when it could not be made.
    bool replaceWith(const std::function<bool(BuyOtherItem*, NavigatorView*)>& init);

    int m_kind = 0;
    CCNode* m_background = nullptr; // a child of the row
    CCNode* m_menu = nullptr;       // a child of the background
    OwnedRequest m_pending;         // the buy/item on its way
    PaidAct m_purchase;             // the purchase on its way, or last lost
};
