#pragma once
// TaskCompletedSubViewRewardCard: the result screen's reward cards (state 2).
// The cards the defeated enemies dropped lie face down under a back whose
// picture tells the rarity, in rows of five; each tap turns them over one
// after another, 0.4 s apart with the reveal sound. A card the player did not
// own yet stops the run when it turns: it is marked owned and the delegate
// opens its detail (showNewCard); when that closes the delegate taps again and
// the run goes on. The tap after the last card replaces the player's card
// list with the result's and ends the state. Laying the cards out adds their
// number to the card tab's new-card badge and to "kGetNewCardKey"; of more
// than kShownCards only the first are laid out (one warning line), all of
// them still join the player's cards.
//
// Taps while cards are turning do nothing. A dropped card without "card_id"
// turns like an owned one; a rarity outside 1 to 6 shows the back of 1.
//
// Ownership: as its base; the backs and pictures are children of the state's
// layer, the arrays retain them too. The scheduler holds the state while a
// timer is pending; the destructor stops the backs' turning (they call the
// state for their sound). Main thread only.
#include "missions/result/TaskCompletedSubViewState.h"

class CCArray;

class TaskCompletedSubViewRewardCard : public TaskCompletedSubViewState {
public:
    // Seconds between two cards of a run.
    static constexpr float kFlipInterval = 0.4f;
    // The cards laid out: the screen has two rows of five places under its
    // banner, and a card past them would only lie on one of theirs.
    static constexpr int kShownCards = 10;

    TaskCompletedSubViewRewardCard(MissionResultInfo* result, CCNode* parent,
                                   TaskCompletedSubViewStateDelegate* delegate);
    ~TaskCompletedSubViewRewardCard() override;

    // At least one dropped card.
    bool hasData() override;
    void start() override;
    void onTouch() override;

    virtual CCArray* getCardBacks() { return m_cardBacks; }
    virtual void setCardBacks(CCArray* backs);
    virtual CCArray* getCardPictures() { return m_cardPictures; }
    virtual void setCardPictures(CCArray* pictures);

    // The next card to turn; -1 until the cards are laid out.
    int getNextIndex() const { return m_nextIndex; }

private:
    void showBanner();
    void layoutCards();
    void revealNext();
    void flipCard(int index, float delay);
    void onNewCardFlipped(float dt);
    void playRevealSound();

    CCArray* m_cardBacks = nullptr;
    CCArray* m_cardPictures = nullptr;
    int m_nextIndex = -1;
};

// The face-down back by "rarityNo": 2, 3 and 4 their own, 5 and 6 the back of
// 5, anything else the back of 1.
const char* cardBackImageName(int rarity);
// When the card kind was not owned yet (got state not 2) it is marked owned
// and true returned. A card_id of 0 or less is no card: false.
bool isNewRewardCard(int cardId);
// The result's "cards" (the player's whole new card list) replace the card
// store when they hold anything.
void applyRewardCards(MissionResultInfo* result);
