#pragma once
// DragonItem: one gem of the board. It knows its cell, its type and a few state
// flags; it answers the battle's two notifications, claims the touch that
// starts a drag, moves along an arc when it is swapped, fades out when its
// group is cleared, falls when the cells below it empty, and can change its
// type with a burst. The rules that drive it are DItemLogicManager's.
//
// A gem lives in the battle's gem layer with the tag of its cell (y * 100 + x);
// the tag follows the cell at once on a swap and at the end of a fall. Gems of a
// refill start above the board (rows 5 and up, tags 500 and up).
//
// It observes "PlayerControll" and "FightState" and holds its touch
// registration only while it is in the running scene (enter to exit).
// Factories return autoreleased gems. Main thread only.
#include "battle/board/BoardGrid.h"
#include "common/pages/TMSprite.h"
#include "engine/touch/CCTouchDelegate.h"

class CCArray;
class CCSprite_Spark;

class DragonItem : public TMSprite, public CCTouchDelegate {
public:
    // Action tags of a gem.
    static constexpr int kDimActionTag = 1;
    static constexpr int kSwapActionTag = 2;
    static constexpr int kSparkleActionTag = 3;
    // The z order a swapped gem takes while it moves, above every other gem.
    static constexpr int kMovingZOrder = 2147483646;

    // Geometry of the gem layer (see board::cellToPosition and friends).
    static CCPoint cellToPosition(float x, float y);
    static board::Cell positionToCell(float px, float py);
    static int tagOfCell(float x, float y) { return static_cast<int>(y * 100 + x); }
    static board::Cell cellOfTag(int tag) { return board::cellOfTag(tag); }

    // A random gem type from the game's logic stream. While the tutorial runs
    // only the types whose text is not in absentElements (the elements no troop
    // of the team has; null: none absent) can come; hearts always can.
    static int randomType(CCArray* absentElements = nullptr);
    // The types randomType may give (a board::TypeMask).
    static uint8_t allowedTypes(CCArray* absentElements);

    // A new empty gem (touch flag off, enabled), autoreleased.
    static DragonItem* create();
    // A gem of type on cell (x, y), showing "DragonItem_<type>.png" and added to
    // container at z 0 with its cell's tag. Null (logged) for a type outside 0..5.
    static DragonItem* createAt(int type, float x, float y, CCNode* container);

    void onEnter() override;
    void onExit() override;

    // CCTouchDelegate: a touch inside the gem (edges included) while its touch
    // flag is on and it does not fall starts a drag, unless a drag runs.
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;

    // Notification handlers: "PlayerControll" flips the touch flag; "FightState"
    // brightens (with an object) or dims (without). Disabled gems ignore both.
    void onPlayerControl(CCObject* object);
    void onFightState(CCObject* object);

    // Swapping: an enabled gem standing on another cell may take cell.
    bool canSwapWith(const board::Cell& cell) const;
    // Moves to cell along the swap arc (0.11 s); the cell and tag change at once.
    void moveToCell(const board::Cell& cell);

    // Fades out after delay and removes itself; it counts as removing at once.
    void startRemoval(float delay);
    // Falls by rows (0: stays) in 0.276 s; lands with onLanded.
    void setFallRows(int rows);
    void onLanded();

    // A gem of type from becomes to, with the old picture bursting over it.
    void changeTypeFrom(int from, int to);
    // The new picture without the burst.
    void setType(int type);

    // The tutorial's switch: on, the gem looks and acts normally; off, it is grey
    // and half seen and cannot be swapped. setEnabled also sets the touch flag;
    // setEnabledLook leaves it.
    void setEnabled(bool enabled);
    void setEnabledLook(bool enabled);

    // Dims to 120 (or back to 255) in 0.11 s, as action tag 1.
    void toggleDim();

    // The tutorial's sparkle: rows pulse from the top down; forever; stop.
    void startSparkle();
    void sparkleForever();
    void stopSparkle();

    board::Cell cell() const { return {static_cast<int>(m_cellX), static_cast<int>(m_cellY)}; }
    float cellX() const { return m_cellX; }
    float cellY() const { return m_cellY; }
    void setCell(float x, float y);
    int type() const { return m_type; }
    bool isRemoving() const { return m_removing; }
    bool isEnabled() const { return m_enabled; }
    int fallRows() const { return m_fallRows; }
    bool isDimmed() const { return m_dimmed; }
    bool isMoving() const { return m_moving; }
    bool touchFlag() const { return m_touchFlag; }
    void setTouchFlag(bool on) { m_touchFlag = on; }
    bool isMarked() const { return m_marked; }
    void setMarked(bool marked) { m_marked = marked; }
    CCSprite_Spark* getSparkle() const { return m_sparkle; }

private:
    void showTypePicture(int type, const char* sheet);
    void onSwapDone();
    void addSparkle();
    void sparklePulse();

    float m_cellX = 0.f;
    float m_cellY = 0.f;
    int m_type = 0;
    bool m_removing = false;
    bool m_enabled = true;
    int m_fallRows = 0;
    bool m_dimmed = false;
    bool m_moving = false;
    bool m_touchFlag = false;
    bool m_marked = false;
    CCSprite_Spark* m_sparkle = nullptr; // a child; not retained separately
};

// The sprite-frame name of a gem type's picture ("DragonItem_<type>.png"); null
// for a type outside 0..5, which names no picture.
const char* gemFrameName(int type);
