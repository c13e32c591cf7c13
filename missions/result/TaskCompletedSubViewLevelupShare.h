#pragma once
// TaskCompletedSubViewLevelupShare: the result screen's last state, the
// level-up share. After a result that raised the player's level (outside the
// tutorial) it asks whether to share the new level on the microblog; a share
// that goes out claims share occasion 0 (the server decides whether it pays)
// and the state ends once the share is done. Declining ends it at once; with
// no level-up it ends inside start and taps do nothing.
//
// The prompt box and the share are the state's: when the result view lets
// the state go early, the box is closed and the claim forgotten.
#include <string>

#include "common/header/ShareRewardClaim.h"
#include "common/popups/CCPopBox.h"
#include "missions/result/TaskCompletedSubViewState.h"

class TaskCompletedSubViewLevelupShare : public TaskCompletedSubViewState, public CCPopBoxDelegate {
public:
    static constexpr int kOccasion = 0;

    TaskCompletedSubViewLevelupShare(MissionResultInfo* result, CCNode* parent,
                                     TaskCompletedSubViewStateDelegate* delegate);
    ~TaskCompletedSubViewLevelupShare() override;

    // A level-up came with the result and the tutorial is not running.
    bool hasData() override;
    void start() override;
    void onTouch() override {}

    void onPopBoxClosed(CCPopBox* box) override;
    void onPopBoxCancel(CCPopBox* box) override;

    // The prompt while it is up (null otherwise).
    CCPopBox* getPrompt() const { return m_prompt; }
    // The text the share posts.
    std::string shareText() const;

private:
    void onShareEnded(float dt);

    ShareRewardClaim m_claim;
    CCPopBox* m_prompt = nullptr; // retained while up
    bool m_declined = false;
};
