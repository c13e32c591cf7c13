#pragma once
// The task page of the first series the mission list holds, pushed on the
// missions tab: the rows of the task list and of a long series share it.
class SceneBenchStage;

void pushFirstSeriesTasks(SceneBenchStage& stage);
