// The game over's revive offer: the tutorial's free revive or 6 gems paid
// through user/useGems, the not-enough-gems notice and the exit confirmation.
#include <algorithm>
#include <climits>
#include <string>

#include "battle/DSceneInfoManager.h"
#include "battle/Dragon.h"
#include "battle/tutorial/DragonNovice.h"
#include "common/PlayerFigures.h"
#include "common/ShownFigures.h"
#include "common/header/Userinfo.h"
#include "common/popups/CPAlert.h"
#include "common/popups/DAlert.h"
#include "common/popups/HLProgressHUD.h"
#include "common/popups/LostReplyAlert.h"
#include "common/widgets/ScreenUtilities.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/support/CCLog.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/MissionManager.h"
#include "net/com/RequestClasses.h"
#include "net/json/ReplyNumber.h"
#include "net/records/PlayerRecord.h"
#include "net/resources/LocalizedStrings.h"
#include "net/session/TelCom.h"

namespace {

constexpr float kReviveAfterReply = 0.3f;

std::string localized(const char* key) {
    return getLocalizedString(key);
}

// The cached player record's gems set to value (the member moves to the end).
void setCachedGems(long long value) {
    // The changes below are made through this local node, so it must share the cached record's
    // data; a separate copy would leave the cache as it was.
    JSONNode record = TelCom::shared()->getUserInfo();
    if (!record.isObject())
        return;
    // Erased before it is added, so the record never holds the member twice.
    record.erase("userInfo_Gems");
    record.push_back("userInfo_Gems", JSONNode(value));
    // Only a header that already exists is updated; it is not created for this. It takes an int,
    // so value has to fit one.
    if (Userinfo::hasSharedUserinfo())
        Userinfo::sharedUserinfo()->setGems(static_cast<int>(value));
}

} // namespace

void DSceneInfoManager::offerRevive() {
    if (!battle())
        return;
    // True goes on to the gem offer; false ends here, with no gem box.
    if (DragonNovice::shared()->offerFreeRevive())
        askRevive();
}

void DSceneInfoManager::askRevive() {
    if (!battle() || m_pending)
        return;
    // Read at each call, so an offer that comes back after a failure shows the gems given back by
    // then.
    const int gems = getUserGems(TelCom::shared()->getUserInfo());
    const std::string message = localized("马上花费") + std::to_string(kReviveGems) +
                                localized("个Gems立即恢复血量继续战斗？\n当前Gems:") +
                                shownFigure(gems, FigureKind::Gems);
    DAlert::show(localized("是否恢复血量？").c_str(), message.c_str(),
                 CCCallFunc::actionWithTarget(this, callfunc_selector(DSceneInfoManager::onReviveAccepted)),
                 CCCallFunc::actionWithTarget(this, callfunc_selector(DSceneInfoManager::onReviveDeclined)),
                 true, DAlert::kLow);
}

void DSceneInfoManager::onReviveAccepted() {
    Dragon* dragon = battle();
    if (!dragon || m_pending)
        return;
    const int gems = std::max(0, getUserGems(TelCom::shared()->getUserInfo()));
    // A revive whose reply was lost may be paid for already: its retry goes
    // to the server, which knows, whatever the record shows.
    const bool paidBefore =
        reviveAct(kReviveGems, dragon->getMission(), wasCleared(dragon->getMission())).isOpen();
    // With 6 gems the request goes out, with 5 the notice below appears, unless an earlier revive
    // of this battle is still open.
    if (gems > kReviveGems - 1 || paidBefore) {
        HLProgressHUD::shared()->show();
        sendUseGems(kReviveGems, dragon->getMission(), wasCleared(dragon->getMission()), this);
        return;
    }
    const std::string message =
        localized("当前gems:") + shownFigure(gems, FigureKind::Gems) + localized(", 马上去购买！");
    // This OK goes to the battle itself, not to the manager, and there is no cancel action.
    DAlert::show(localized("GEMS不足！").c_str(), message.c_str(),
                 CCCallFunc::actionWithTarget(dragon, callfunc_selector(Dragon::offerReviveAgain)), nullptr,
                 false, DAlert::kMiddle);
}

bool DSceneInfoManager::wasCleared(MissionInfo* mission) {
    if (!mission)
        return false;
    // A doneState of 0 or more is the cached one and is used directly; a negative one means the
    // state has to be taken from the task record.
    const int state =
        mission->doneState >= 0 ? mission->doneState : MissionManager::getTaskDoneState(mission->record);
    return state == 2;
}

// Built anew from the battle at each use instead of being passed around. onReviveAccepted finds an
// open revive and onReviveRetry repeats it only because the same mission gives the same
// parameters, so nothing that changes between tries belongs in them. Without a mission the id is 0
// and the battle's id empty.
PaidAct DSceneInfoManager::reviveAct(int count, MissionInfo* mission, bool cleared) {
    JSONNode params = JSONNode::object();
    params.push_back("count", JSONNode(count));
    params.push_back("missionId", JSONNode(mission ? mission->getCodenum() : 0));
    params.push_back("isClear", JSONNode(cleared ? 1 : 0));
    // Known by its battle: one kept across the lost reply's Cancel is taken
    // up again by the next revive of that battle, whenever it comes.
    return PaidAct::ofBattle("user/useGems", params, mission ? mission->beginId : std::string());
}

