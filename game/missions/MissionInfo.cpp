/*
 * Carries a mission from its task record through its battle: the record gives the counts, the team
 * and helper become the fighters, and roundIndex walks the rounds. Earned exp, coins and drops are
 * not stored; each call gathers them from the rounds again, the first two scaled by the series
 * rule's multipliers. createPlayerSoldiers has to run before setHelper, because a helper joins
 * only a list that already holds a fighter.
 */
#include "game/missions/MissionInfo.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

#include "common/CardAttributes.h"
#include "common/Cardmanager.h"
#include "engine/support/CCString.h"
#include "game/missions/MissionJson.h"
#include "game/missions/MissionManager.h"
#include "game/missions/PlayerMaster.h"
#include "game/missions/RoundInfo.h"
#include "game/missions/SoldierInfo.h"
#include "net/json/ReplyList.h"
#include "net/json/ReplyNumber.h"
#include "net/records/PlayerRecord.h"
#include "net/records/SocialDataItem.h"

using namespace missionjson;

namespace {

// Retains the new value before releasing the old one, so setting the object already held cannot
// destroy it in between. A null value empties the slot, which is how the destructor lets go.
template <typename T> void replace(T*& slot, T* value) {
    if (value)
        value->retain();
    if (slot)
        slot->release();
    slot = value;
}

} // namespace

MissionInfo::~MissionInfo() {
    setRounds(nullptr);
    setPlayerSoldiers(nullptr);
    setPlayerMaster(nullptr);
}

void MissionInfo::setRounds(CCArray* rounds) {
    replace(m_rounds, rounds);
}

void MissionInfo::setPlayerSoldiers(CCArray* soldiers) {
    replace(m_playerSoldiers, soldiers);
}

void MissionInfo::setPlayerMaster(PlayerMaster* master) {
    replace(m_playerMaster, master);
}

MissionInfo* MissionInfo::createWithJson(const JSONNode& record) {
    const char* what = "task record";
    MissionInfo* mission = new MissionInfo();
    mission->autorelease();
    mission->setName(textMember(record, "name"));
    mission->setCodenum(intMember(record, "codenum", what));
    mission->setDesc(textMember(record, "desc"));
    mission->flag = intMember(record, "flag", what);
    mission->type = intMember(record, "type", what);
    mission->brave = countMember(record, "brave", what);
    mission->ports = countMember(record, "ports", what);
    // A record that is no object is replaced by an empty one, so getDoneState has an object to
    // look in.
    mission->record = record.isObject() ? record.duplicate() : JSONNode::object();
    mission->roundIndex = 0;
    return mission;
}

void MissionInfo::createPlayerSoldiers() {
    CCMutableArray<CCString*>* team = Cardmanager::sharedCardmanager()->getTeam();
    CCArray* soldiers = CCArray::arrayWithCapacity(kTeamSlots + 1);
    for (unsigned int slot = 0; slot < team->count() && slot < kTeamSlots; ++slot) {
        CCString* cardIndex = team->getObjectAtIndex(slot);
        // "-1" marks an empty slot. The index set below is the slot, not the place in the list: a
        // team of "7", "-1", "9" gives two soldiers with indices 0 and 2.
        if (!cardIndex || cardIndex->str() == "-1")
            continue;
        SoldierInfo* soldier = SoldierInfo::createForCard(cardIndex->str());
        soldier->setIndex(static_cast<int>(slot));
        soldiers->addObject(soldier);
    }
    // Replaces the whole list, so a helper added earlier is dropped with it.
    setPlayerSoldiers(soldiers);
}

void MissionInfo::clearPlayerSoldiers() {
    setPlayerSoldiers(nullptr);
}

void MissionInfo::setHelper(SocialDataItem* helper) {
    if (!helper)
        return;
    if (m_playerSoldiers && m_playerSoldiers->count() > 0) {
        SoldierInfo* soldier = SoldierInfo::createForHelper(helper);
        soldier->setIndex(static_cast<int>(m_playerSoldiers->count()));
        soldier->setBelongTyped(isFriend(helper->record) == 1 ? SoldierInfo::kFriendHelper
                                                              : SoldierInfo::kStrangerHelper);
        m_playerSoldiers->addObject(soldier);
    }
    // Kept even when the team is empty and no fighter joined. A null helper returned above,
    // leaving an earlier uid in place.
    helperUid = getUserUID(helper->record);
}

int MissionInfo::nextRound() {
    ++roundIndex;
    if (m_playerMaster)
        m_playerMaster->skillAttack.clear();
    return roundIndex;
}

RoundInfo* MissionInfo::getCurrentRound() {
    if (!m_rounds || roundIndex < 0 || static_cast<unsigned int>(roundIndex) >= m_rounds->count())
        return nullptr;
    return static_cast<RoundInfo*>(m_rounds->objectAtIndex(static_cast<unsigned int>(roundIndex)));
}

void MissionInfo::setRule(const JSONNode& value) {
    const char* what = "series rule";
    rule = value.duplicate();
    // All five multipliers are assigned each time, so one the new rule lacks goes back to the
    // fallback instead of keeping the previous rule's value.
    expMul = multiplierMember(rule, "expMul", what);
    coinMul = multiplierMember(rule, "coinMul", what);
    goldMul = multiplierMember(rule, "goldMul", what);
    braveMul = multiplierMember(rule, "braveMul", what);
    rateMul = multiplierMember(rule, "rateMul", what);
}

