#pragma once
// SoldierInfo: one fighter of a mission, on either side: one of the player's
// own cards, the helper player's card or an enemy. The battle reads its card
// values through the card attribute lookup (missions/SoldierCardAttributes.h)
// and changes its hit points, turn counter and running skills.
//
// Object members are retained by their setters (the old value released); JSON
// members are copied. Factories return autoreleased objects.
#include <map>
#include <string>

#include "engine/support/CCObject.h"
#include "engine/support/CCString.h"
#include "net/json/JSONNode.h"

class SoldierInfo : public CCObject {
public:
    // Sides (belongTyped).
    enum { kOwnCard = 0, kStrangerHelper = 1, kFriendHelper = 2, kEnemy = 3 };

    SoldierInfo() = default;
    ~SoldierInfo() override;

    // The fighter's card record (a card of the card attribute dictionary's shape).
    virtual JSONNode getCardInfo() { return m_cardInfo; }
    virtual void setCardInfo(const JSONNode& card) { m_cardInfo = card.duplicate(); }
    // The card record dropped when the fighter is defeated; empty when none.
    virtual JSONNode getEggCardInfo() { return m_eggCardInfo; }
    virtual void setEggCardInfo(const JSONNode& card) { m_eggCardInfo = card.duplicate(); }
    virtual int getRewardExp() { return m_rewardExp; }
    virtual void setRewardExp(int value) { m_rewardExp = value; }
    virtual int getRewardCoin() { return m_rewardCoin; }
    virtual void setRewardCoin(int value) { m_rewardCoin = value; }
    // kOwnCard, kStrangerHelper, kFriendHelper or kEnemy.
    virtual int getBelongTyped() { return m_belongTyped; }
    virtual void setBelongTyped(int value) { m_belongTyped = value; }
    virtual int getCurHP() { return curHP; }
    virtual int getTotalRound() { return m_totalRound; }
    virtual void setTotalRound(int value) { m_totalRound = value; }
    // The team slot (0-4) of an own card; the number of own fighters for the
    // helper; 0 for an enemy.
    virtual int getIndex() { return m_index; }
    virtual void setIndex(int value) { m_index = value; }
    // The "card_index" of an owned card; null for enemies and the helper.
    virtual CCString* getCardIndex() { return m_cardIndex; }
    virtual void setCardIndex(CCString* index);

    // Written by the battle directly.
    int curHP = 0;
    // Running skills: key -> the totalRound at which it was recorded.
    std::map<std::string, int> skillAttack;

private:
    JSONNode m_cardInfo = JSONNode::object();
    JSONNode m_eggCardInfo = JSONNode::object();
    int m_rewardExp = 0;
    int m_rewardCoin = 0;
    int m_belongTyped = kOwnCard;
    int m_totalRound = 0;
    int m_index = 0;
    CCString* m_cardIndex = nullptr;
};
