/*
 * Loads the helper candidates, turns them into rows and prepares the task's fighters once one is
 * chosen. Building the page sends the request; onReply fills the list, and a row's confirmed
 * summary comes back through onHelperChosen. From there the tutorial goes straight to start, while
 * normal play passes through the team page and onTeamConfirmed. Both ways end in the start
 * callback, which must be set by then or nothing starts.
 */
#include "missions/pages/FriendsHelpSelectView.h"

#include "game/missions/FailedReplyAlert.h"
#include "game/tutorial/Novice.h"
#include "common/header/Userinfo.h"
#include "common/pages/NavigatorViewGroup.h"
#include "common/popups/CPAlert.h"
#include "engine/support/CCLog.h"
#include "engine/textures/CCTextureCache.h"
#include "missions/pages/FriendsHelpItemView.h"
#include "missions/pages/FriendsHelpTeamView.h"
#include "game/missions/MissionInfo.h"
#include "net/json/ReplyList.h"
#include "net/com/RequestClasses.h"
#include "net/records/SocialDataItem.h"
#include "net/resources/LocalizedStrings.h"
#include "net/session/TelCom.h"

namespace {
constexpr const char* kHeaderTip = "选择其他玩家协助自己，任务完成后你和对方都有机会获得友情PT。";
}

FriendsHelpSelectView* FriendsHelpSelectView::create(MissionInfo* mission, NavigatorViewGroup* group) {
    auto* page = new FriendsHelpSelectView();
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->setMissionInfo(mission);
    page->autorelease();
    return page;
}

FriendsHelpSelectView::~FriendsHelpSelectView() {
    CC_SAFE_RELEASE(m_mission);
}

void FriendsHelpSelectView::setMissionInfo(MissionInfo* mission) {
    // Retain before release, so that setting the same task again cannot free it.
    CC_SAFE_RETAIN(mission);
    CC_SAFE_RELEASE(m_mission);
    m_mission = mission;
}

void FriendsHelpSelectView::setStartCallback(CCObject* target, SEL_CallFuncO selector) {
    m_startTarget = target;
    m_startSelector = selector;
}

void FriendsHelpSelectView::buildContent() {
    const std::string title = getLocalizedString("选择相助玩家");
    if (Novice::sharedNovice()->isActive())
        setTitle(title.c_str(), false, kDefaultTitleColour);
    else
        setTitle(title.c_str());
    sendTaskHelpers();
}

void FriendsHelpSelectView::sendTaskHelpers() {
    MissionCom* request = new MissionCom();
    request->act = "task/helpers";
    request->tag = kTagHelpers;
    // The request holds a bare pointer to this page, so it has to be kept in m_request, which
    // cancels it if the page goes first.
    request->delegate = this;
    m_request.start([request] {
        TelCom::shared()->send(request);
        return request;
    });
}

void FriendsHelpSelectView::onRequestEnd(CurlHttp* request) {
    // The comparison matters after a resend: the end of an earlier request must not clear the
    // handle of the newer one.
    if (request == m_request.get())
        m_request.ended();
}

void FriendsHelpSelectView::viewDidAppear() {
    NavigatorView::viewDidAppear();
    showHeaderTip(getLocalizedString(kHeaderTip).c_str(), 0);
}

void FriendsHelpSelectView::onReply(int tag, JSONNode& root) {
    if (tag != kTagHelpers)
        return;
    // The reply has arrived, so the handle is cleared before anything below can leave the page or
    // send again.
    m_request.ended();
    // On a failed reply the list stays unfilled, and closing the box goes back to the page before.
    if (showReplyFailure(root, this, menu_selector(FriendsHelpSelectView::onFailureAlertClosed)))
        return;
    JSONNode list = root.find("retData").find("lst");
    if (!list.isArray()) {
        // A null list counts as empty without a log line; any other value that is not an array is
        // logged and then treated as empty too.
        if (!list.isNull())
            CCLOGERROR("task/helpers: \"lst\" is no list; no candidates shown");
        list = JSONNode::array();
    }
    size_t rows = 0;
    // The count is capped at kShownHelpers: of 130 candidates the first 100 get a row.
    for (size_t i = 0, n = shownReplyEntries(list, "task/helpers lst", kShownHelpers); i < n; ++i) {
        FriendsHelpItemView* row = FriendsHelpItemView::create(list.at(i), this);
        // A skipped row is not counted, so a list whose rows all fail is as empty as no list for
        // the tutorial check below.
        if (!row)
            continue;
        row->setChooser(this);
        addItem(row);
        ++rows;
    }
    // The tutorial's page has no way back and its lesson asks for a helper:
    // without one to choose, the player could only sit there.
    if (rows == 0 && Novice::sharedNovice()->isActive()) {
        CCLOGERROR("task/helpers: no candidate for the tutorial's task; asking again");
        showFailedReplyAlert(this, menu_selector(FriendsHelpSelectView::onEmptyTutorialListClosed));
        return;
    }
    // Tied to step (1, 0), so a reply that comes at another step does not move the tutorial on.
    if (Novice::sharedNovice()->isStep(1, 0))
        Novice::sharedNovice()->nextSingleStep();
}

void FriendsHelpSelectView::onFailureAlertClosed(CCObject*) {
    goBack();
}

void FriendsHelpSelectView::onEmptyTutorialListClosed(CCObject*) {
    sendTaskHelpers();
}

void FriendsHelpSelectView::onHelperChosen(SocialDataItem* helper) {
    // A second choose while the team page comes in is the same choice.
    if (!m_mission || !helper || (getGroup() && getGroup()->topView() != this))
        return;
    // The order matters: the old fighters go first, then the team is built, and the helper is
    // added last, because the team page looks for the helper at the end of the array.
    m_mission->clearPlayerSoldiers();
    m_mission->createPlayerSoldiers();
    m_mission->setHelper(helper);
    // Drops only textures that nothing but the cache still holds; those of sprites in use stay.
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    if (Novice::sharedNovice()->isActive()) {
        CCTextureCache::sharedTextureCache()->removeUnusedTextures();
        start();
        return;
    }
    // If the team page cannot be made, nothing starts and the player can choose again here. The
    // page gets its callback after the push, which is early enough because only a tap on its
    // button uses it.
    if (FriendsHelpTeamView* team = FriendsHelpTeamView::create(m_mission, getGroup())) {
        team->push();
        team->setStartCallback(this, callfuncO_selector(FriendsHelpSelectView::onTeamConfirmed));
    }
}

void FriendsHelpSelectView::onTeamConfirmed(CCObject*) {
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    start();
}

void FriendsHelpSelectView::start() {
    // The callback receives this page's own task, whichever way led here.
    if (m_startTarget && m_startSelector)
        (m_startTarget->*m_startSelector)(m_mission);
}