void MissionInfo::copyRule(MissionInfo* other) {
    if (!other)
        return;
    rule = other->rule.duplicate();
    // Takes over the numbers already read rather than parsing the rule again, so an unusable
    // multiplier is not logged a second time.
    expMul = other->expMul;
    coinMul = other->coinMul;
    goldMul = other->goldMul;
    braveMul = other->braveMul;
    rateMul = other->rateMul;
}

bool MissionInfo::hasRule() {
    // An empty object or array counts as no rule.
    return isFilled(rule);
}

bool MissionInfo::hasLimitedRule() {
    return m_seriesKind == 1 && hasRule();
}

std::string MissionInfo::getRuleDesc() {
    return textMember(rule, "desc");
}

std::string MissionInfo::getTimeLeftText() {
    if (!hasRule())
        return "";
    // An end time that is no number (or none at all) has no time left to tell.
    if (!m_endtime.exists())
        return "";
    // A number out of range is clamped, not refused: -5 reads as 0. Only a value that cannot be
    // read as a whole number ends in the empty text.
    const std::optional<long long> end =
        readReplyInt(m_endtime, "task/all endtime", 0, INT_MAX, ReplyOutOfRange::Clamp);
    return end ? formatTimeLeft(*end) : "";
}

std::string MissionInfo::getLimitedTimeLeftText() {
    return hasLimitedRule() ? getTimeLeftText() : "";
}

int MissionInfo::getEarnedExp() {
    // Summed in long long so that many rounds cannot overflow an int; the product is brought back
    // to int at the end. Example: 10 and 5 exp with expMul 1.5 make 22.5, which gives 22.
    long long sum = 0;
    if (m_rounds)
        for (CCObject* round : *m_rounds)
            sum += static_cast<RoundInfo*>(round)->getDefeatedExp();
    return saturateToInt(static_cast<double>(static_cast<float>(sum) * expMul));
}

int MissionInfo::getEarnedCoin() {
    long long sum = 0;
    if (m_rounds)
        for (CCObject* round : *m_rounds)
            sum += static_cast<RoundInfo*>(round)->getDefeatedCoin();
    return saturateToInt(static_cast<double>(static_cast<float>(sum) * coinMul));
}

JSONNode MissionInfo::getDroppedCards() {
    JSONNode dropped = JSONNode::array();
    if (m_rounds)
        for (CCObject* round : *m_rounds) {
            // The bound holds for each round by itself, so the merged list can be longer: three
            // rounds of 100 drops give 300.
            for (JSONNode card : ReplyList(static_cast<RoundInfo*>(round)->getDroppedCards(),
                                           "a round's dropped cards", kMostDropsOfRound))
                dropped.push_back(card);
        }
    return dropped;
}

int MissionInfo::getDoneState() {
    // A negative doneState means no series state was computed, so the task's own record decides.
    return doneState >= 0 ? doneState : MissionManager::getTaskDoneState(record);
}

// Traced by task states after the header: 2, 2, 1 gives 1; 0, 2 stays 0, since a first state of 0
// settles it; -1, 1, 1 gives 1, because while previous is -1 the next task is still taken as the
// first. A list holding only the header leaves doneState untouched.
void MissionInfo::computeSeriesDoneState(MissionInfo* header, const JSONNode& tasks) {
    if (!header || !(tasks.isArray() || tasks.isObject()))
        return;
    int previous = -1;
    // One more than the task limit, since entry 0 is the header itself; the loop starts at 1 for
    // the same reason.
    const ReplyList list(tasks, "series tsks", MissionManager::kMostTasks + 1);
    for (size_t i = 1; i < list.size(); ++i) {
        const int state = MissionManager::getTaskDoneState(list[i]);
        if (previous == -1) {
            header->doneState = state;
            previous = state;
        } else if (header->doneState == 0) {
            return;
        } else if (state != previous) {
            header->doneState = state;
            return;
        }
    }
}

JSONNode MissionInfo::playerSoldiersToJson() {
    JSONNode list = JSONNode::array();
    if (m_playerSoldiers)
        for (CCObject* soldier : *m_playerSoldiers)
            list.push_back(static_cast<SoldierInfo*>(soldier)->toSavedJson());
    return list;
}

int getRewardCardCount(MissionInfo* mission) {
    return mission ? static_cast<int>(heldReplyEntries(mission->getDroppedCards())) : 0;
}

CCArray* getRewardCardRarities(MissionInfo* mission, size_t most) {
    CCArray* rarities = CCArray::array();
    if (!mission)
        return rarities;
    // The caller's bound has said what it cuts.
    const JSONNode cards = mission->getDroppedCards();
    // Stops at the smaller of the cards held and the caller's bound; the default bound is the
    // largest size_t and cuts nothing.
    for (size_t i = 0, n = std::min(heldReplyEntries(cards), most); i < n; ++i) {
        CCString* rarity = cardAttribute(createCardAttributeDictionary(cards.at(i)), "rarityNo");
        // A card without a rarity still takes a place, so entry i belongs to card i.
        rarities->addObject(rarity ? rarity : CCString::stringWithString(""));
    }
    return rarities;
}

int MissionInfo::staminaCost() const {
    // Rounding up keeps a reduced cost from falling to nothing: brave 5 at 0.5 is 2.5 and costs 3,
    // brave 1 at 0.5 costs 1. Only a zero factor makes the start free.
    return static_cast<int>(std::ceil(static_cast<float>(brave) * braveMul));
}
