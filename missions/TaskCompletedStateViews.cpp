/*
 * Picks the sub-view for a state of the completed-task page: 1 gives the first-done view, 5 the
 * level-up share view, and every other state null, which the caller must expect. The views are
 * made with plain new, and nothing here autoreleases them.
 */
#include "missions/TaskCompletedStateViews.h"

#include "missions/TaskCompletedSubViewFirstDone.h"
#include "missions/TaskCompletedSubViewLevelupShare.h"

TaskCompletedSubViewState* createTaskCompletedStateView(int state, MissionResultInfo* result, CCNode* parent,
                                                        TaskCompletedSubViewStateDelegate* delegate,
                                                        NavigatorView* ownerPage) {
    (void)ownerPage;
    switch (state) {
    case 1:
        return new TaskCompletedSubViewFirstDone(result, parent, delegate);
    case 5:
        return new TaskCompletedSubViewLevelupShare(result, parent, delegate);
    default:
        return nullptr;
    }
}
