#pragma once
// FriendsHelpSelectView: the choice of a helper before a task. The page asks
// the server for the candidates (task/helpers), shows one row per candidate
// in the order received, lets the player look at a candidate's leader card
// and choose it. The choice rebuilds the task's fighters (the team, then the
// helper) and either starts the task at once (tutorial) or shows the helper
// team page, whose start button starts it. Starting calls the start callback
// (the task list's onHelperChosen) with the task.
//
// Choosing again after going back from the team page rebuilds the fighters,
// so the task holds the team and exactly the last helper chosen. In the
// tutorial, which offers no way back, a reply without a candidate gets the
// failed-reply box, whose OK asks again.
//
// Ownership: the page retains its task; the start callback's target (the task
// list under it) is not retained. Its task/helpers request is cancelled when
// the page goes before the reply. Main thread only.
#include "common/pages/NavigatorView.h"
#include "net/http/CurlSharedDelegate.h"
#include "game/social/OwnedRequest.h"

class CurlHttp;
class MissionInfo;
class SocialDataItem;

class FriendsHelpSelectView : public NavigatorView, public CurlHttpDelegate {
public:
    // The tag of task/helpers.
    static constexpr int kTagHelpers = 1;
    // The helpers the page shows, the first of a longer list (one warning
    // line): a long scroll already for choosing one.
    static constexpr size_t kShownHelpers = 100;

    // An autoreleased page for the task; building it sends task/helpers.
    static FriendsHelpSelectView* create(MissionInfo* mission, NavigatorViewGroup* group);
    ~FriendsHelpSelectView() override;

    void buildContent() override;
    void viewDidAppear() override;

    // CurlHttpDelegate: the task/helpers reply.
    void onReply(int tag, JSONNode& root) override;
    void onRequestEnd(CurlHttp* request) override;

    virtual MissionInfo* getMissionInfo() { return m_mission; }
    // Retains the new task, releases the old one.
    virtual void setMissionInfo(MissionInfo* mission);

    // Called with the task once the helper is settled; target not retained.
    void setStartCallback(CCObject* target, SEL_CallFuncO selector);

    // A row's candidate was chosen.
    void onHelperChosen(SocialDataItem* helper);
    // The helper team page's start.
    void onTeamConfirmed(CCObject* mission);

private:
    FriendsHelpSelectView() = default;
    void sendTaskHelpers();
    void onFailureAlertClosed(CCObject* sender);
    // The box over a tutorial's empty list closed: the candidates are asked for again.
    void onEmptyTutorialListClosed(CCObject* sender);
    void start();

    MissionInfo* m_mission = nullptr;
    CCObject* m_startTarget = nullptr;
    SEL_CallFuncO m_startSelector = nullptr;
    OwnedRequest m_request; // a reply must not reach a page that is gone
};
