#pragma once
// Player record accessors. The server describes a player (the session's own, a
// friend, a helper, a searched player) as one flat JSON object of keys such as
// "userInfo_Nick" and "userInfo_Lv". Screens read it only through these
// accessors, each with a fixed default for a missing key (also when the record
// is no object). Numbers are read as integers (a numeric string the same way),
// the player's figures (level, experience, gems, coins, stamina, points and
// counts) by the one rule for reply figures (net/json/ReplyFigures.h: whole,
// from 0 to the int's end, 0 for what is no number; one not read as written
// is said by the reader's line each time it is read); texts are the value's
// text.
#include <string>

#include "net/json/JSONNode.h"

std::string getUserUID(const JSONNode& record);      // "UID", ""
std::string getUserNick(const JSONNode& record);     // "userInfo_Nick", ""
std::string getUserHeadImg(const JSONNode& record);  // "userInfo_headImg", ""
JSONNode getUserHeadImgNode(const JSONNode& record); // "userInfo_headImg" itself, a null handle when missing
int getUserClass(const JSONNode& record);            // "userInfo_Class": starting element, 0 none chosen
int getUserLevel(const JSONNode& record);            // "userInfo_Lv", 0
int getUserExp(const JSONNode& record);              // "userInfo_Exp", 0
int getUserBaseExp(const JSONNode& record);          // "userInfo_baseExp": where the level began, 0
int getUserNextExp(const JSONNode& record);          // "userInfo_nextExp", 0
int getUserGems(const JSONNode& record);             // "userInfo_Gems", 0
int getUserCoins(const JSONNode& record);            // "userInfo_Coins", 0
int getUserPower(const JSONNode& record);            // "userInfo_Power": stamina, 0
int getUserPowerMax(const JSONNode& record);         // "userInfo_powerMax", 0
std::string getUserPowerTimer(const JSONNode& record); // "userInfo_powerTimer", ""
int getUserPtVal(const JSONNode& record);              // "userInfo_ptVal": friend points, 0
int getUserFriendsCount(const JSONNode& record);       // "userInfo_friendsCount", 0
int getUserFriendsCountMax(const JSONNode& record);    // "userInfo_friendsCountMax", 0
int getUserMissionIdx(const JSONNode& record);         // "userInfo_missionIdx": tutorial step, 0
int getCardMaxBuySize(const JSONNode& record);         // "userBag_cardMaxBuySize": card storage, 200
std::string getRegGiftUid(const JSONNode& record);     // "regGift_uid": the referrer, "" also for "0"
int getRegGiftNum(const JSONNode& record);             // "regGift_num", 0
int isFriend(const JSONNode& record);                  // "isfrd": non-zero for a friend, 0
int getHelpPt(const JSONNode& record);                 // "hlppt": points for lending a card, 0
// "lastLogin_Time" (seconds since the epoch) through formatTimeAgo; "" when missing.
std::string getLastLoginText(const JSONNode& record);
// "battleHelper_Time" (seconds still to wait) through formatTimeLeft of the
// server time now + the value; "" when missing.
std::string getBattleHelperTimeText(const JSONNode& record);

// The time since `when` (seconds since the epoch) against the server clock: its
// local date "YYYY-MM-DD" when 7 days or more have passed, "N天以前" for 1 to 6
// days, else its local time "HH:MM" (also for a time in the future).
std::string formatTimeAgo(long long when);
// The time until `when`: "还有" and the whole months, days, hours or minutes
// (the first that is at least 1: "月", "天", "小时", "分"), or "还有最后1分钟".
std::string formatTimeLeft(long long when);
