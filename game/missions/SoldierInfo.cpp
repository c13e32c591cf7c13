/*
 * Creates the fighters of a battle and carries them through saving and loading. Enemies, own cards
 * and helpers each get a card record from a different source, and then initBattleValues derives
 * the starting hit points and, for enemies, the turn counter from it. A fighter restored from a
 * save skips that step and takes its stored values instead. Running skills are kept as a map from
 * key to the turn counter at which they were recorded.
 */
#include "game/missions/SoldierInfo.h"

#include <cstdlib>

#include "game/tutorial/Novice.h"
#include "common/Cardmanager.h"
#include "common/GameRandom.h"
#include "engine/support/CCLog.h"
#include "game/missions/MissionJson.h"
#include "game/missions/SoldierCardAttributes.h"
#include "net/json/ReplyList.h"
#include "net/records/PlayerRecord.h"
#include "net/records/SocialDataItem.h"

using namespace missionjson;

namespace {

// Keys of a saved fighter, used by both toSavedJson and createWithSavedJson; the two must stay in
// step.
const char* const kCardInfo = "kkDefaultSoldierInfoCardInfo";
const char* const kEggCardInfo = "kkDefaultSoldierInfoEggCardInfo";
const char* const kRewardExp = "kkDefaultSoldierInfoRewardExp";
const char* const kRewardCoin = "kkDefaultSoldierInfoRewardCoin";
const char* const kBelongTyped = "kkDefaultSoldierInfoBelongTyped";
const char* const kCurHP = "kkDefaultSoldierInfoCurHP";
const char* const kSoldierTotalRound = "kkDefaultSoldierInfoTotalRound";
const char* const kIndex = "kkDefaultSoldierInfoIndex";
const char* const kSoldierSkillAttack = "kkDefaultSoldierInfoSkillAttack";

SoldierInfo* newSoldier() {
    SoldierInfo* soldier = new SoldierInfo();
    soldier->autorelease();
    return soldier;
}

// A card record of a fighter: an object, or an empty object for anything else.
JSONNode cardRecordOrEmpty(const JSONNode& value) {
    return value.isObject() ? value : JSONNode::object();
}

// Accepts the text only if the number reaches its end: "12" gives 12, while "12a" stops at the "a"
// and fails. Empty text needs its own check, since strtoll would stop right at the terminator and
// look successful. The output may be written even when the result is false, so use it only after
// true.
bool parseCardIndex(const std::string& text, long long& out) {
    if (text.empty())
        return false;
    char* end = nullptr;
    out = std::strtoll(text.c_str(), &end, 10);
    return end && *end == '\0';
}

JSONNode ownedCardRecord(const std::string& cardIndex) {
    long long wanted = 0;
    if (!parseCardIndex(cardIndex, wanted)) {
        CCLOGERROR("own fighter's card_index \"%s\" is no number; the fighter has no card",
                   cardIndex.c_str());
        return JSONNode::object();
    }
    Cardmanager* cards = Cardmanager::sharedCardmanager();
    // Walks the bag position by position until a record doesn't exist, which marks the end.
    // Indexes are compared as numbers, so "007" matches "7", and a record whose own index can't be
    // parsed is passed over.
    for (unsigned int position = 0;; ++position) {
        JSONNode card = cards->getCardJson(position);
        if (!card.exists())
            break;
        long long index = 0;
        if (parseCardIndex(card.find("card_index").asString(), index) && index == wanted)
            return card;
    }
    CCLOGERROR("own fighter's card_index %s is not in the card bag; the fighter has no card",
               cardIndex.c_str());
    return JSONNode::object();
}

} // namespace

SoldierInfo::~SoldierInfo() {
    skillAttack.clear();
    setCardIndex(nullptr);
}

void SoldierInfo::setCardIndex(CCString* index) {
    // Retained before the old one is released, so setting the string already held doesn't free it
    // midway.
    if (index)
        index->retain();
    if (m_cardIndex)
        m_cardIndex->release();
    m_cardIndex = index;
}

SoldierInfo* SoldierInfo::createForEnemy(const JSONNode& round, unsigned int i, int side) {
    SoldierInfo* soldier = newSoldier();
    // The side and the card record must be set before initBattleValues, which reads both: without
    // kEnemy no turn counter would be drawn.
    soldier->setBelongTyped(side);
    soldier->setCardIndex(nullptr);
    soldier->setCardInfo(cardRecordOrEmpty(round.find("card").at(i)));
    soldier->setEggCardInfo(cardRecordOrEmpty(round.find("egg").at(i)));
    soldier->setRewardExp(countValue(round.find("exp").at(i), "round's enemy exp"));
    soldier->setRewardCoin(countValue(round.find("coin").at(i), "round's enemy coin"));
    soldier->initBattleValues();
    return soldier;
}

