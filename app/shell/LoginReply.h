#pragma once
// What a successful login reply makes of the logged-in game, apart from the
// screen: the player record and configuration in the session registry, the
// helper points, the share and gacha configuration, the player's cards and the
// daily-reward flag; and where the player goes next.
#include "net/json/JSONNode.h"

enum class LoginRoute {
    CreatePlayer,  // no nickname (or an empty one)
    ChooseElement, // no starting element ("userInfo_Class" missing or below 1)
    DailyReward,   // a reward is due: "hasGift" 1, or else the saved flag still set
    TaskList,      // straight on: the task list, then the game
};

// Applies a reply whose "retCode" is 0. A reply without "retData",
// "userData", "userGacha" or "userCards" is refused before anything is stored:
// false, logged. "errorStrings" is reset to "{}" only for a reply taken.
// A "loginGift" record whose "hasGift" is 1 saves the "hasGift" flag as true;
// the flag is cleared only when the reward is collected.
bool applyLoginReply(const JSONNode& root, LoginRoute* route);
