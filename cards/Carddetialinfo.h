#pragma once
// Carddetialinfo: the full-screen detail view of one card over the menus,
// with a back button: the card's large picture, name, level, HP, attack,
// recovery and its two skills, and the experience of an owned card. This is
// the plain form the card screens open until the full detail screen stands;
// its factories and delegate are the ones every card screen calls.
//
// Closing it tells the delegate and posts "CardDetialClosed" (the card browse
// page shows its tutorial arrow again after it).
//
// Ownership: the view holds its card (retained); the delegate is not retained
// and must outlive the view or be cleared. Main thread only.
#include <string>

#include "common/CardAttributes.h"
#include "common/cards/CarddetialinfoDelegate.h"
#include "common/pages/NavigatorDetailView.h"
#include "net/json/JSONNode.h"

inline constexpr const char* kCardDetailClosedNotification = "CardDetialClosed";

class Carddetialinfo : public NavigatorDetailView {
public:
    ~Carddetialinfo() override;

    // The view of the card over page, not shown yet (the caller shows it).
    // Null (logged) for a missing card or a card_id the catalogue lacks.
    // owned: the card is one of the player's, so its experience shows.
    static Carddetialinfo* createWithCard(CardAttributes* card, NavigatorView* page, int mode, bool owned);
    static Carddetialinfo* createWithJSON(const JSONNode& record, NavigatorView* page, int mode, bool owned);
    static Carddetialinfo* createWithCardId(const std::string& cardId, NavigatorView* page, int mode);

    void setDelegate(CarddetialinfoDelegate* delegate) { m_delegate = delegate; }
    CarddetialinfoDelegate* getDelegate() const { return m_delegate; }
    CardAttributes* getCard() const { return m_card; }
    int getMode() const { return m_mode; }
    bool isOwnedCard() const { return m_owned; }

    void buildContent() override;
    void didHide() override;

private:
    Carddetialinfo() = default;
    void addLine(const std::string& text, float y, const ccColor3B& colour, int fontSize);

    CardAttributes* m_card = nullptr;
    CarddetialinfoDelegate* m_delegate = nullptr;
    int m_mode = 0;
    bool m_owned = false;
};
