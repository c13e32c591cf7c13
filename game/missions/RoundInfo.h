#pragma once
// RoundInfo: one round (wave) of a mission's enemies, in the server's order,
// with their average recovery.
//
// The soldiers list is retained by its setter (the old one released).
// Factories return autoreleased objects.
#include <cstddef>

#include "engine/support/CCArray.h"
#include "engine/support/CCObject.h"
#include "net/json/JSONNode.h"

class RoundInfo : public CCObject {
public:
    // The most enemies a wave holds. A wave stands in one row across the
    // screen's 640 units, and six of the narrowest enemies (98 units) fill
    // it; a task/begin reply with a wider wave is refused before the battle.
    static constexpr size_t kMostEnemies = 6;

    RoundInfo() = default;
    ~RoundInfo() override;

    // A task/begin round (RoundRecord: parallel lists "card", "egg", "exp",
    // "coin"); one enemy per entry of "card", the first kMostEnemies of them.
    static RoundInfo* createWithJson(const JSONNode& round);
    // A round as saved mid-battle (toSavedJson); recover is computed again.
    static RoundInfo* createWithSavedJson(const JSONNode& saved);
    // SavedRoundRecord: {"kkDefaultRoundInfoNpcSoldiers": [fighters]}.
    JSONNode toSavedJson();

    // The enemies' average "RESTORE" (integer division; 0 without enemies).
    virtual int getRecover() { return m_recover; }
    virtual void setRecover(int recover) { m_recover = recover; }
    // The enemies (SoldierInfo); never null once created by a factory.
    virtual CCArray* getSoldiers() { return m_soldiers; }
    virtual void setSoldiers(CCArray* soldiers);

    // Rewards of the defeated enemies (HP 0 or below).
    int getDefeatedExp();
    int getDefeatedCoin();
    // The drop records of the defeated enemies that drop something, in order.
    JSONNode getDroppedCards();

private:
    void computeRecover();

    int m_recover = 0;
    CCArray* m_soldiers = nullptr;
};
