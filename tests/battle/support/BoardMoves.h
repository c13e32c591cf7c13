#pragma once
// What a test player needs to play the real battle: the player's turns
// counted, and where the finger goes for a cell (the path that makes a line
// comes from board::findLinePath).
#include "battle/board/BoardGrid.h"
#include "battle/board/DItemLogicManager.h"
#include "battle/board/DragonItem.h"
#include "engine/support/CCNotificationCenter.h"

namespace boardmoves {

// Counts the player's turns: "FightState" posted with an object (the turn's
// start brightens the gems; so does the clear).
class TurnCounter : public CCObject {
public:
    TurnCounter() {
        CCNotificationCenter::sharedNotificationCenter()->addObserver(
            this, callfuncO_selector(TurnCounter::onPost), "FightState", nullptr);
    }
    ~TurnCounter() override {
        CCNotificationCenter::sharedNotificationCenter()->removeObserver(this, "FightState");
    }
    void onPost(CCObject* object) { count += object != nullptr; }
    int count = 0;
};

// In battle-layer design units: a gem's centre, and where the finger holds
// the dragged gem over a cell (it is drawn a little above the finger).
inline CCPoint gemCentre(const board::Cell& cell) {
    const CCPoint c = DragonItem::cellToPosition(cell.x, cell.y);
    return CCPoint(c.x + 3, c.y - 2);
}
inline CCPoint holdingOver(const board::Cell& cell) {
    const CCPoint c = DragonItem::cellToPosition(cell.x, cell.y);
    return CCPoint(c.x, c.y - 20);
}

} // namespace boardmoves
