#pragma once
// CardOverview: the small summary of a card that slides over a page when the
// player taps a card picture in a list: an optional caption (the card owner's
// nickname), the card's name and picture, its level ("MAX" at the top level),
// skill level, HP, attack and recovery, its skill and leader-skill markers,
// and three buttons: the action ("选择" to pick the card, or "留言" in message
// mode), "查看详情" for the card detail view, and "Cancel".
//
// Each caller says what the action does by handing over a callback action;
// without one the action button only plays its sound. Every button works
// once: after the first tap the overlay is on its way out and the others do
// nothing.
//
// Ownership: the overlay retains its title, card index, callback and card;
// the target page is not retained (the overlay lives in its fixed layer).
// Main thread only.
#include "common/CardAttributes.h"
#include "common/pages/NavigatorOverlayView.h"
#include "net/json/JSONNode.h"

class CCCallFunc;
class CCString;

inline constexpr const char* kCardOverviewCanceledNotification = "CardOverViewCanceled";

class CardOverview : public NavigatorOverlayView {
public:
    ~CardOverview() override;

    // Autoreleased and not shown yet (the caller calls show). Null, logged,
    // when the card does not exist: an index none of the player's cards has,
    // or a record that is no card.
    static CardOverview* createWithIndex(NavigatorView* page, CCString* cardIndex, CCCallFunc* callback,
                                         bool messageMode);
    static CardOverview* createWithCard(NavigatorView* page, CardAttributes* card, CCCallFunc* callback,
                                        CCString* title, bool messageMode);
    static CardOverview* createWithJSON(NavigatorView* page, const JSONNode& card, CCCallFunc* callback,
                                        const char* title, bool messageMode);

    virtual CCString* getTitle() { return m_title; }
    virtual void setTitle(CCString* title);
    virtual CCString* getCardIndex() { return m_cardIndex; }
    virtual void setCardIndex(CCString* index);
    virtual CCCallFunc* getCallback() { return m_callback; }
    virtual void setCallback(CCCallFunc* callback);
    virtual CardAttributes* getCard() { return m_card; }
    virtual void setCard(CardAttributes* card);
    virtual bool isMessageMode() { return m_messageMode; }
    virtual void setMessageMode(bool on) { m_messageMode = on; }

    void buildContent() override;
    void viewWillExit() override {}
    void didShow() override;

    void onActionButton(CCObject* sender);
    void onDetailsButton(CCObject* sender);
    void onCancelButton(CCObject* sender);

    NavigatorView* getTargetPage() const { return m_targetPage; }
    bool isHiding() const { return m_hiding; }

private:
    CardOverview() = default;
    static CardOverview* make(NavigatorView* page, CardAttributes* card, CCString* title, CCString* cardIndex,
                              CCCallFunc* callback, bool messageMode);
    CCNode* buildCardBlock();
    void addButton(const char* image, const char* title, float y, SEL_MenuHandler handler);

    NavigatorView* m_targetPage = nullptr;
    CCString* m_title = nullptr;
    CCString* m_cardIndex = nullptr;
    CCCallFunc* m_callback = nullptr;
    CardAttributes* m_card = nullptr;
    bool m_messageMode = false;
};