void DSceneInfoManager::sendUseGems(int count, MissionInfo* mission, bool cleared,
                                    CurlHttpDelegate* delegate) {
    if (m_pending)
        return;
    JSONNode record = TelCom::shared()->getUserInfo();
    if (record.find("userInfo_Gems").exists()) {
        const long long gems =
            replyInt(record.find("userInfo_Gems"), "user info userInfo_Gems", 0, 0, INT_MAX);
        // Never below 0, and only what was really there counts as taken: 10 gems leave 4 with 6
        // taken, while a retry with 2 gems leaves 0 with 2 taken, so a failure gives back just
        // those 2.
        const long long left = std::max<long long>(0, gems - count);
        m_gemsTaken = static_cast<int>(gems - left);
        setCachedGems(left);
    }
    const PaidAct revive = reviveAct(count, mission, cleared);
    auto* request = new UserCom();
    request->act = revive.act();
    request->setParams(revive.params());
    request->delegate = delegate;
    // Only a request that answers to this manager is tracked. Both fields are set before send, so
    // they are in place however soon the reply comes.
    if (delegate == this) {
        m_pending = request;
        m_revive = revive;
    }
    TelCom::shared()->send(request);
}

void DSceneInfoManager::onRequestEnd(CurlHttp* request) {
    // Compared first, so the end of another request does not clear the one still running.
    if (request == m_pending)
        m_pending = nullptr;
}

void DSceneInfoManager::reviveFailed() {
    // The server kept its gems: so does the cached record.
    if (m_gemsTaken > 0)
        setCachedGems(getUserGems(TelCom::shared()->getUserInfo()) + static_cast<long long>(m_gemsTaken));
    m_gemsTaken = 0;
}

void DSceneInfoManager::onReply(int, JSONNode& root) {
    // Cleared before any box is shown, since askRevive and onReviveRetry do nothing while a
    // request is pending.
    m_pending = nullptr;
    HLProgressHUD::shared()->hide();
    JSONNode user = root.find("retData").find("userData");
    PaidAct::Outcome outcome = PaidAct::outcomeOf(root, "user/useGems");
    // A success without a userData object does not stay Done: it would bring no gem figure to
    // store.
    outcome = PaidAct::doneOnlyWith(outcome, user.isObject(), "user/useGems", "userData");
    // Runs for a lost reply as well as a refused one, before their boxes open, so the record is
    // whole again when the offer returns.
    if (outcome != PaidAct::Outcome::Done)
        reviveFailed();
    if (outcome == PaidAct::Outcome::Lost) {
        // The server may have charged: the true gems, and the same revive again.
        m_revive.lost();
        // A revive is had only here: one paid and given up would be lost.
        showLostReplyAlert(root, m_revive, this, menu_selector(DSceneInfoManager::onReviveRetry),
                           menu_selector(DSceneInfoManager::onLostCancel), OnLostCancel::KeepForTheNextTry);
        return;
    }
    if (outcome != PaidAct::Outcome::Done) {
        // Whatever the server's status says, the revive was not given.
        m_revive.refused();
        // True means the failure has already been shown. Either box closes into onNoticeClosed,
        // which makes the offer again.
        if (showReplyFailure(root, this, menu_selector(DSceneInfoManager::onNoticeClosed)))
            return;
        CPAlert* alert = CPAlert::create(localized("Gems 使用失败").c_str(), "", CPAlert::kOneButton);
        alert->setTarget(this, menu_selector(DSceneInfoManager::onNoticeClosed));
        alert->show();
        return;
    }
    // The gems are spent now, so there is nothing left to give back; the server's own figure then
    // replaces the one worked out locally.
    m_gemsTaken = 0;
    setCachedGems(replyInt(user.find("userInfo_Gems"), "user/useGems userInfo_Gems", 0, 0, INT_MAX));
    m_revive.done();
    runCallAfterDelay(this, kReviveAfterReply, callfunc_selector(DSceneInfoManager::onReviveTimer));
}

void DSceneInfoManager::onReviveRetry(CCObject*) {
    Dragon* dragon = battle();
    if (!dragon || m_pending)
        return;
    // Goes out without looking at the gems again, as this revive may already be paid for.
    HLProgressHUD::shared()->show();
    sendUseGems(kReviveGems, dragon->getMission(), wasCleared(dragon->getMission()), this);
}

void DSceneInfoManager::onReviveTimer() {
    if (Dragon* dragon = battle())
        dragon->revive();
}

void DSceneInfoManager::onNoticeClosed(CCObject*) {
    askRevive();
}

void DSceneInfoManager::onLostCancel(CCObject*) {
    // The offer names the gems the server holds: it waits for them.
    PlayerFigures::whenRead(this, callfunc_selector(DSceneInfoManager::askRevive));
}

// Asks once more before the battle is given up. Cancel returns to offerRevive rather than
// askRevive, so the tutorial's check runs again, and the player goes round until a revive succeeds
// or leaving is confirmed.
void DSceneInfoManager::onReviveDeclined() {
    if (!battle())
        return;
    DAlert::show(localized("确定退出任务吗？").c_str(),
                 localized("如果现在退出任务的话，本次得到的幻兽，金钱，XP将无效!\n 确定要继续吗？").c_str(),
                 CCCallFunc::actionWithTarget(this, callfunc_selector(DSceneInfoManager::onLeaveConfirmed)),
                 CCCallFunc::actionWithTarget(this, callfunc_selector(DSceneInfoManager::offerRevive)), true,
                 DAlert::kMiddle);
}

void DSceneInfoManager::onLeaveConfirmed() {
    if (Dragon* dragon = battle())
        dragon->leave();
}
