#pragma once
// A fighter's card values: the owned card's dictionary for the player's own
// cards (those with a card_index), else a dictionary built from the fighter's
// card record (enemies and the helper). And the leader-skill texts of a
// mission's team.
#include <string>

#include "common/CardAttributes.h"

class MissionInfo;
class SoldierInfo;

// The owned card's dictionary (findCardByIndex) when the soldier has a
// card_index, else a fresh autoreleased conversion of its card record. Null for
// a null soldier; an owned card that is not in the collection (logged) is read
// from the soldier's card record as well.
CardAttributes* getCardAttributeDictionary(SoldierInfo* soldier);
// One value of the soldier's card; null when the key is absent.
CCString* getCardAttribute(SoldierInfo* soldier, const std::string& key);

// The team leader's (first fighter's) leader skill name / description; the
// localized "无" when there is no fighter, the first team slot is empty, or the
// card has no leader skill.
std::string getLeaderSkillName(MissionInfo* mission);
std::string getLeaderSkillDesc(MissionInfo* mission);
// The same for the helper (the last fighter): a stranger's helper gives "无".
std::string getHelperLeaderSkillName(MissionInfo* mission);
std::string getHelperLeaderSkillDesc(MissionInfo* mission);
// Whether the last fighter is a friend's helper.
bool isHelperFriend(MissionInfo* mission);
