#pragma once
// PlayerMaster: the player's side of a battle as a whole: the team's pooled
// hit points, its recovery, the leader card's element, the side's turn counter
// and the skills used in the current round. The player's team writes HP
// directly during the battle. Factories return autoreleased objects.
#include <map>
#include <string>

#include "engine/support/CCArray.h"
#include "engine/support/CCObject.h"
#include "net/json/JSONNode.h"

class PlayerMaster : public CCObject {
public:
    PlayerMaster() = default;

    // The side of these fighters (SoldierInfo): HP and totalHP are the sum of
    // every fighter's "HP" (the helper's too), recover the sum of "RESTORE" of
    // the player's own cards only, cardAtt the first fighter's "attrNo". No
    // fighters (or a null list) give a side of zeros.
    static PlayerMaster* createWithTeam(CCArray* soldiers);
    // The side as saved mid-battle (toSavedJson).
    static PlayerMaster* createWithSavedJson(const JSONNode& saved);
    // SavedPlayerMasterRecord: HP, totalHP, recover, cardAtt, totalRound and
    // the skills of the round, in that order.
    JSONNode toSavedJson();

    virtual int getHP() { return HP; }
    virtual int getTotalHP() { return totalHP; }
    virtual int getRecover() { return recover; }
    virtual int getCardAtt() { return cardAtt; }
    virtual int getTotalRound() { return totalRound; }
    virtual void setTotalRound(int value) { totalRound = value; }

    int HP = 0;
    int totalHP = 0;
    int recover = 0;
    int cardAtt = 0;
    int totalRound = 0;
    // Skills used in the current round: key -> the round recorded; emptied at
    // every new round.
    std::map<std::string, int> skillAttack;
};
