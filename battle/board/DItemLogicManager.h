#pragma once
// DItemLogicManager: the rules of the 6 x 5 gem board. It fills a new board,
// lets one drag per turn move a gem through the board, finds the match groups,
// clears them as combos, lets the columns fall and refills them, repeats while
// the board cascades, and then hands the turn to the team and the combat step
// through the battle (DBoardBattle). It also runs the freeze skill's free-move
// period and the board skills' queries and conversions.
//
// Turn flow: player turn (gems take touches) -> dragging (a DragonFingerItem
// shows) -> resolving (touches off; fades, falls and scans repeat) -> combo
// pops -> DBoardBattle::resolveTurn -> the battle starts the next player turn
// with resetTurn, "PlayerControll" and "FightState". A drag that moved but
// matched nothing passes the turn at once; one that neither moved nor matched
// leaves the turn open. Every step is an engine action (timed by the
// scheduler); nothing waits or blocks. The counters stand in for locks: a step
// runs only when the last animation of the step before has reported back.
//
// One instance, created on first use (registered with the world reset) and
// released by purge() when the battle ends: a new battle starts with a move
// time of 1.5 s, no revival refills and an empty refill bag. The manager does
// not own the battle, the layers or the dragged-gem display (its parent does).
// Random draws come from GameRandom's logic stream. Main thread only.
#include <string>

#include "battle/board/BoardFill.h"
#include "battle/board/MatchScan.h"
#include "engine/nodes/CCNode.h"

class CCTexture2D;
class CCTouch;
class DBoardBattle;
class DragonFingerItem;
class DragonItem;

class DItemLogicManager : public CCNode {
public:
    static constexpr float kDefaultMoveTime = 1.5f;
    static constexpr float kBarTime = 2.5f;
    static constexpr int kRevivalRefillRounds = 7;

    static DItemLogicManager* sharedManager();
    static bool hasInstance();
    static void purge();

    // The battle around the board (not owned; null before a battle).
    void setBattle(DBoardBattle* battle) { m_battle = battle; }
    DBoardBattle* getBattle() const { return m_battle; }

    // A new board in the gem layer: the tutorial's scripted layout when it has
    // one, else savedLayout (the battle's saved board) when not empty, else a
    // random board without lines. A layout that is not 30 gem digits is refused
    // (logged) and the board is filled at random.
    void fillBoard(const std::string& savedLayout);
    // The board as layout text (x-major digits); "" when a cell holds no gem.
    std::string layoutText() const;

    // Drag operations, from the gems' touch handlers. beginDrag answers false
    // (the touch is not claimed) while another drag runs.
    bool beginDrag(DragonItem* gem, CCTouch* touch);
    void moveDrag(CCTouch* touch);
    // Ends the drag (finger lifted, time bar run out, free-move period over);
    // nothing without a running drag.
    void endDrag();
    DragonFingerItem* getDragDisplay() const { return m_display; }
    // Drags that ended the player's turn (a line made, or a gem moved without
    // one) since the manager was made.
    int getTurnsTaken() const { return m_turnsTaken; }

    // Scans the board; true when groups were found (their removal has started
    // and the refill follows).
    bool findMatches();
    // Fills the holes column by column with falling gems.
    void refill();
    // The type of a refilled gem: half from the random rule, half from the bag.
    int nextRefillType();

    // Reports from the gems and labels.
    void onGemFallStarted() { ++m_fallingCount; }
    void onGemLanded();
    void onComboPopped();
    void onComboPopStarted() { ++m_labelsPending; }

    // A new player turn: the turn's counters go back to 0.
    void resetTurn();

    float getMoveTime() const { return m_moveTime; }
    void setMoveTime(float seconds) { m_moveTime = seconds; }
    void resetMoveTime() { m_moveTime = kDefaultMoveTime; }

    // True for a type above 5 or one that some gem of the board has.
    bool hasGemOfType(int type) const;
    // Every gem of type from becomes to, bursting.
    void changeGemType(int from, int to);
    // After a revive the next 7 refills take only random types.
    void startRevivalRefills() { m_revivalRefillRounds = kRevivalRefillRounds; }

    // The freeze skill: for seconds the player may drag again and again without
    // resolving anything; the freeze clock shows in node. Then the board
    // resolves once.
    void startFreeMove(float seconds, CCNode* node);
    void endFreeMove();
    bool isFreeMove() const { return m_freeMove; }

    // The gem standing on a cell (the first child of the gem layer with its tag).
    DragonItem* gemAt(int x, int y) const;
    // The gem layer read into the scan's view; gems (when given) receives the
    // gem of each cell by board::indexOf, null where none stands.
    board::BoardView readBoard(DragonItem** gems = nullptr) const;

    int getFallingCount() const { return m_fallingCount; }
    int getLabelsPending() const { return m_labelsPending; }
    int getGroupCount() const { return m_groupCount; }
    int getRevivalRefillRounds() const { return m_revivalRefillRounds; }
    const board::RefillBag& getRefillBag() const { return m_bag; }

private:
    DItemLogicManager() = default;
    ~DItemLogicManager() override;

    CCNode* gemLayer() const;
    CCNode* comboLayer() const;
    void removeGroup(const board::MatchResult& result, int group, int scanIndex);
    void reportGroup(DragonItem* gem, int type, int size);
    void cascadeOver();
    void resolveTurn();
    void runAfter(float seconds, SEL_CallFunc call);

    int m_fallingCount = 0;
    int m_labelsPending = 0;
    float m_moveTime = kDefaultMoveTime;
    int m_labelsAtLastRefill = 0;
    int m_groupCount = 0;
    int m_turnsTaken = 0;
    int m_revivalRefillRounds = 0;
    bool m_freeMove = false;
    DragonFingerItem* m_display = nullptr; // retained while the drag runs
    board::RefillBag m_bag;
    DBoardBattle* m_battle = nullptr;
    // The combo labels' digits, retained from the battle's first label on: one
    // picture lookup per battle instead of two per label.
    CCTexture2D* m_comboDigits = nullptr;
};
