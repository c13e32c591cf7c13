#pragma once
// The level stages of a task result's experience: what the experience bar
// of the result screen runs through, one level at a time.
//
// The level table is the task/portend reply's "haslvup" (the result's
// getHasLevelUp): entry 0 the player's level before the result, entry k the
// level k above it, each {"exp": where that level begins, "pow": the stamina
// maximum, "cost": the team COST limit}. Stage i (1 for the level before the
// result, then 2, 3 ...) runs from entry i-1 to entry i.
//
// The server sends the entries up to the level reached; the stage that
// spends the experience left over after the last level-up needs one entry
// more, whose "exp" the result's new player record holds as
// "userInfo_nextExp". Without a table (a result restored after a restart, or
// none sent) the readers use the session's player record, as the pieces of the
// header do; an entry missing further on reads the same way, and never past
// the table. Main thread only (reads TelCom's record).
class MissionResultInfo;

// Stage i's start: for stage 1 the player's experience (the session's record,
// still the one from before the result); else entry i-1 "exp" (0 without it).
int getStageStartExp(MissionResultInfo* result, int stage);
// Where stage i's level began: entry i-1 "exp"; without it the record's
// "userInfo_baseExp".
int getStageBaseExp(MissionResultInfo* result, int stage);
// Where the next level begins: entry i "exp"; without it the record's
// "userInfo_nextExp".
int getStageNextExp(MissionResultInfo* result, int stage);
// What reaching stage i's next level adds to the stamina maximum and the COST
// limit: entry i minus entry i-1; 0 without both entries, never below 0.
int getLevelPowGain(MissionResultInfo* result, int stage);
int getLevelCostGain(MissionResultInfo* result, int stage);
// The bar's percentage of value between base and next, within 0 to 100; a
// level without span (next == base) shows the bar full.
float getStagePercent(float value, float base, float next);
// The result's new player record replaces the session's when it holds
// anything (an object or array with members).
void applyResultUserData(MissionResultInfo* result);
