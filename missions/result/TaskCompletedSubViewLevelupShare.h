#pragma once
// TaskCompletedSubViewLevelupShare: the result screen's last state, the
// level-up share. It has nothing to show: it ends inside start, and taps do
// nothing.
#include "missions/result/TaskCompletedSubViewState.h"

class TaskCompletedSubViewLevelupShare : public TaskCompletedSubViewState {
public:
    using TaskCompletedSubViewState::TaskCompletedSubViewState;
    bool hasData() override { return false; }
    void onTouch() override {}
};
