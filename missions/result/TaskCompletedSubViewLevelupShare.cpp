/*
 * Runs the share as a chain of callbacks: start shows the prompt, closing it either ends the state
 * or hands the text to m_claim, and m_claim's onFinished schedules onShareEnded, which ends it.
 * m_prompt is retained from start until onPopBoxClosed or the destructor gives it up, and
 * m_declined carries the Cancel tap from one popup callback to the next.
 */
#include "missions/result/TaskCompletedSubViewLevelupShare.h"

#include "common/ShownFigures.h"
#include "engine/director/CCScheduler.h"
#include "game/missions/MissionResultInfo.h"
#include "game/tutorial/Novice.h"
#include "net/json/ReplyList.h"
#include "net/records/PlayerRecord.h"
#include "net/session/TelCom.h"
#include "services/PlatformServices.h"

namespace {

// Each "%s" of a table text filled in turn; table texts are never a format.
std::string fillTexts(std::string text, std::initializer_list<std::string> values) {
    // from moves past each inserted value, so a "%s" inside a value is left alone: "A%sB%s" with
    // "%s" and "x" gives "A%sBx". Values beyond the last "%s" are ignored.
    size_t from = 0;
    for (const std::string& value : values) {
        const size_t at = text.find("%s", from);
        if (at == std::string::npos)
            break;
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return text;
}

std::string newLevelText() {
    // Reads the session's record, so it gives the new level once the experience state has replaced
    // that record.
    return shownFigure(getUserLevel(TelCom::shared()->getUserInfo()), FigureKind::PlayerLevel);
}

} // namespace

TaskCompletedSubViewLevelupShare::TaskCompletedSubViewLevelupShare(
    MissionResultInfo* result, CCNode* parent, TaskCompletedSubViewStateDelegate* delegate)
    : TaskCompletedSubViewState(result, parent, delegate),
      m_claim(kOccasion, false, getLocalizedString("每次升级都可以和好友分享，\n将有机会获得丰富奖励哦！")) {
    // Both flags are ignored: the state ends whatever the share came to.
    m_claim.onFinished = [this](bool, bool) {
        // Ends on the next tick: the share is still unwinding inside this call.
        CCScheduler::sharedScheduler()->scheduleSelector(
            schedule_selector(TaskCompletedSubViewLevelupShare::onShareEnded), this, 0, false);
    };
}

TaskCompletedSubViewLevelupShare::~TaskCompletedSubViewLevelupShare() {
    CCScheduler::sharedScheduler()->unscheduleSelector(
        schedule_selector(TaskCompletedSubViewLevelupShare::onShareEnded), this);
    if (m_prompt) {
        // The delegate goes before close, or the closing box could call back into a state that is
        // being destroyed.
        m_prompt->setDelegate(nullptr);
        m_prompt->close();
        m_prompt->release();
    }
}

bool TaskCompletedSubViewLevelupShare::hasData() {
    MissionResultInfo* result = getResult();
    if (!result || Novice::sharedNovice()->isActive())
        return false;
    // Entry 0 is the level before the result; each further entry a level gained.
    const JSONNode levels = result->getHasLevelUp();
    return (levels.isArray() || levels.isObject()) && heldReplyEntries(levels) >= 2;
}

void TaskCompletedSubViewLevelupShare::start() {
    if (!hasData()) {
        finish();
        return;
    }
    setBusy(true);
    std::string message =
        fillTexts(getLocalizedString("恭喜您升到了%s级！\n和好友分享一下吧！"), {newLevelText()});
    HLShareRewardManager* rewards = HLShareRewardManager::sharedManager();
    if (rewards->hasGift(kOccasion))
        message += fillTexts(getLocalizedString("\n分享可获得%s！"), {rewards->getRewardText(kOccasion)});
    m_prompt = CCPopBox::create(getLocalizedString("升级啦").c_str(), message.c_str(), "btn_180X70_green.png",
                                "Cancel", CCPopBox::kShare);
    if (!m_prompt) {
        finish();
        return;
    }
    m_prompt->retain();
    m_prompt->setDelegate(this);
    m_prompt->show();
}

std::string TaskCompletedSubViewLevelupShare::shareText() const {
    return fillTexts(getLocalizedString("我在【%s】升到了%s级，快来和我一起冒险吧！"),
                     {getBundleDisplayName(), newLevelText()});
}

void TaskCompletedSubViewLevelupShare::onPopBoxCancel(CCPopBox*) {
    // Just notes the choice, and relies on being called before onPopBoxClosed, which acts on it.
    m_declined = true;
}

void TaskCompletedSubViewLevelupShare::onPopBoxClosed(CCPopBox* box) {
    if (box != m_prompt)
        return;
    m_prompt->setDelegate(nullptr);
    m_prompt->release();
    m_prompt = nullptr;
    // A declined prompt skips share altogether. When share returns false the state ends here
    // instead of waiting for onFinished.
    if (m_declined || !m_claim.share(shareText()))
        finish();
}

void TaskCompletedSubViewLevelupShare::onShareEnded(float) {
    // An interval of 0 fires on every tick, so the timer is taken off first or finish could be
    // called again.
    CCScheduler::sharedScheduler()->unscheduleSelector(
        schedule_selector(TaskCompletedSubViewLevelupShare::onShareEnded), this);
    finish();
}
