#pragma once
// Cardevolution: the evolution page of the card tab. It turns one of the
// player's cards (the master card, at its maximum level) into the card the
// evolution table names as its successor, spending the table's material
// cards and maxLevel x materials x 100 coins, with bags/cardSpecialCombine.
//
// Three panels and a button: the master card ("主幻兽"), five material slots
// with the coin cost (blinking red when the player is short), the result
// card ("进化结果"), and "开始进化", enabled only when every material slot
// has a card to spend. A master below its maximum level gets a box and no
// request; too few coins, nothing at all. A success stores the new cards,
// the met-card list and the coins, plays the evolution animation, tells the
// delegate the master card's new index and pops the page.
//
// The evolution is a paid act (common/PaidAct.h): a reply lost after the
// server may have evolved the card (a transport failure, a reply without the
// card list) reads the player's figures again and
// offers "重新连接", the same evolution under the same id, which the server
// answers as it did (the animation plays) rather than evolving again. Its
// Cancel reads the figures once more: a card the server evolved is told to
// the delegate as a success is, and the page pops; else the page stays. Any
// status but 0 is the refusal box (a material in the team); a refused retry
// is told as the Cancel is, once the figures came.
//
// The panels are built once; card taps open the card detail view.
//
// Ownership: the page retains its master card and material counts; the
// delegate is not retained. The page is the delegate of its request and
// cancels it when it goes first. Main thread only.
#include <string>
#include <vector>

#include "common/CardAttributes.h"
#include "common/PaidAct.h"
#include "common/pages/NavigatorView.h"
#include "net/http/CurlSharedDelegate.h"
#include "game/social/OwnedRequest.h"

class CCSprite;
class CurlHttp;

class CardevolutionDelegate {
public:
    virtual ~CardevolutionDelegate() = default;
    // The evolution succeeded: the master card now has this card_index.
    virtual void onCardEvolved(int newMasterIndex) = 0;
};

class Cardevolution : public NavigatorView, public CurlHttpDelegate {
public:
    static constexpr int kSlots = 5;

    ~Cardevolution() override;

    // The page for the player's card of that card_index on group. Null
    // (logged) for a card the player does not have, one without an evolution
    // entry, or an entry of more than five materials.
    static Cardevolution* create(CCString* masterIndex, NavigatorViewGroup* group);

    virtual CardAttributes* getMasterCard() { return m_masterCard; }
    virtual void setMasterCard(CardAttributes* card);
    virtual CCMutableDictionary<std::string, CCString*>* getMaterialCounts() { return m_materialCounts; }
    virtual void setMaterialCounts(CCMutableDictionary<std::string, CCString*>* counts);
    virtual CardevolutionDelegate* getDelegate() { return m_delegate; }
    virtual void setDelegate(CardevolutionDelegate* delegate) { m_delegate = delegate; }

    void buildContent() override;
    void viewDidAppear() override;
    void onReply(int tag, JSONNode& root) override;

    // maxLevel x material count x 100.
    long long getEvolveCost();
    void onStartEvolve(CCObject* sender);
    static PaidAct evolveAct(int masterIndex);
    static CurlHttp* sendEvolveRequest(const PaidAct& evolution, CurlHttpDelegate* delegate);
    // The lost reply's "重新连接" (the same evolution again) and "Cancel".
    void onEvolveRetry(CCObject* sender);
    void onLostCancel(CCObject* sender);
    // The figures read after Cancel: the master card as the server holds it.
    void onFiguresAfterEvolution();
    void onMasterCardTapped(CCObject* sender);
    void onCatalogueCardTapped(CCObject* sender);

    bool areMaterialsComplete() const { return m_materialsComplete; }
    int getEvolvedCardId() const { return m_evolvedCardId; }
    int getMasterIndex() const { return m_masterIndex; }
    // The material slots (a picture each) and the cost label, for tests.
    CCNode* getSlot(int i) const { return (i >= 0 && i < kSlots) ? m_slots[i] : nullptr; }
    CCNode* getCostLabel() const { return m_costLabel; }
    CCNode* getResultPicture() const { return m_resultPicture; }
    bool isStartEnabled() const;

private:
    Cardevolution() = default;
    void buildPanels();
    CCSprite* buildCardPanel(CardAttributes* card, const char* heading, bool master);
    CCSprite* buildMaterialsPanel();

    CardAttributes* m_masterCard = nullptr;
    CCMutableDictionary<std::string, CCString*>* m_materialCounts = nullptr;
    CardevolutionDelegate* m_delegate = nullptr;
    int m_masterIndex = 0;
    int m_evolvedCardId = 0;
    bool m_materialsComplete = true;
    std::vector<std::string> m_materialIds;
    CCNode* m_slots[kSlots] = {};
    CCNode* m_costLabel = nullptr;
    CCNode* m_resultPicture = nullptr;
    CCNode* m_startButton = nullptr;
    OwnedRequest m_pending;
    PaidAct m_evolution; // the evolution on its way, or last lost
};
