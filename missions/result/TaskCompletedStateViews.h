#pragma once
// The result screen's state views by state number, so the result view holds
// no list of classes: 1 first completion, 2 reward cards, 3 experience and
// level-up, 4 helper reward, 5 level-up share.
class CCNode;
class MissionResultInfo;
class NavigatorView;
class TaskCompletedSubViewState;
class TaskCompletedSubViewStateDelegate;

// A new state view (one reference, the caller's) drawing on parent, or null
// for a state without a view.
TaskCompletedSubViewState* createTaskCompletedStateView(int state, MissionResultInfo* result, CCNode* parent,
                                                        TaskCompletedSubViewStateDelegate* delegate,
                                                        NavigatorView* ownerPage);
