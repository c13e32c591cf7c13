#pragma once
// The battle as the benchmarks enter it (BattleScenes.cpp), shared by the
// battle's rows and the soak of bench_scenes.cpp.
class MissionInfo;
class SceneBenchStage;

// The first task of the first series, as the task list lists it; null when
// the list has none.
MissionInfo* firstBattleTask();
// That task begun with the server from its task list, the team's cards as the
// fighters, through the fade into the battle scene up to the player's first
// turn (the build, the wave banner and the enemies' entry). False when no
// battle came.
bool enterFirstBattle(SceneBenchStage& stage);
// A turn of five combos on the running battle: five lines of three on a
// board without others, a gem picked up and put down. The frames after it run
// through the pops, the damage, the refills and the enemies' answer.
void playFiveComboTurn();
