#include "missions/result/TaskCompletedView.h"

#include <GLES/gl.h>

#include "game/ScreenSeams.h"
#include "game/battle/SavedBattle.h"
#include "services/PlatformServices.h"
#include "common/widgets/DValueLabel_Atlas.h"
#include "game/tutorial/Novice.h"
#include "common/GameLayerHooks.h"
#include "common/SoundManager.h"
#include "common/header/Userinfo.h"
#include "common/pages/Navigator.h"
#include "common/pages/NavigatorView.h"
#include "common/pages/NavigatorViewGroup.h"
#include "common/popups/CPAlert.h"
#include "common/popups/DAlert_Novice.h"
#include "common/popups/HLProgressHUD.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/menus/CCMenuItem.h"
#include "engine/sprites/CCSprite.h"
#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCLog.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/MissionResultInfo.h"
#include "missions/result/TaskCompletedStateViews.h"
#include "missions/result/TaskCompletedSubViewState.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"

namespace {
constexpr float kRequestDelay = 1.1f;
constexpr float kLinesDelay = 0.25f;
constexpr float kStatesDelay = 6.25f;
constexpr float kAlertDelay = 1.0f;
constexpr float kResumeDelay = 0.5f;
constexpr float kNameSlide = 0.25f;
constexpr float kLineFade = 0.5f;
constexpr float kCountDuration = 2.0f;
constexpr float kCountStartDelay = 0.5f;
constexpr int kContentLayerZOrder = 100;

const ccColor3B kNameColour = {154, 255, 0};
const ccColor3B kCoinColour = {255, 255, 0};
const ccColor3B kExpColour = {0, 200, 255};
const ccColor3B kTitleColour = {0, 200, 255};

float contentScale() {
    return CCDirector::sharedDirector()->getContentScaleFactor();
}
// The task list read again after a result given up whose reply was lost: the
// server may have given it, clearing the task and opening the next. The
// missions tab's page shows the list the server holds once it came.
class TaskListAgain : public MissionManagerDelegate {
public:
    static void ask() {
        static TaskListAgain instance;
        MissionManager* missions = MissionManager::sharedManager();
        missions->setDelegate(&instance);
        sendTaskAll(missions);
    }
    void onTaskListLoaded() override {
        if (!Navigator::exists() || Navigator::shared()->currentTabIndex() != kNavigatorTabTasks)
            return; // the tab's page reads the list when it shows again
        NavigatorViewGroup* group = Navigator::shared()->currentGroup();
        if (NavigatorView* page = group ? group->topView() : nullptr) {
            page->viewWillDisappear();
            page->viewWillAppear();
            page->viewDidAppear();
        }
    }
};

// A design-space point (640 x 960) in points.
CCPoint design(float x, float y) {
    return CCPoint(x / contentScale(), y / contentScale());
}

std::string text(const char* key) {
    return getLocalizedString(key);
}

void stopEffects() {
    SoundManager::instance()->stopAllEffects();
}
} // namespace

TaskCompletedView::TaskCompletedView() {
    m_countLabels = CCArray::arrayWithCapacity(2);
    m_countLabels->retain();
}

TaskCompletedView::~TaskCompletedView() {
    MissionManager::withdrawDelegate(this);
    CC_SAFE_RELEASE(m_countLabels);
    setMission(nullptr);
    setResult(nullptr);
    setStateView(nullptr);
}

