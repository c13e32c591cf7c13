/*
 * Builds the player's side from a team of fighters, and converts it to JSON and back so that a
 * battle can be resumed. A new side sums values read through the card attribute lookup, while a
 * restored one takes its stored numbers as they are and never looks at the fighters. Both
 * factories start from the same autoreleased object, whose fields begin at 0, so whatever a
 * factory leaves unset stays 0 or empty.
 */
#include "game/missions/PlayerMaster.h"

#include "engine/support/CCLog.h"
#include "game/missions/MissionJson.h"
#include "game/missions/SoldierCardAttributes.h"
#include "game/missions/SoldierInfo.h"
#include "net/json/ReplyList.h"

using namespace missionjson;

namespace {

// Keys of the saved record, shared by toSavedJson and createWithSavedJson. Changing one means the
// value can no longer be found in saves written before.
const char* const kHP = "kDefaultPlayerMasterHP";
const char* const kTotalHP = "kDefaultPlayerMasterTotalHP";
const char* const kRecover = "kDefaultPlayerMasterRecover";
const char* const kCardAtt = "kDefaultPlayerMasterCardAtt";
const char* const kTotalRound = "kDefaultPlayerMasterTotalRound";
const char* const kSkillAttack = "kDefaultPlayerMasterSkillAttack";

// A missing attribute counts as 0, so one incomplete card doesn't spoil the sums of the team.
int attributeInt(SoldierInfo* soldier, const char* key) {
    CCString* value = getCardAttribute(soldier, key);
    return value ? value->toInt() : 0;
}

PlayerMaster* newMaster() {
    PlayerMaster* master = new PlayerMaster();
    master->autorelease();
    return master;
}

} // namespace

PlayerMaster* PlayerMaster::createWithTeam(CCArray* soldiers) {
    PlayerMaster* master = newMaster();
    if (!soldiers || soldiers->count() == 0) {
        CCLOGERROR("player's side made of no fighters; it has no hit points");
        return master;
    }
    // Summed in 64 bits and narrowed once after the loop: two fighters of 2,000,000,000 make
    // 4,000,000,000, more than a 32-bit int holds.
    long long hp = 0;
    long long restore = 0;
    for (CCObject* object : *soldiers) {
        SoldierInfo* soldier = static_cast<SoldierInfo*>(object);
        hp += attributeInt(soldier, "HP");
        // A helper lends its hit points, not its recovery.
        if (soldier->getBelongTyped() == SoldierInfo::kOwnCard)
            restore += attributeInt(soldier, "RESTORE");
    }
    master->HP = saturateToInt(hp);
    master->recover = saturateToInt(restore);
    // Copied after HP is narrowed, so that a new side starts with both values equal.
    master->totalHP = master->HP;
    master->cardAtt = attributeInt(static_cast<SoldierInfo*>(soldiers->objectAtIndex(0)), "attrNo");
    return master;
}

JSONNode PlayerMaster::toSavedJson() {
    JSONNode saved = JSONNode::object();
    saved.push_back(kHP, JSONNode(HP));
    saved.push_back(kTotalHP, JSONNode(totalHP));
    saved.push_back(kRecover, JSONNode(recover));
    saved.push_back(kCardAtt, JSONNode(cardAtt));
    saved.push_back(kTotalRound, JSONNode(totalRound));
    JSONNode skills = JSONNode::object();
    for (const auto& [key, round] : skillAttack)
        skills.push_back(key, JSONNode(round));
    saved.push_back(kSkillAttack, skills);
    return saved;
}

PlayerMaster* PlayerMaster::createWithSavedJson(const JSONNode& saved) {
    const char* what = "saved player side";
    PlayerMaster* master = newMaster();
    master->HP = intMember(saved, kHP, what);
    master->totalHP = intMember(saved, kTotalHP, what);
    master->recover = intMember(saved, kRecover, what);
    master->cardAtt = intMember(saved, kCardAtt, what);
    master->totalRound = intMember(saved, kTotalRound, what);
    JSONNode skills = saved.find(kSkillAttack);
    // Anything but an object here leaves the side with no recorded skills.
    if (skills.isObject()) {
        const ReplyList running(skills, "saved side's skills", SoldierInfo::kMostRunningSkills);
        for (size_t i = 0; i < running.size(); ++i)
            master->skillAttack.emplace(running.nameAt(i), intValue(running[i], what));
    }
    return master;
}
