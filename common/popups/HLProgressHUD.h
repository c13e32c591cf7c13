#pragma once
// The waiting indicator: while a server request runs, the screen that sent it
// shows this box (the word LOADING with jumping letters, three blinking dots
// and a line asking the player to find a stronger signal). While it is up it
// holds touch dispatch (one hold however often it is shown), so no tap reaches
// the game; a transition or animation ending meanwhile does not undo that.
//
// One indicator for the whole game: show before sending, hide in the reply
// handler. Hiding never takes the box away within the second it was shown
// (a fast reply does not flash it): it stays until that second is over, then
// shrinks for 0.3 s and is removed. Showing again, also while it closes,
// starts over. hide and remove are safe in any order, repeated, and without a
// show; each gives back only the indicator's own hold.
//
// An owner that may go while its request runs (a page, a row) waits with a
// Wait of its own instead: the indicator stays up while show's use or any
// Wait holds it, and closes as the last one lets go. A Wait ends when it is
// destroyed, so an owner going mid-request takes down its own part only and
// never leaves the indicator (and the touch hold) up for good. remove takes
// the box down at once, whoever holds it.
//
// The clock is read in whole seconds, from the director's clock unless a test
// gives the indicator its own. The indicator puts its view on the running
// scene itself; it does not use the modal queue. Main thread only; made on
// first use, dropped by the world reset.
#include "common/popups/HLModelViewController.h"
#include "engine/touch/CCTouchHold.h"

class CCClock;
class CCLabelTTF;
class CCNode;

class HLProgressHUD : public HLModelViewController {
public:
    // One owner's counted hold on the indicator. begin on a running wait and
    // end on an ended one do nothing; a wait begun before the indicator was
    // dropped (world reset) ends without touching the new one.
    class Wait {
    public:
        Wait() = default;
        ~Wait() { end(); }
        Wait(const Wait&) = delete;
        Wait& operator=(const Wait&) = delete;

        // Shows the indicator (starting its pop-in over).
        void begin();
        // Lets go; the last hold closes the indicator as hide does.
        void end();
        bool isWaiting() const;

    private:
        unsigned m_uGeneration = 0; // the indicator's generation when begun; 0 while ended
    };

    static HLProgressHUD* shared();
    // Removes the indicator (its hold given back) and drops it.
    static void purgeShared();

    void show();
    void hide();
    void remove();

    // Builds the box into the view (every earlier child removed).
    void layoutView() override;

    // Null: the director's clock.
    void setClock(CCClock* clock) { m_pClock = clock; }
    // The clock's second at the last show.
    long long getShownAt() const { return m_llShownAt; }
    // Null before the first build or when "loading_boxbg.png" is missing.
    CCNode* getBox() const { return m_pBox; }
    CCLabelTTF* getMessageLabel() const { return m_pMessageLabel; }
    // Shown, or closing and not yet removed.
    bool isUp() const;
    // The Waits holding it now.
    int getWaitCount() const { return m_nWaits; }

private:
    HLProgressHUD();
    long long currentSecond();
    void onRemoveTimer(float dt);
    void onDotShow(CCNode* dot);
    void onDotHide(CCNode* dot);
    void buildLetters();
    void buildDots();
    void buildMessage();
    void raise();
    void lower();

    CCNode* m_pBox = nullptr;              // a child of the view
    CCLabelTTF* m_pMessageLabel = nullptr; // a child of the box
    long long m_llShownAt = 0;
    float m_fShownScale = 1.f;
    CCClock* m_pClock = nullptr;
    bool m_bRemoveScheduled = false;
    bool m_bShown = false; // show's own use, until hide
    int m_nWaits = 0;
    CCTouchHold m_touchHold; // taken from show to remove
};
