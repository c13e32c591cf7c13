/*
 * Finds the card values of a fighter and, on top of that, the leader skill texts of a team. Each
 * lookup first chooses a dictionary, the owned card's or one converted from the fighter's record,
 * and then reads one key from it. The team functions pick the first or last fighter and go through
 * the same lookup.
 */
#include "game/missions/SoldierCardAttributes.h"

#include "engine/support/CCLog.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/SoldierInfo.h"
#include "net/resources/LocalizedStrings.h"

namespace {

// With a single fighter in the list, the first and the last are the same one, so both the leader
// and the helper queries reach it.
SoldierInfo* pickSoldier(MissionInfo* mission, bool helper) {
    CCArray* soldiers = mission ? mission->getPlayerSoldiers() : nullptr;
    if (!soldiers || soldiers->count() == 0)
        return nullptr;
    return static_cast<SoldierInfo*>(helper ? soldiers->lastObject() : soldiers->objectAtIndex(0));
}

// The fallback text covers three cases: no fighter, a fighter who doesn't qualify, and a card
// without the key. A first fighter with index 1, for instance, gets the fallback even when its
// card has a skill.
std::string leaderSkillText(MissionInfo* mission, bool helper, const char* key) {
    SoldierInfo* soldier = pickSoldier(mission, helper);
    // A leader skill counts for the card in the first team slot and for a
    // friend's helper only.
    if (soldier && (soldier->getIndex() == 0 || soldier->getBelongTyped() == SoldierInfo::kFriendHelper))
        if (CCString* text = getCardAttribute(soldier, key))
            return text->str();
    return getLocalizedString("无");
}

} // namespace

CardAttributes* getCardAttributeDictionary(SoldierInfo* soldier) {
    if (!soldier)
        return nullptr;
    if (CCString* index = soldier->getCardIndex()) {
        if (CardAttributes* owned = findCardByIndex(index))
            return owned;
        CCLOGERROR("fighter card_index %s is not among the player's cards; reading its own record",
                   index->getCString());
    }
    // Converted anew on each call, so a caller reading many values should keep the dictionary.
    return createFighterCardDictionary(soldier->getCardInfo());
}

CCString* getCardAttribute(SoldierInfo* soldier, const std::string& key) {
    return cardAttribute(getCardAttributeDictionary(soldier), key);
}

std::string getLeaderSkillName(MissionInfo* mission) {
    return leaderSkillText(mission, false, "leadskillName");
}
std::string getLeaderSkillDesc(MissionInfo* mission) {
    return leaderSkillText(mission, false, "leadskillDesc");
}
std::string getHelperLeaderSkillName(MissionInfo* mission) {
    return leaderSkillText(mission, true, "leadskillName");
}
std::string getHelperLeaderSkillDesc(MissionInfo* mission) {
    return leaderSkillText(mission, true, "leadskillDesc");
}

bool isHelperFriend(MissionInfo* mission) {
    SoldierInfo* helper = pickSoldier(mission, true);
    return helper && helper->getBelongTyped() == SoldierInfo::kFriendHelper;
}