SoldierInfo* SoldierInfo::createForCard(const std::string& cardIndex) {
    SoldierInfo* soldier = newSoldier();
    soldier->setCardIndex(CCString::stringWithString(cardIndex));
    soldier->setCardInfo(ownedCardRecord(cardIndex));
    soldier->setEggCardInfo(JSONNode::object());
    soldier->initBattleValues();
    return soldier;
}

// The side is still the default kOwnCard when the starting values are computed, so no turn counter
// is drawn. A null helper gives a fighter with an empty card record.
SoldierInfo* SoldierInfo::createForHelper(SocialDataItem* helper) {
    SoldierInfo* soldier = newSoldier();
    soldier->setCardIndex(nullptr);
    soldier->setCardInfo(cardRecordOrEmpty(helper ? getUserHeadImgNode(helper->record) : JSONNode()));
    soldier->setEggCardInfo(JSONNode::object());
    soldier->initBattleValues();
    return soldier;
}

void SoldierInfo::initBattleValues() {
    curHP = 0;
    if (isFilled(m_cardInfo))
        curHP = countMember(m_cardInfo.find("cardData"), "HP", "fighter's HP");
    // Leaves before the random draw, so a fighter created during the tutorial takes nothing from
    // the logic stream.
    if (Novice::sharedNovice()->isActive()) {
        m_totalRound = 0;
        return;
    }
    if (m_belongTyped == kEnemy) {
        CCString* turn = getCardAttribute(this, "turn");
        // A "turn" of 3 draws 0 or 1, while a "turn" of 1 or a missing one draws nothing and
        // leaves the counter as it was.
        if (turn && turn->toInt() >= 2)
            m_totalRound = static_cast<int>(GameRandom::shared()->logic().below(2));
    }
}

void SoldierInfo::addSkillAttack(const std::string& key) {
    // emplace doesn't overwrite: a key recorded at turn 2 and added again at turn 4 stays at 2. To
    // restart a skill, remove it first.
    skillAttack.emplace(key, m_totalRound);
}

void SoldierInfo::removeSkillAttack(const std::string& key) {
    skillAttack.erase(key);
}

JSONNode SoldierInfo::getDroppedCard() {
    return curHP <= 0 ? m_eggCardInfo : JSONNode();
}

JSONNode SoldierInfo::toSavedJson() {
    JSONNode saved = JSONNode::object();
    // The saved tree gets duplicates of the card records, apart from the ones the fighter goes on
    // using.
    saved.push_back(kCardInfo, m_cardInfo.duplicate());
    saved.push_back(kEggCardInfo, m_eggCardInfo.duplicate());
    saved.push_back(kRewardExp, JSONNode(m_rewardExp));
    saved.push_back(kRewardCoin, JSONNode(m_rewardCoin));
    saved.push_back(kBelongTyped, JSONNode(m_belongTyped));
    saved.push_back(kCurHP, JSONNode(curHP));
    saved.push_back(kSoldierTotalRound, JSONNode(m_totalRound));
    saved.push_back(kIndex, JSONNode(m_index));
    JSONNode skills = JSONNode::object();
    for (const auto& [key, round] : skillAttack)
        skills.push_back(key, JSONNode(round));
    saved.push_back(kSoldierSkillAttack, skills);
    return saved;
}

// initBattleValues is deliberately not called here: it would reset the hit points to the card's
// full value and could draw a new turn counter over the saved one.
SoldierInfo* SoldierInfo::createWithSavedJson(const JSONNode& saved) {
    const char* what = "saved fighter";
    SoldierInfo* soldier = newSoldier();
    soldier->setCardInfo(cardRecordOrEmpty(saved.find(kCardInfo)));
    soldier->setEggCardInfo(cardRecordOrEmpty(saved.find(kEggCardInfo)));
    soldier->setRewardExp(countMember(saved, kRewardExp, what));
    soldier->setRewardCoin(countMember(saved, kRewardCoin, what));
    soldier->setBelongTyped(intMember(saved, kBelongTyped, what));
    soldier->setIndex(intMember(saved, kIndex, what));
    soldier->curHP = intMember(saved, kCurHP, what);
    soldier->setTotalRound(intMember(saved, kSoldierTotalRound, what));
    JSONNode skills = saved.find(kSoldierSkillAttack);
    if (skills.isObject()) {
        // The list is read with kMostRunningSkills as its limit, and if a key occurs twice,
        // emplace keeps the first entry.
        const ReplyList running(skills, "saved soldier's skills", kMostRunningSkills);
        for (size_t i = 0; i < running.size(); ++i)
            soldier->skillAttack.emplace(running.nameAt(i), intValue(running[i], what));
    }
    return soldier;
}
