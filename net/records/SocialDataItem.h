#pragma once
// One player record of the friend and helper lists, with the attack, recovery
// and hit points of the player's team ("userInfo_Team": entries whose
// "cardData" holds "attackForce", "restore" and "HP") summed up. The screens
// read the members directly.
#include <cstddef>
#include <cstdint>

#include "net/json/JSONNode.h"

class SocialDataItem {
public:
    // Shares the record. Team entries that are empty or no object are skipped; a
    // value an entry lacks adds 0.
    explicit SocialDataItem(const JSONNode& record);
    virtual ~SocialDataItem();
    // Team entries summed: a team has five places; room for empty entries.
    static constexpr size_t kMostTeamEntries = 10;

    JSONNode record;
    int64_t attackSum = 0;
    int64_t restoreSum = 0;
    int64_t hpSum = 0;
};
