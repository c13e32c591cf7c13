#pragma once
// SoldierInfo: one fighter of a mission, on either side: one of the player's
// own cards, the helper player's card or an enemy. The battle reads its card
// values through the card attribute lookup (game/missions/SoldierCardAttributes.h)
// and changes its hit points, turn counter and running skills.
//
// Object members are retained by their setters (the old value released); JSON
// members are copied. Factories return autoreleased objects.
#include <map>
#include <string>

#include "engine/support/CCObject.h"
#include "engine/support/CCString.h"
#include "net/json/JSONNode.h"

class SocialDataItem;

class SoldierInfo : public CCObject {
public:
    // Sides (belongTyped).
    enum { kOwnCard = 0, kStrangerHelper = 1, kFriendHelper = 2, kEnemy = 3 };

    SoldierInfo() = default;
    ~SoldierInfo() override;

    // Enemy i of a task/begin round (RoundRecord: parallel lists "card", "egg",
    // "exp", "coin"), on the given side. Entries missing from a shorter list
    // give no drop and no reward.
    static SoldierInfo* createForEnemy(const JSONNode& round, unsigned int i, int side);
    // One of the player's own cards: the card-bag record whose "card_index"
    // equals the text (as integers). No such card is logged and gives an empty
    // record (the fighter then has no values of its own).
    static SoldierInfo* createForCard(const std::string& cardIndex);
    // The helper player's leader card ("userInfo_headImg" of its record). The
    // caller sets the side and the index.
    static SoldierInfo* createForHelper(SocialDataItem* helper);
    // A fighter as saved mid-battle (toSavedJson); cardIndex stays null, so it
    // reads its values from its saved card record.
    static SoldierInfo* createWithSavedJson(const JSONNode& saved);
    // SavedSoldierRecord: card, drop, rewards, side, HP, turn counter, index and
    // running skills, in that order.
    JSONNode toSavedJson();

    // Starting values: hit points from the card record's "cardData"."HP"; an
    // enemy whose "turn" is 2 or more starts its counter at 0 or 1 (drawn on the
    // logic stream of GameRandom), and every fighter starts at 0 while the
    // tutorial runs.
    void initBattleValues();

    // Records a running skill at the current turn counter; a key already
    // present keeps its first round.
    void addSkillAttack(const std::string& key);
    void removeSkillAttack(const std::string& key);
    // The drop record when defeated (HP 0 or below), else a null JSON.
    JSONNode getDroppedCard();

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
    // The most running skills a saved soldier is read with: far more than
    // the kinds of skill a battle has.
    static constexpr size_t kMostRunningSkills = 100;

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
