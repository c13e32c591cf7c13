#pragma once
// DragonFingerItem: the copy of the dragged gem that follows the finger. It
// decides which cell the finger is over and swaps the dragged gem through the
// board, runs the move-time clock (free drag time, then the blinking time bar
// with the hand and tap mark) and shows the element hints over the enemies.
//
// Made by DItemLogicManager::beginDrag in the battle's effect layer (the layer
// and the manager retain it while the drag runs); dismissed by
// DItemLogicManager::endDrag, its clock and bar going with it.
// A drag that never swaps shows no bar. When the bar runs out the drag ends and
// the finger's touch is dropped from the dragged gem, which then gets no more
// moves or end for it. Main thread only.
#include "engine/sprites/CCSprite.h"

class CCProgressTimer;
class CCTouch;
class DItemLogicManager;
class DragonItem;

class DragonFingerItem : public CCSprite {
public:
    // The display of gem's picture in parent (may be null in tests), at opacity
    // 180 and scale 1.1, with the element hints shown. Autoreleased; null when
    // the picture cannot be had.
    static DragonFingerItem* create(DItemLogicManager* owner, CCNode* parent, DragonItem* gem,
                                    float freeDragTime, float barTime);
    ~DragonFingerItem() override;

    // Moves to the touch (20 units above the finger) and swaps with each cell
    // it enters on the straight way from where the last touch left it, so a
    // quick finger with few events moves the gem as a slow one does; after
    // time-up only drops the touch.
    void followTouch(CCTouch* touch);
    // Hides the hints, brightens the dragged gem and removes the display.
    void dismiss();
    // The bar ran out (or a free-move period ended): the drag ends.
    void onTimeUp();

    // The display's place for a touch at (x, y) in view points (design pixels).
    static CCPoint positionForTouch(const CCPoint& locationInView);
    // Where a touch (view points) puts the display at position: the inverse,
    // for a scripted finger.
    static CCPoint touchForPosition(const CCPoint& position);

    bool hasMoved() const { return m_moved; }
    bool isTimedOut() const { return m_timedOut; }
    bool isTimerStarted() const { return m_timerStarted; }
    DragonItem* getGem() const { return m_gem; }
    // The time bar (null until it shows).
    CCProgressTimer* getTimeBar() const { return m_bar; }

private:
    DragonFingerItem() = default;
    void checkCellUnder(const CCPoint& at);
    void swapWithCellUnder(int x, int y);
    void startTimer();
    void showTimeBar();
    void blinkBar();
    void showNode(CCNode* node);
    void hideNode(CCNode* node);
    void dropTouch();
    bool showsHints() const;

    bool m_moved = false;
    DItemLogicManager* m_owner = nullptr;
    DragonItem* m_gem = nullptr; // retained
    float m_freeDragTime = 1.5f;
    float m_barTime = 2.5f;
    bool m_timedOut = false;
    bool m_timerStarted = false;
    bool m_following = false;         // the display stands at a touch
    CCTouch* m_touch = nullptr;       // the finger's touch, retained
    CCProgressTimer* m_bar = nullptr; // a grandchild
};
