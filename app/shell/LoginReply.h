#pragma once
// What a successful login reply makes of the logged-in game, apart from the
// screen: the player record and configuration in the session registry, the
// helper points, the share and gacha configuration, the player's cards and the
// daily-reward flag; and where the player goes next.
#include "net/json/JSONNode.h"

enum class LoginRoute {
    CreatePlayer,  // no nickname (or an empty one)
    ChooseElement, // no starting element ("userInfo_Class" missing or below 1)
    DailyReward,   // this login paid a reward ("hasGift" 1; the saved flag when the record does not say)
    TaskList,      // straight on: the task list, then the game
};

// Applies a reply whose "retCode" is 0. A reply without "retData",
// "userData", "userGacha" or "userCards" is refused before anything is stored:
// false, logged. "errorStrings" is reset to "{}" only for a reply taken.
// With a "loginGift" record the saved "hasGift" flag becomes true exactly when
// the reward's screen comes next (it is cleared when the reward is collected).
bool applyLoginReply(const JSONNode& root, LoginRoute* route);
