#pragma once
// TaskCompletedSubViewStateDelegate: how a result state view talks back to the
// task result view that created it. The view implements it; a state view keeps
// it without retaining it (the view outlives its state views).

class TaskCompletedSubViewStateDelegate {
public:
    virtual ~TaskCompletedSubViewStateDelegate() = default;

    // The state ended and its layer is already off the screen: the view moves on
    // to the next state (possibly within this call).
    virtual void onStateViewFinished() = 0;
    // A reward card the player did not own yet was revealed; the view opens its
    // detail page and resumes the state when it closes.
    virtual void showNewCard(int cardId, int index) = 0;
};
