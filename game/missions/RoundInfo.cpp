/*
 * Holds one wave of enemies, built either from a server record or from a saved battle, and answers
 * questions about it. Both factories cap the number of enemies, fill the list and then compute the
 * average recovery, which is cached rather than saved. Rewards and drops are worked out anew on
 * each call from the enemies' current hit points, so their results grow as enemies fall.
 */
#include "game/missions/RoundInfo.h"

#include "game/missions/MissionJson.h"
#include "game/missions/SoldierCardAttributes.h"
#include "game/missions/SoldierInfo.h"
#include "net/json/ReplyList.h"

using namespace missionjson;

namespace {

const char* const kNpcSoldiers = "kkDefaultRoundInfoNpcSoldiers";

// The round takes its own reference to the list through setSoldiers, which keeps the autoreleased
// array alive for as long as the round holds it.
RoundInfo* newRound(unsigned int capacity) {
    RoundInfo* round = new RoundInfo();
    round->autorelease();
    round->setSoldiers(CCArray::arrayWithCapacity(capacity));
    return round;
}

SoldierInfo* soldierAt(CCArray* soldiers, unsigned int i) {
    return static_cast<SoldierInfo*>(soldiers->objectAtIndex(i));
}

} // namespace

RoundInfo::~RoundInfo() {
    // Gives up the reference taken by the setter; the fighters are released along with the array
    // once nobody else holds it.
    setSoldiers(nullptr);
}

// Retaining before releasing matters when the same array is set again: the other order could
// destroy it before it is stored.
void RoundInfo::setSoldiers(CCArray* soldiers) {
    if (soldiers)
        soldiers->retain();
    if (m_soldiers)
        m_soldiers->release();
    m_soldiers = soldiers;
}

RoundInfo* RoundInfo::createWithJson(const JSONNode& record) {
    const auto n = static_cast<unsigned int>(
        shownReplyEntries(record.find("card"), "task/begin wave's enemies", kMostEnemies));
    RoundInfo* round = newRound(n);
    for (unsigned int i = 0; i < n; ++i)
        round->m_soldiers->addObject(SoldierInfo::createForEnemy(record, i, SoldierInfo::kEnemy));
    // Has to come after the loop, because the average is taken over the fighters already in the
    // list.
    round->computeRecover();
    return round;
}

RoundInfo* RoundInfo::createWithSavedJson(const JSONNode& saved) {
    JSONNode soldiers = saved.find(kNpcSoldiers);
    // A value that is not an array is replaced by a null JSON, so an object's members are not
    // taken for enemies.
    const ReplyList enemies(soldiers.isArray() ? soldiers : JSONNode(), "saved round's enemies",
                            kMostEnemies);
    RoundInfo* round = newRound(static_cast<unsigned int>(enemies.size()));
    for (JSONNode enemy : enemies)
        round->m_soldiers->addObject(SoldierInfo::createWithSavedJson(enemy));
    round->computeRecover();
    return round;
}

JSONNode RoundInfo::toSavedJson() {
    JSONNode soldiers = JSONNode::array();
    if (m_soldiers)
        for (unsigned int i = 0; i < m_soldiers->count(); ++i)
            soldiers.push_back(soldierAt(m_soldiers, i)->toSavedJson());
    JSONNode saved = JSONNode::object();
    saved.push_back(kNpcSoldiers, soldiers);
    return saved;
}

void RoundInfo::computeRecover() {
    long long sum = 0;
    const unsigned int n = m_soldiers ? m_soldiers->count() : 0;
    // An enemy without "RESTORE" adds nothing but still counts in the divisor: 10, none and 5 give
    // 15 / 3 = 5. The divisor 1 for an empty wave avoids a division by zero.
    for (unsigned int i = 0; i < n; ++i)
        if (CCString* restore = getCardAttribute(soldierAt(m_soldiers, i), "RESTORE"))
            sum += restore->toInt();
    m_recover = saturateToInt(sum / static_cast<long long>(n > 0 ? n : 1));
}

int RoundInfo::getDefeatedExp() {
    long long sum = 0;
    const unsigned int n = m_soldiers ? m_soldiers->count() : 0;
    for (unsigned int i = 0; i < n; ++i)
        if (soldierAt(m_soldiers, i)->getCurHP() <= 0)
            sum += soldierAt(m_soldiers, i)->getRewardExp();
    return saturateToInt(sum);
}

int RoundInfo::getDefeatedCoin() {
    long long sum = 0;
    const unsigned int n = m_soldiers ? m_soldiers->count() : 0;
    for (unsigned int i = 0; i < n; ++i)
        if (soldierAt(m_soldiers, i)->getCurHP() <= 0)
            sum += soldierAt(m_soldiers, i)->getRewardCoin();
    return saturateToInt(sum);
}

JSONNode RoundInfo::getDroppedCards() {
    JSONNode dropped = JSONNode::array();
    const unsigned int n = m_soldiers ? m_soldiers->count() : 0;
    for (unsigned int i = 0; i < n; ++i) {
        // A standing enemy answers with a null JSON and a defeated one with its drop record, which
        // may be an empty object; only filled records are passed on.
        JSONNode card = soldierAt(m_soldiers, i)->getDroppedCard();
        if (isFilled(card))
            dropped.push_back(card);
    }
    return dropped;
}
