#pragma once
// The summon animation: after a successful draw the game leaves the menus and
// runs this layer in a scene of its own. A magic circle with dragons, a
// golden ring and thunder builds up after the player taps the start button
// (4.0 s; a skip button runs it ten times faster), then the drawn cards are
// revealed one by one with their name, attack, HP and recovery; a tap (or the
// bobbing arrow) moves on. A many-card draw ends with a summary of every card;
// after the last card (or the summary) the game builds a new menu scene that
// opens the summons tab again.
//
// Kinds: 0 friend-point and free draws, 1 a normal many-card draw, 2 the gems
// draws (types 0 and 6), 3 the eleven-card draw. Kinds 1 and 3 with more than
// one card end with the summary.
//
// Input: the layer holds touch dispatch from each reveal until its text is
// up, and the busy flag swallows a second tap in between; during the tutorial
// only its step 7.5 lets taps through. Leaving the layer always gives its hold
// back and puts the scheduler's speed back.
//
// The last card (one-card draws) and the summary carry a share button: a
// post that goes out claims share occasion 1 while the server has a reward
// waiting for it (the reward is named in the box that follows).
//
// Positions are design units (640 x 960); the layer is scaled to the screen.
// Ownership: the layer shares the cards (the reply's "gotCard") and retains
// its summary thumbnails. Main thread only; random looks come from the game's
// random source.
#include <memory>
#include <string>

#include "common/CardAttributes.h"
#include "common/header/ShareRewardClaim.h"
#include "engine/layers/CCLayer.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/nodes/CCScene.h"
#include "engine/touch/CCTouchHold.h"
#include "net/json/JSONNode.h"

class CCArray;
class CCSprite;

class LotteryAnimationBase : public CCLayer {
public:
    struct KindLook {
        const char* background;
        const char* dragon;
        const char* startSound;
        const char* revealSound;
        int bolts;
        bool innerBolts;
        bool manyCards;
    };
    // The look of a kind (kinds outside 0..3 look like 0).
    static const KindLook& lookOf(int kind);
    // Where the summary puts card i of count (design units).
    static CCPoint summaryPlace(int i, int count);
    static constexpr int kSummaryPlaceCount = 11;
    // The cards one draw shows, each revealed on its own tap: five rows of
    // six fill the summary above its text panel with the thumbnails apart.
    static constexpr int kShownCards = 30;
    static constexpr float kBuildUpSeconds = 4.0f;
    static constexpr float kSkipTimeScale = 10.0f;
    static constexpr int kShareOccasion = 1;
    static constexpr int kTagShareMenu = 1001;

    ~LotteryAnimationBase() override;

    // The drawn cards (the reply's "gotCard") that can be revealed, as a list
    // of card records, the first kShownCards: an entry that carries its card
    // data is taken as it is, one without it as the collection has the card
    // it names by "card_index" (the reply's "userCards" are taken first).
    // Entries that are neither are left out, said in one line for the list.
    static JSONNode cardsToReveal(const JSONNode& cards);
    // A new scene holding a new layer for the kind and the cards to reveal
    // of `cards`; null when the layer cannot be made (no card to reveal), so
    // no scene ever stands empty.
    static CCScene* scene(int kind, const JSONNode& cards);
    // The end of every summon: a new menu scene on the summons tab.
    static void returnToSummons();
    // Autoreleased; null when the layer cannot be made or there is no card.
    static LotteryAnimationBase* create(int kind, const JSONNode& cards);

    void ccTouchesEnded(CCSet* touches, CCEvent* event) override;
    // Once the animation is in, the textures of the menus it replaced go.
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    void onStart(CCObject* sender);
    void onSkip(CCObject* sender);
    void revealCard(float dt);
    void decorateCard();
    void showCardText();
    void showNewLetters();
    void showNext(CCObject* sender);
    void showSummary(float dt);
    void bounceRandomCard(float dt);
    void enableTap();
    void returnToMenus(CCObject* sender);
    // The share button: posts shareText and claims the summon share's reward.
    void onShare(CCObject* sender);
    std::string shareText();

    int getIndex() const { return m_index; }
    int getKind() const { return m_kind; }
    int getCardCount() const;
    bool isBusy() const { return m_busy; }
    bool isReady() const { return m_ready; }
    bool isManyCards() const { return m_manyCards; }
    bool isSummaryShown() const { return m_summaryShown; }
    bool hasStarted() const { return m_startMenu == nullptr; }
    CCArray* getThumbnails() const { return m_thumbnails; }
    CCNode* getCardFrame() const { return m_cardFrame; }
    CCSprite* getTextPanel() const { return m_textPanel; }

private:
    LotteryAnimationBase() = default;
    bool initWith(int kind, const JSONNode& cards);
    void build();
    void addThunderRing(int bolts);
    void addFixedBolts();
    void createBolt(const CCPoint& start, const CCPoint& end, float rotation, float duration);
    void createFlashBolt(const CCPoint& place, float delay);
    void addBuildUpLights();
    void addMagicBursts();
    void addRingBurst(float delay);
    void addNextArrow(CCNode* panel, SEL_MenuHandler handler);
    void addShareButton(CCNode* panel);
    void removeTextPanel();
    void removeCardFrame();
    CardAttributes* currentCard();

    JSONNode m_cards = JSONNode::object();
    int m_index = 0;
    int m_kind = 0;
    bool m_busy = true;
    bool m_manyCards = false;
    bool m_summaryShown = false;
    bool m_ready = false;
    bool m_leaving = false;
    CCNode* m_magicCircle = nullptr;
    CCNode* m_magicLight = nullptr;
    CCNode* m_centerBall = nullptr;
    CCNode* m_goldenRing = nullptr;
    CCArray* m_thumbnails = nullptr;
    CCLayerColor* m_cardFrame = nullptr;
    CCSprite* m_textPanel = nullptr;
    CCNode* m_startMenu = nullptr;
    CCNode* m_skipMenu = nullptr;
    CardAttributes* m_currentCard = nullptr; // retained
    CCTouchHold m_touchHold;                 // taken while a card is revealed
    std::unique_ptr<ShareRewardClaim> m_shareClaim;
};