TaskCompletedView* TaskCompletedView::create(MissionInfo* mission, NavigatorView* page) {
    auto* view = new TaskCompletedView();
    if (!view->initWithView(page, false)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    view->setMission(mission);
    view->loadNames();
    view->setOwnerPage(page);

    if (CCLabelTTF* title =
            CCLabelTTF::labelWithString(text("任务奖励").c_str(), "Helvetica-Bold", 32.f / contentScale())) {
        title->setColor(kTitleColour);
        title->setAnchorPoint(CCPoint(0, 0));
        title->setPosition(design(110, 35));
        view->addToTitle(title);
    }

    MissionResultInfo* saved = MissionManager::loadSavedResult();
    if (!saved) {
        view->schedule(schedule_selector(TaskCompletedView::onRequestDelay), kRequestDelay);
        return view;
    }
    // A result saved before the game ended: shown again without asking, with
    // the tutorial where it stood when the result came.
    Novice::sharedNovice()->loadLocal();
    view->setResult(saved);
    saved->setMission(mission);
    view->buildResult();
    return view;
}

void TaskCompletedView::registerResultViewHook() {
    gameLayerHooks().taskResultView = [](MissionInfo* mission, NavigatorView* page) -> NavigatorDetailView* {
        return TaskCompletedView::create(mission, page);
    };
}

void TaskCompletedView::loadNames() {
    if (!m_mission)
        return;
    m_taskName = m_mission->getName();
    m_seriesName = MissionManager::sharedManager()->getSeriesNameOfTask(m_mission->getCodenum());
}

void TaskCompletedView::setMission(MissionInfo* mission) {
    CC_SAFE_RETAIN(mission);
    CC_SAFE_RELEASE(m_mission);
    m_mission = mission;
}

void TaskCompletedView::setResult(MissionResultInfo* result) {
    CC_SAFE_RETAIN(result);
    CC_SAFE_RELEASE(m_result);
    m_result = result;
}

void TaskCompletedView::setStateView(TaskCompletedSubViewState* view) {
    CC_SAFE_RETAIN(view);
    // The old state is usually replaced from inside its own finish (through
    // onStateViewFinished): it goes at the end of the frame, not under its caller.
    if (m_stateView)
        m_stateView->autorelease();
    m_stateView = view;
}

// ---- showing ----

void TaskCompletedView::buildContent() {
    // The result screen's own background instead of the card detail's.
    if (m_background) {
        m_background->removeFromParentAndCleanup(true);
        m_background = nullptr;
    }
    const std::string path = getResourcePath("public_main_bg_big.jpg");
    m_background = CCSprite::spriteWithFile(path.c_str());
    if (m_background) {
        m_background->setBlendFunc(ccBlendFunc{GL_ONE, GL_ZERO}); // opaque: no blending
        m_background->setAnchorPoint(CCPoint(0, 0));
        m_background->setIsVisible(false);
        addChild(m_background, -1);
    } else {
        CCLOGERROR("TaskCompletedView: no background public_main_bg_big.jpg");
    }
    const float scale = contentScale();
    if (CCLayerColor* dim =
            CCLayerColor::layerWithColorWidthHeight(ccc4(0, 0, 0, 100), 640 / scale, 960 / scale)) {
        dim->setAnchorPoint(CCPoint(0, 0));
        addChild(dim, 0);
    }
}

void TaskCompletedView::show() {
    if (m_titleItem)
        m_titleItem->slideIn(0.f);
    revealContent();
    didShow();
}

void TaskCompletedView::didShow() {
    showHeaderTip(text("任务完成有机会获得Gems，幻兽，金钱，Exp").c_str(), 0);
}

void TaskCompletedView::onEnter() {
    NavigatorDetailView::onEnter();
    if (!m_touchRegistered) {
        CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
        m_touchRegistered = true;
    }
    hideGuideArrow();
}

void TaskCompletedView::onExit() {
    if (m_touchRegistered) {
        CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
        m_touchRegistered = false;
    }
    MissionManager::withdrawDelegate(this);
    // Back to the missions tab (a tab the tutorial disabled refuses), and the
    // page under the view takes the stage again.
    if (Navigator::exists())
        Navigator::shared()->switchTo(1);
    if (m_ownerPage) {
        m_ownerPage->viewWillDisappear();
        m_ownerPage->viewWillAppear();
        m_ownerPage->viewDidAppear();
    }
    NavigatorDetailView::onExit();
}

// ---- asking for the result ----

void TaskCompletedView::onRequestDelay(float) {
    unschedule(schedule_selector(TaskCompletedView::onRequestDelay));
    requestResult();
}

void TaskCompletedView::requestResult() {
    HLProgressHUD::shared()->show();
    MissionManager::sharedManager()->endTask(m_mission, this);
}

void TaskCompletedView::onTaskEnded(MissionResultInfo* result) {
    if (!result) {
        // The result may have been given with its reply lost: asked again.
        HLProgressHUD::shared()->hide();
        schedule(schedule_selector(TaskCompletedView::showReconnectAlert), kAlertDelay);
        return;
    }
    MissionManager::saveResult(result);
    Novice::sharedNovice()->saveLocal();
    setResult(result);
    result->setMission(m_mission);
    buildResult();
    HLProgressHUD::shared()->hide();
}

void TaskCompletedView::onTaskEndFailed(int code) {
    HLProgressHUD::shared()->hide();
    if (code >= -3 && code <= -1) {
        // The server has no run to end (reported already, or never begun):
        // nothing to explain; the saved mission brings the screen back later.
        close();
        return;
    }
    schedule(schedule_selector(TaskCompletedView::showReconnectAlert), kAlertDelay);
}

void TaskCompletedView::showReconnectAlert(float) {
    unschedule(schedule_selector(TaskCompletedView::showReconnectAlert));
    // The tutorial cannot go on without the result: no way to cancel there.
    const int kind = Novice::sharedNovice()->isActive() ? CPAlert::kOneButton : CPAlert::kTwoButtons;
    CPAlert* alert = CPAlert::createWithReconnect(
        text("网络环境不好，请移至信号好的地方以避免数据丢失的可能！请重新链接").c_str(),
        text("网络请求失败").c_str(), kind);
    alert->setTarget(this, menu_selector(TaskCompletedView::onReconnect),
                     menu_selector(TaskCompletedView::onReconnectCancel));
    alert->show();
}

void TaskCompletedView::onReconnect(CCObject*) {
    requestResult();
}

void TaskCompletedView::onReconnectCancel(CCObject*) {
    // After a lost reply the server may have given the result: nothing is
    // said to be void that may be the player's.
    const char* message =
        MissionManager::sharedManager()->resultMayHaveBeenGiven()
            ? "如果现在取消连接的话，将不再显示本次任务的结果，奖励可能已经发放到你的账号中。确定要继续吗？"
            : "如果现在取消连接的话，本次得到的幻兽，金钱，EXP将无效！确定要继续吗？";
    CPAlert* alert =
        CPAlert::create(text(message).c_str(), text("确定取消连接?").c_str(), CPAlert::kTwoButtons);
    alert->setTarget(this, menu_selector(TaskCompletedView::onGiveUp),
                     menu_selector(TaskCompletedView::onCancelRefused));
    alert->show();
}

void TaskCompletedView::onCancelRefused(CCObject*) {
    showReconnectAlert(0);
}

void TaskCompletedView::onGiveUp(CCObject*) {
    giveUp();
}

void TaskCompletedView::giveUp() {
    if (m_finishing)
        return;
    m_finishing = true;
    const bool mayHaveBeenGiven = MissionManager::sharedManager()->resultMayHaveBeenGiven();
    MissionManager::forgetTaskEnd(m_mission);
    MissionManager::clearResult();
    Novice::sharedNovice()->clearLocal();
    MissionManager::sharedManager()->endCurrentMission();
    SavedBattle::setSavedState(0);
    hide();
    CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFramesFromFile(getResourcePath(kSheet).c_str());
    // The figures the lost reply had read again show in the header; the
    // tasks the server holds show on the missions tab.
    if (mayHaveBeenGiven)
        TaskListAgain::ask();
}

// ---- the names and count-ups ----

void TaskCompletedView::buildResult() {
    unscheduleAllSelectors();
    if (m_contentLayer)
        m_contentLayer->removeFromParentAndCleanup(true);
    m_countLabels->removeAllObjects();
    m_lineDone.clear();
    m_skipIndex = 0;
    const float scale = contentScale();
    m_contentLayer = CCLayerColor::layerWithColorWidthHeight(ccc4(0, 0, 0, 0), 640 / scale, 730 / scale);
    m_contentLayer->setAnchorPoint(CCPoint(0, 0));
    m_contentLayer->setPosition(CCPoint(0, 0));
    addChild(m_contentLayer, kContentLayerZOrder);
    addNameLabels();
    schedule(schedule_selector(TaskCompletedView::onLinesDelay), kLinesDelay);
    schedule(schedule_selector(TaskCompletedView::onStatesTimer), kStatesDelay);
}

void TaskCompletedView::addNameLabels() {
    struct Name {
        const std::string& text;
        float size;
        CCPoint anchor;
        CCPoint target;
    };
    const Name names[] = {{m_seriesName, 40, CCPoint(0, 0), design(108, 648)},
                          {m_taskName, 32, CCPoint(1, 0), design(524, 572)}};
    const float screenWidth = 640 / contentScale();
    for (const Name& name : names) {
        CCLabelTTF* label =
            CCLabelTTF::labelWithString(name.text.c_str(), "Helvetica-Bold", name.size / contentScale());
        if (!label)
            continue;
        label->setColor(kNameColour);
        label->setAnchorPoint(name.anchor);
        const float width = label->getContentSize().width;
        // In from the nearer side of the screen.
        const float startX = name.target.x < screenWidth / 2 ? -width : screenWidth + width;
        label->setPosition(CCPoint(startX, name.target.y));
        label->runAction(CCMoveTo::actionWithDuration(kNameSlide, name.target));
        m_contentLayer->addChild(label);
    }
}

void TaskCompletedView::onLinesDelay(float) {
    unschedule(schedule_selector(TaskCompletedView::onLinesDelay));
    showCoinLine();
}

void TaskCompletedView::onStatesTimer(float) {
    nextState();
}

void TaskCompletedView::startCountSound(float) {
    unschedule(schedule_selector(TaskCompletedView::startCountSound));
    SoundManager::instance()->playEffect10();
}

DValueLabel_Atlas* TaskCompletedView::addCountLine(const char* key, const ccColor3B& colour, float y,
                                                   int amount, SEL_CallFunc completion) {
    if (CCLabelTTF* line =
            CCLabelTTF::labelWithString(text(key).c_str(), "Helvetica-Bold", 32.f / contentScale())) {
        line->setColor(colour);
        line->setAnchorPoint(CCPoint(0, 0.5f));
        line->setPosition(design(108, y));
        line->setOpacity(0);
        line->runAction(CCFadeIn::actionWithDuration(kLineFade));
        m_contentLayer->addChild(line);
    }
    DValueLabel_Atlas* count = DValueLabel_Atlas::create();
    if (!count) {
        // No digit picture: the line still completes, so the screen goes on.
        CCLOGERROR("TaskCompletedView: no count label; the line completes without its number");
        m_contentLayer->runAction(CCSequence::actionOneTwo(CCDelayTime::actionWithDuration(kCountStartDelay),
                                                           CCCallFunc::actionWithTarget(this, completion)));
        return nullptr;
    }
    count->setColor(colour);
    count->setAnchorPoint(CCPoint(1, 0.5f));
    count->setPosition(design(524, y));
    count->setOpacity(0);
    count->runAction(CCFadeIn::actionWithDuration(kLineFade));
    m_contentLayer->addChild(count);
    m_countLabels->addObject(count);
    m_lineDone.push_back(false);
    if (amount > 0) {
        float duration = kCountDuration;
        float delay = kCountStartDelay;
        count->setValueAndCount(0, amount, &duration, CCCallFunc::actionWithTarget(this, completion), &delay);
    } else {
        // Nothing earned: the line shows 0 and completes once it has faded in.
        count->setValue(0);
        CCAction* done = CCSequence::actionOneTwo(CCDelayTime::actionWithDuration(kCountStartDelay),
                                                  CCCallFunc::actionWithTarget(this, completion));
        done->setTag(DValueLabel::kDValueCountTag);
        count->runAction(done);
    }
    return count;
}

void TaskCompletedView::showCoinLine() {
    const int coins = m_mission ? m_mission->getEarnedCoin() : 0;
    if (coins > 0)
        schedule(schedule_selector(TaskCompletedView::startCountSound), kCountStartDelay);
    addCountLine("获得金币：", kCoinColour, 504, coins, callfunc_selector(TaskCompletedView::showExpLine));
}

void TaskCompletedView::showExpLine() {
    // Reached by the coin count's end or by a tap that finished it: only once.
    if (m_lineDone.empty() || m_lineDone[0])
        return;
    m_lineDone[0] = true;
    m_skipIndex = 1;
    stopEffects();
    unschedule(schedule_selector(TaskCompletedView::startCountSound));
    const int exp = m_mission ? m_mission->getEarnedExp() : 0;
    if (exp > 0)
        schedule(schedule_selector(TaskCompletedView::startCountSound), kCountStartDelay);
    addCountLine("获得Exp：", kExpColour, 460, exp, callfunc_selector(TaskCompletedView::onCountUpDone));
}

void TaskCompletedView::onCountUpDone() {
    if (m_lineDone.size() > 1)
        m_lineDone[1] = true;
    // Both counts done: the next tap goes on to the states, it has no count to finish.
    m_skipIndex = static_cast<int>(m_countLabels->count());
    // The count sound loops: a count that ended must not leave it running (nor
    // start it late when the tap came before the count began).
    unschedule(schedule_selector(TaskCompletedView::startCountSound));
    stopEffects();
}

void TaskCompletedView::skipCountUp() {
    const unsigned int lines = m_countLabels->count();
    if (m_skipIndex < static_cast<int>(lines)) {
        const int index = m_skipIndex++;
        auto* label = static_cast<DValueLabel_Atlas*>(m_countLabels->objectAtIndex(index));
        label->finishCount();
        if (!m_lineDone[index]) {
            if (index == 0)
                showExpLine();
            else
                onCountUpDone();
        }
        unschedule(schedule_selector(TaskCompletedView::startCountSound));
        stopEffects();
    } else if (lines > 0) {
        stopEffects();
        nextState();
    }
}

// ---- touches ----

bool TaskCompletedView::ccTouchBegan(CCTouch*, CCEvent*) {
    // A card's detail over the view takes its own touches.
    return !m_cardDetailOpen;
}

void TaskCompletedView::ccTouchEnded(CCTouch* touch, CCEvent*) {
    if (m_state >= kStateFinished) {
        runFinishingSteps(false);
        return;
    }
    if (!m_stateView) {
        // Between states (the tutorial's box) there is nothing to skip.
        if (m_state == kStateCountUps)
            skipCountUp();
        return;
    }
    hitStateButton(touch);
}

std::vector<CCNode*> TaskCompletedView::touchTargets() {
    return m_stateView && !m_cardDetailOpen ? m_stateView->shownButtons() : std::vector<CCNode*>();
}

CCNode* TaskCompletedView::touchTargetFor(CCTouch* touch) {
    return m_stateView && !m_cardDetailOpen ? m_stateView->buttonFor(touch) : nullptr;
}

void TaskCompletedView::hitStateButton(CCTouch* touch) {
    TaskCompletedSubViewState* state = m_stateView;
    state->retain();
    CCMenuItem* hit = state->buttonFor(touch);
    state->setTouchedButton(hit);
    if (hit) {
        hit->retain();
        hit->selected();
        hit->activate();
        hit->unselected();
        hit->release();
    } else {
        state->onTouch();
    }
    state->release();
}

// ---- the states ----

void TaskCompletedView::nextState() {
    stopEffects();
    unschedule(schedule_selector(TaskCompletedView::onStatesTimer));
    unschedule(schedule_selector(TaskCompletedView::startCountSound));
    if (m_state >= kStateFinished)
        return;
    ++m_state;
    if (m_state >= kStateFinished) {
        runFinishingSteps(true);
        return;
    }
    if (Novice::sharedNovice()->isStep(6, 9)) {
        // The box's OK moves the tutorial on before the first state appears.
        DAlert_Novice* box =
            DAlert_Novice::create(text("第一次将任务系列里面的所有任务完成时，将会获得Gems哦！").c_str());
        if (box) {
            box->setCallback(this, callfuncN_selector(TaskCompletedView::createStateView));
            return;
        }
    }
    createStateView();
}

void TaskCompletedView::createStateView(CCNode*) {
    if (!m_contentLayer)
        return;
    // The helper panel and what follows stand alone on the screen.
    if (m_state == kStateHelperReward || m_state == kStateLevelupShare)
        m_contentLayer->removeAllChildrenWithCleanup(true);
    TaskCompletedSubViewState* view =
        createTaskCompletedStateView(m_state, m_result, m_contentLayer, this, m_ownerPage);
    setStateView(view);
    if (!view) {
        // A state this build cannot show yet passes at once, keeping the order.
        if (m_state > kStateCountUps && m_state < kStateFinished)
            nextState();
        return;
    }
    view->release(); // the creator's reference: the view holds it now
    view->start();
}

void TaskCompletedView::openCardDetail(int cardId) {
    if (!seamShowWonCardDetail(cardId, getOwnerView(), this)) {
        // Without a detail to close, the cards would wait for ever.
        CCLOGERROR("TaskCompletedView: no detail for card %d; the cards go on", cardId);
        schedule(schedule_selector(TaskCompletedView::resumeAfterCardDetail), kResumeDelay);
        return;
    }
    m_cardDetailOpen = true;
}

void TaskCompletedView::onCardDetailClosed() {
    m_cardDetailOpen = false;
    schedule(schedule_selector(TaskCompletedView::resumeAfterCardDetail), kResumeDelay);
}

void TaskCompletedView::resumeAfterCardDetail(float) {
    unschedule(schedule_selector(TaskCompletedView::resumeAfterCardDetail));
    if (TaskCompletedSubViewState* state = m_stateView) {
        state->retain();
        state->onTouch();
        state->release();
    }
}

// ---- the end ----

void TaskCompletedView::runFinishingSteps(bool fromNextState) {
    if (m_finishing)
        return;
    m_finishing = true;
    m_state = kStateFinished;
    MissionManager::clearResult();
    Novice* novice = Novice::sharedNovice();
    novice->clearLocal();
    MissionManager::sharedManager()->endCurrentMission();
    SavedBattle::setSavedState(0);
    close();
    if (fromNextState && novice->isMainStep(0)) {
        novice->setSingleStep(22);
        novice->postStepNotification();
    }
}

void TaskCompletedView::close() {
    Novice* novice = Novice::sharedNovice();
    Navigator* navigator = Navigator::exists() ? Navigator::shared() : nullptr;
    if (novice->isStep(1, 13) || novice->isStep(3, 6)) {
        if (navigator)
            navigator->enableOnlyTab(2);
        novice->nextSingleStep();
        if (navigator)
            navigator->switchTo(2);
    } else if (novice->isStep(5, 3)) {
        novice->nextSingleStep();
    } else if (novice->isStep(6, 10)) {
        if (navigator)
            navigator->setDisabledTabs(0);
        novice->nextSingleStep();
        if (navigator) {
            navigator->switchTo(4);
            navigator->setDisabledTabs(0xFF);
        }
    }
    hide();
}
