#pragma once
// TaskCompletedView: the task result screen, a full-page detail view over the
// menus. It asks the server for the task's result (task/portend, through the
// mission manager), keeps the result on the device so a restarted game shows
// it again, shows the series and task names, counts up the coins and the
// experience the defeated enemies gave, and then runs the state views one after
// another (TaskCompletedSubViewState): first-completion Gems, reward cards,
// experience and level-up, helper reward, level-up share. After the last one
// it clears the saved result, the saved mission and the battle state and
// closes; the player is then on the missions tab, or where the tutorial leads.
//
// States: 0 names and count-ups, 1 to 5 the state views in that order, 6
// finished (saved state cleared, closing). A state view with nothing to show
// ends inside its start, so the player only sees the states that apply.
//
// Failures: codes -1 to -3 close the view at once, keeping the saved mission
// for the next start (-2, the run reported already, reads the player's
// figures again); any other code, and a reply without a result, brings the
// reconnect alert, whose retry sends the same request again, under the same
// id, so a result the server gave whose reply was lost comes again (see
// MissionManager::endTask), and whose Cancel (outside the tutorial) asks,
// then drops the result for good.
//
// Ownership: the mission, the result and the state view are retained; the
// owner page is not (it lies under the view in the menus). The view withdraws
// as the mission manager's delegate when it leaves the stage. Main thread only;
// every delay is a one-shot timer on the view or an action.
#include <string>
#include <vector>

#include "common/cards/CarddetialinfoDelegate.h"
#include "common/pages/NavigatorDetailView.h"
#include "engine/touch/CCTouchTargets.h"
#include "game/missions/MissionManager.h"
#include "missions/result/TaskCompletedSubViewStateDelegate.h"

class CCArray;
class CCLayerColor;
class DValueLabel_Atlas;
class MissionInfo;
class MissionResultInfo;
class NavigatorView;
class TaskCompletedSubViewState;

class TaskCompletedView : public NavigatorDetailView,
                          public MissionManagerDelegate,
                          public TaskCompletedSubViewStateDelegate,
                          public CarddetialinfoDelegate,
                          public CCTouchTargets {
public:
    enum State {
        kStateCountUps = 0,
        kStateFirstDone = 1,
        kStateRewardCards = 2,
        kStateAddExp = 3,
        kStateHelperReward = 4,
        kStateLevelupShare = 5,
        kStateFinished = 6,
    };
    // The touch priority: above the menus and the pages, below the modal boxes.
    static constexpr int kTouchPriority = -2134;
    static constexpr const char* kSheet = "taskCompleted.plist";

    // The view over page, autoreleased, not shown yet (the caller shows it). A
    // saved result is built at once (with the tutorial counters saved beside
    // it); else the result is asked for 1.1 s later.
    static TaskCompletedView* create(MissionInfo* mission, NavigatorView* page);
    // Makes this the root scene's result-view factory (the menus' start check
    // opens the view through it).
    static void registerResultViewHook();

    ~TaskCompletedView() override;

    virtual MissionInfo* getMission() { return m_mission; }
    virtual void setMission(MissionInfo* mission);
    virtual NavigatorView* getOwnerPage() { return m_ownerPage; }
    virtual void setOwnerPage(NavigatorView* page) { m_ownerPage = page; }
    // Every touch is claimed while the view is up, except while a card's
    // detail lies over it (its own buttons take the touches then).
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    // CCTouchTargets: the state view's shown buttons, and the one under a tap.
    std::vector<CCNode*> touchTargets() override;
    CCNode* touchTargetFor(CCTouch* touch) override;
    // MissionManagerDelegate: the task/portend reply.
    void onTaskEnded(MissionResultInfo* result) override;
    void onTaskEndFailed(int code) override;
    virtual MissionResultInfo* getResult() { return m_result; }
    virtual void setResult(MissionResultInfo* result);
    virtual TaskCompletedSubViewState* getStateView() { return m_stateView; }
    virtual void setStateView(TaskCompletedSubViewState* view);
    // The next state: its state view, or the finishing steps after the last.
    virtual void nextState();
    // A newly revealed reward card's detail over the page; the state resumes
    // 0.5 s after it closes.
    virtual void openCardDetail(int cardId);
    void onCardDetailClosed() override;

    // TaskCompletedSubViewStateDelegate.
    void onStateViewFinished() override { nextState(); }
    void showNewCard(int cardId, int) override { openCardDetail(cardId); }

    void onEnter() override;
    void onExit() override;
    void buildContent() override;
    void didShow() override;
    // Shows the title, background and content at once (no flash), then didShow.
    void show() override;

    // The indicator, then the same task/portend request again.
    void requestResult();
    // The lines and count-ups from the result; the state views follow by
    // themselves 6.25 s later when the player does not tap.
    void buildResult();

    int getState() const { return m_state; }
    CCLayerColor* getContentLayer() const { return m_contentLayer; }
    // The coin and experience count-up labels, in the order they appeared.
    CCArray* getCountLabels() const { return m_countLabels; }
    const std::string& getSeriesName() const { return m_seriesName; }
    const std::string& getTaskName() const { return m_taskName; }

private:
    TaskCompletedView();
    void loadNames();

    // Timers (each unschedules itself).
    void onRequestDelay(float dt);
    void onLinesDelay(float dt);
    void onStatesTimer(float dt);
    void startCountSound(float dt);
    void showReconnectAlert(float dt);
    void resumeAfterCardDetail(float dt);

    // Count-up lines.
    void addNameLabels();
    void showCoinLine();
    void showExpLine();
    void onCountUpDone();
    DValueLabel_Atlas* addCountLine(const char* key, const ccColor3B& colour, float y, int amount,
                                    SEL_CallFunc completion);
    void skipCountUp();

    // Taps on a state view: its buttons first, else its own handling.
    void hitStateButton(CCTouch* touch);
    void createStateView(CCNode* sender = nullptr);

    // Alerts' buttons.
    void onReconnect(CCObject* sender);
    void onReconnectCancel(CCObject* sender);
    void onGiveUp(CCObject* sender);
    void onCancelRefused(CCObject* sender);

    // State 6: clear the saved result, the tutorial backup, the mission and the
    // battle state, then close. Runs once however often it is asked for.
    void runFinishingSteps(bool fromNextState);
    // The tutorial's tab hooks, then hide.
    void close();
    void giveUp();

    MissionInfo* m_mission = nullptr;
    NavigatorView* m_ownerPage = nullptr;
    std::string m_seriesName;
    std::string m_taskName;
    MissionResultInfo* m_result = nullptr;
    CCLayerColor* m_contentLayer = nullptr;
    int m_state = kStateCountUps;
    TaskCompletedSubViewState* m_stateView = nullptr;
    CCArray* m_countLabels = nullptr;
    int m_skipIndex = 0;
    // The count line whose completion ran (so a skip never runs it twice).
    std::vector<bool> m_lineDone;
    bool m_finishing = false;
    bool m_cardDetailOpen = false;
    bool m_touchRegistered = false;
};
