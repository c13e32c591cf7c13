#include "missions/pages/Tasklist.h"

#include <cmath>
#include <string>

#include "common/ShownFigures.h"
#include "common/GameLayerHooks.h"
#include "common/PlayerFigures.h"
#include "game/ScreenSeams.h"
#include "services/PlatformServices.h"
#include "game/tutorial/Novice.h"
#include "common/header/Userinfo.h"
#include "common/pages/NavigatorItem.h"
#include "common/pages/NavigatorViewGroup.h"
#include "common/popups/CCPopBox.h"
#include "common/popups/HLProgressHUD.h"
#include "common/scene/GameScene.h"
#include "common/widgets/MirrorSprite.h"
#include "common/widgets/ScreenUtilities.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCString.h"
#include "missions/pages/FriendsHelpSelectView.h"
#include "game/missions/FailedReplyAlert.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/PlayerMaster.h"
#include "missions/pages/Taskgroup.h"
#include "net/records/PlayerRecord.h"
#include "net/resources/LocalizedFormat.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/RetCodeText.h"
#include "net/session/TelCom.h"

Tasklist* Tasklist::create(NavigatorViewGroup* group, CCArray* tasks, bool limited) {
    auto* page = new Tasklist();
    page->setTaskList(tasks);
    page->m_limited = limited;
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

int Tasklist::staminaCost(MissionInfo* task) {
    return task->staminaCost();
}

Tasklist::~Tasklist() {
    CC_SAFE_RELEASE(m_taskList);
}

void Tasklist::setTaskList(CCArray* tasks) {
    CC_SAFE_RETAIN(tasks);
    CC_SAFE_RELEASE(m_taskList);
    m_taskList = tasks;
}

void Tasklist::buildContent() {
    const bool tutorial = Novice::sharedNovice()->isActive();
    setTitle(getLocalizedString("任务列表").c_str(), !tutorial && getGroup() && getGroup()->hasViews(),
             kDefaultTitleColour);
    // The last task stands at the top.
    if (m_taskList)
        for (int n = static_cast<int>(m_taskList->count()) - 1; n >= 0; --n)
            addTaskRow(n, static_cast<MissionInfo*>(m_taskList->objectAtIndex(static_cast<unsigned int>(n))));
    if (tutorial) {
        showGuideArrowAtPoint(200, 330);
        setScrollEnabled(false);
    }
}

void Tasklist::addTaskRow(int index, MissionInfo* task) {
    NavigatorItem* item = NavigatorItem::create();
    bool built = false;
    if (m_limited) {
        if (CCSpriteFrame* frame = getSpriteFrameWithPlist("time_tasklist_bg.png", "HomePage.plist"))
            built = item->initWithMirrorSprite(this, MirrorSprite::create(frame));
    } else {
        built = item->initWithDefaultBackground(this);
    }
    if (!built)
        return;
    item->setTag(index);
    item->setCallback(CCCallFuncO::actionWithTarget(this, callfuncO_selector(Tasklist::onTaskTapped),
                                                    CCString::stringWithString(std::to_string(index))));

    const float height = item->getContentSizeInPixels().height;
    if (CCLabelTTF* name = createLabel(task->getName().c_str(), "Helvetica", 30, CCPoint(0, 0.5f),
                                       CCPoint(15, height / 2), ccc3(255, 255, 255)))
        item->addChild(name);
    addDoneStateMark(item, task->getDoneState());
    const std::string cost =
        getLocalizedString("体力:") + shownFigure(staminaCost(task), FigureKind::Stamina);
    if (CCLabelTTF* label = createLabel(cost.c_str(), "Helvetica", 24, CCPoint(1, 0.5f),
                                        CCPoint(555, height * 2 / 3), ccc3(0, 255, 0)))
        item->addChild(label);
    const std::string stages = getLocalizedString("关卡:") + std::to_string(task->ports);
    if (CCLabelTTF* label = createLabel(stages.c_str(), "Helvetica", 24, CCPoint(1, 0.5f),
                                        CCPoint(555, height / 3), ccc3(255, 255, 0)))
        item->addChild(label);
    addItem(item);
}

void Tasklist::onTaskTapped(CCObject* row) {
    auto* text = dynamic_cast<CCString*>(row);
    const int index = text ? text->toInt() : -1;
    if (!m_taskList || index < 0 || index >= static_cast<int>(m_taskList->count()))
        return;
    auto* task = static_cast<MissionInfo*>(m_taskList->objectAtIndex(static_cast<unsigned int>(index)));
    if (Novice::sharedNovice()->isActive() && task->getDoneState() == 2)
        return;
    hideGuideArrow();
    m_cost = staminaCost(task);

    JSONNode user = TelCom::shared()->getUserInfo();
    if (getUserPowerMax(user) < m_cost) {
        if (CCPopBox* box = CCPopBox::create(
                "", getLocalizedString("当前的体力上限未达到履行任务的标准，请继续努力！").c_str(),
                getResourcePath("bt_OK.png").c_str(), "", CCPopBox::kPlain))
            box->show();
        return;
    }
    if (getUserPower(user) >= m_cost) {
        if (FriendsHelpSelectView* page = FriendsHelpSelectView::create(task, getGroup())) {
            page->push();
            page->setStartCallback(this, callfuncO_selector(Tasklist::onHelperChosen));
        }
        return;
    }
    // The offer names what the refill costs: the price its page shows and the
    // server charges.
    const std::string offer = formatString(localizedFormat("体力不足,是否花费1Gems恢复体力", "d").c_str(),
                                           seamBuyOfferPrice(kOfferStaminaRefill));
    if (CCPopBox* box = CCPopBox::create("", offer.c_str(), getResourcePath("bt_OK.png").c_str(),
                                         getResourcePath("bt_Cancel.png").c_str(), CCPopBox::kPlain)) {
        box->setOkCallback(
            CCCallFunc::actionWithTarget(this, callfunc_selector(Tasklist::openStaminaRefill)));
        box->show();
    }
}

void Tasklist::openStaminaRefill() {
    // Without the offer in the configuration nothing opens (and it is logged).
    if (NavigatorView* page = seamBuyOfferPage(getGroup(), kOfferStaminaRefill))
        page->push();
}

void Tasklist::onHelperChosen(CCObject* task) {
    if (m_beginPending || !task)
        return;
    m_beginPending = true;
    HLProgressHUD::shared()->show();
    CCLOGDEBUG("task list: helper chosen, asking to begin the task");
    MissionManager::sharedManager()->beginTask(static_cast<MissionInfo*>(task), this);
}

void Tasklist::onTaskBegun(MissionInfo* mission) {
    // A reply that comes while a battle already runs (a second begin) is not ours.
    if (gameBattleRunning())
        return;
    m_beginPending = false;
    mission->setPlayerMaster(PlayerMaster::createWithTeam(mission->getPlayerSoldiers()));
    // After a lost begin the stamina is the server's to tell: it may have
    // charged that begin, given it back, or charged this one.
    if (MissionManager::sharedManager()->beganAfterLostReply())
        PlayerFigures::readAgain();
    else
        spendBegunStamina();

    // The server has charged for this battle: it is on disk, whole and
    // claimed as fighting, before the battle scene is made, so a game ended
    // before the battle's first turn comes back into it at its start.
    if (!MissionManager::keepBegunMission(mission))
        CCLOGERROR("task list: the begun task cannot be kept; a restart asks the server for it again");
    if (!GameScene::enterBattle(mission))
        CCLOGERROR("task list: the battle of the begun task could not be made");
    HLProgressHUD::shared()->hide();
}

void Tasklist::spendBegunStamina() {
    JSONNode user = TelCom::shared()->getUserInfo();
    const int power = getUserPower(user);
    user.erase("userInfo_Power");
    user.erase("userInfo_powerTimer");
    if (Userinfo::hasSharedUserinfo())
        Userinfo::sharedUserinfo()->spendPower(m_cost);
    user.push_back("userInfo_Power", JSONNode(power - m_cost));
    user.push_back("userInfo_powerTimer",
                   JSONNode(static_cast<long long>(TelCom::shared()->getServerTime())));
}

void Tasklist::onTaskBeginFailed(int code) {
    m_beginPending = false;
    CCLOGWARN("task list: task/begin refused (%d)", code);
    HLProgressHUD::shared()->hide();
    // The server accepted the begin but its battle cannot be made from the
    // reply: the player is told, not left on a page that did nothing (the
    // mission manager reads the stamina the server holds; the task tapped
    // again asks for the battle paid for).
    if (MissionManager::isUnusableBeginReply(code) && !gameBattleRunning())
        showFailedReplyAlert();
}

void Tasklist::onTaskBeginRefused(int status) {
    onTaskBeginFailed(status);
    // The status text in the player's language. A translation that is a
    // format (the full-warehouse text shares its key with the card screens'
    // counted one) gives way to the table's own words.
    const char* text = getTaskRetCodeText(status);
    std::string shown = getLocalizedString(text);
    if (shown.find('%') != std::string::npos)
        shown = text;
    if (CCPopBox* box =
            CCPopBox::create("", shown.c_str(), getResourcePath("bt_OK.png").c_str(), "", CCPopBox::kPlain))
        box->show();
}
