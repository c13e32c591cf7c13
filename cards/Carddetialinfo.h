#pragma once
// Carddetialinfo: the full-page detail of one card over the menus. The
// information page shows the large picture, the type line, HP, attack,
// recovery, level, maximum level, cost, the active and the leader skill and,
// with showExp, the experience bar. A card just obtained first shows the
// reveal: the picture at double size with star lights and a light sweep; the
// next tap turns it into the information page.
//
// Every factory builds the view over the page (it joins the menu scene's top
// layer through the page) but does not show it: the caller calls show() and,
// to hear of the close, setDelegate(). The view takes every touch at priority
// -5000 (the large card, at -16384, still gets its own taps): from 0.4 s
// after it was made, a tap turns the reveal into the information page or
// closes the view; a tap on the large card toggles its zoom.
//
// When the view leaves the scene it tells its delegate and, while the
// tutorial runs, posts "CardDetialClosed".
//
// Bad data: a card that cannot be found gives null (logged); missing values
// read as zeros and empty texts; a type outside the tables shows no type
// line; an experience range of zero (the top level) shows a full bar.
//
// Ownership: the view retains its card and card index; the delegate is not
// retained and must outlive the view or be cleared. Main thread only.
#include <string>

#include "common/CardAttributes.h"
#include "common/cards/CarddetialinfoDelegate.h"
#include "common/pages/NavigatorDetailView.h"
#include "net/json/JSONNode.h"

class Cardsprite;

inline constexpr const char* kCardDetailClosedNotification = "CardDetialClosed";

class Carddetialinfo : public NavigatorDetailView {
public:
    static constexpr int kTouchPriority = -5000;
    static constexpr float kClosableAfter = 0.4f;
    static constexpr int kFlashOverlayTag = 111;
    static constexpr int kZoomedTag = 213;

    ~Carddetialinfo() override;

    // The forms below take `mode` for the reveal (non-zero: reveal first)
    // and `owned`/`showExp` for the experience bar.
    // The player's card with this card_index (digits only); null when none.
    static Carddetialinfo* createWithCardIndex(CCString* cardIndex, NavigatorView* page, bool reveal,
                                               bool showExp);
    static Carddetialinfo* createWithCard(CardAttributes* card, NavigatorView* page, int mode, bool owned);
    static Carddetialinfo* createWithJSON(const JSONNode& record, NavigatorView* page, int mode, bool owned);
    // A catalogue card kind: never shows experience.
    static Carddetialinfo* createWithCardId(const std::string& cardId, NavigatorView* page, int mode);
    static Carddetialinfo* createWithCardId(int cardId, NavigatorView* page, bool reveal);

    // The type line of a "cardType" value (tens: element 1-5, units: type
    // 1-7), localized; empty outside the tables.
    static std::string typeLine(int cardType);
    // The experience bar's percentage: 0 to 100; 100 for an empty range.
    static float expPercentage(double exp, double startExp, double nextExp);

    CCString* getCardIndex() const { return m_cardIndex; }
    void setCardIndex(CCString* index);
    CardAttributes* getCard() const { return m_card; }
    void setCard(CardAttributes* card);
    void setDelegate(CarddetialinfoDelegate* delegate) { m_delegate = delegate; }
    CarddetialinfoDelegate* getDelegate() const { return m_delegate; }
    bool getIsReady() const { return m_isReady; }
    void setIsReady(bool ready) { m_isReady = ready; }
    int getMode() const { return m_isReveal ? 1 : 0; }
    bool isOwnedCard() const { return m_showExp; }
    bool isRevealing() const { return m_isReveal; }
    bool isClosable() const { return m_isClosable; }
    Cardsprite* getCardSprite() const { return m_cardSprite; }
    CCSprite* getInfoBox() const { return m_infoBox; }

    void buildContent() override;
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;

    // The large card's tap: the reveal gives way, else the zoom toggles.
    void onCardTapped(CCObject* sender);

private:
    Carddetialinfo() = default;
    static Carddetialinfo* make(CardAttributes* card, NavigatorView* page, bool reveal, bool showExp);

    void showInfo();
    void buildReveal();
    void buildTypeLine();
    void buildMagicCircle();
    void buildInfoBox();
    void buildInfoPanel();
    void buildStats();
    void buildSkill(int skill, int skillLevel, int turns);
    void buildLeaderSkill(int passiveSkill);
    Cardsprite* makeCardSprite();
    void becomeClosable(float dt);
    void becomeReady();
    void closeOrReveal();

    CCString* m_cardIndex = nullptr;
    CardAttributes* m_card = nullptr;
    CarddetialinfoDelegate* m_delegate = nullptr;
    bool m_isReady = false;
    bool m_showExp = false;
    bool m_isClosable = false;
    Cardsprite* m_cardSprite = nullptr;
    CCSprite* m_infoBox = nullptr;
    bool m_isReveal = false;
};
