/*
 * Makes the view for a state number of the result screen and hands it what its constructor does
 * not take. The experience view gets the experience to spend and the helper reward view gets the
 * owner page, both before the caller receives the view and can start it.
 */
#include "missions/result/TaskCompletedStateViews.h"

#include "game/missions/MissionInfo.h"
#include "game/missions/MissionResultInfo.h"
#include "missions/result/TaskCompletedSubViewAddExp.h"
#include "missions/result/TaskCompletedSubViewFirstDone.h"
#include "missions/result/TaskCompletedSubViewFriendsHelpReword.h"
#include "missions/result/TaskCompletedSubViewLevelupShare.h"
#include "missions/result/TaskCompletedSubViewRewardCard.h"

TaskCompletedSubViewState* createTaskCompletedStateView(int state, MissionResultInfo* result, CCNode* parent,
                                                        TaskCompletedSubViewStateDelegate* delegate,
                                                        NavigatorView* ownerPage) {
    switch (state) {
    case 1:
        return new TaskCompletedSubViewFirstDone(result, parent, delegate);
    case 2:
        return new TaskCompletedSubViewRewardCard(result, parent, delegate);
    case 3: {
        auto* view = new TaskCompletedSubViewAddExp(result, parent, delegate);
        MissionInfo* mission = result ? result->getMission() : nullptr;
        // The first stage already spends from this figure, so it is set before the view starts.
        // Without a result or a mission there is nothing to spend, and the bar stays where it is.
        view->setExpLeft(mission ? mission->getEarnedExp() : 0);
        return view;
    }
    case 4: {
        auto* view = new TaskCompletedSubViewFriendsHelpReword(result, parent, delegate);
        view->setOwnerPage(ownerPage);
        return view;
    }
    case 5:
        return new TaskCompletedSubViewLevelupShare(result, parent, delegate);
    default:
        return nullptr;
    }
}
