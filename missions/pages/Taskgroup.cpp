/*
 * Runs the series page in both its forms, with m_limited choosing the title, button, row
 * background and series list. The title button is made once in buildContent, while rows and button
 * decorations are added in viewWillAppear and removed in viewWillDisappear, so the two must stay
 * paired. Each row carries its index into m_seriesList as text, and a tap turns that index back
 * into a series and pushes its task list. Tutorial state and an overfull card warehouse change
 * what an appearance does: the first locks tabs and hides the button, the second pushes another
 * page.
 */
#include "missions/pages/Taskgroup.h"

#include <GLES/gl.h>

#include <string>

#include "game/ScreenSeams.h"
#include "game/battle/SavedBattle.h"
#include "services/PlatformServices.h"
#include "game/tutorial/Novice.h"
#include "common/Cardmanager.h"
#include "common/header/Userinfo.h"
#include "common/pages/Navigator.h"
#include "common/pages/NavigatorItem.h"
#include "common/pages/NavigatorViewGroup.h"
#include "common/widgets/MirrorSprite.h"
#include "common/widgets/ScreenUtilities.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCString.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/MissionManager.h"
#include "missions/pages/Tasklist.h"
#include "net/resources/LocalizedStrings.h"

namespace {

constexpr const char* kSheet = "HomePage.plist";
constexpr const char* kNormalButton = "button_tasktime.png";    // opens the limited-time series
constexpr const char* kLimitedButton = "button_tasknormal.png"; // goes back
constexpr const char* kLimitedRow = "time_tasklist_bg.png";
// Keeps the "new" mark above the glow, which is added to the same button at z 0.
constexpr int kTitleButtonMarkZ = 13;
// Above the title bar (z 2 in the fixed layer).
constexpr int kTitleButtonZ = 3;

// Tutorial steps before which the page locks every tab and points at the
// first row: (main step, single step).
constexpr int kLockSteps[][2] = {{1, 13}, {3, 6}, {5, 3}, {6, 9}};

bool tutorialActive() {
    return Novice::sharedNovice()->isActive();
}

// Null when the sheet has no such frame, so callers test the result and leave the decoration out.
CCSprite* frameSprite(const char* frame) {
    CCSpriteFrame* f = getSpriteFrameWithPlist(frame, kSheet);
    return f ? CCSprite::spriteWithSpriteFrame(f) : nullptr;
}

float contentScale() {
    return CCDirector::sharedDirector()->getContentScaleFactor();
}

// The steps, one after another, repeated until the node stops its actions.
CCAction* forever(CCFiniteTimeAction* a, CCFiniteTimeAction* b, CCFiniteTimeAction* c = nullptr,
                  CCFiniteTimeAction* d = nullptr) {
    // CCSequence reads its arguments up to the first null, so leaving out c or d simply ends the
    // sequence earlier. The cast holds because a sequence is itself an interval action, the type
    // CCRepeatForever takes.
    return CCRepeatForever::actionWithAction(
        static_cast<CCActionInterval*>(CCSequence::actions(a, b, c, d, nullptr)));
}

CCAction* blinkForever() {
    return forever(CCFadeOut::actionWithDuration(0.4f), CCFadeIn::actionWithDuration(0.4f));
}

} // namespace

void addDoneStateMark(CCNode* row, int doneState) {
    const char* frame = doneState == 2   ? "flash_text_complete.png"
                        : doneState == 0 ? "flash_text_new.png"
                                         : nullptr;
    if (!frame)
        return;
    CCSprite* mark = frameSprite(frame);
    if (!mark)
        return;
    mark->setAnchorPoint(CCPoint(0, 0.5f));
    mark->setPositionInPixels(15, row->getContentSizeInPixels().height * 3 / 4);
    row->addChild(mark, 0, Taskgroup::kDoneMarkTag);
    if (doneState == 0)
        mark->runAction(blinkForever());
}

Taskgroup* Taskgroup::create(NavigatorViewGroup* group, bool limited) {
    auto* page = new Taskgroup();
    // Set before initWithGroup so that whatever is built during initialisation already sees which
    // kind of page this is.
    page->m_limited = limited;
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

NavigatorView* Taskgroup::createRootPage(NavigatorViewGroup* group) {
    return create(group, false);
}

void Taskgroup::registerRootPage() {
    NavigatorViewGroup::setRootViewFactory(kMissionsTab, &Taskgroup::createRootPage);
}

Taskgroup::~Taskgroup() {
    CC_SAFE_RELEASE(m_seriesList);
}

// Retains before releasing, so passing the list already held cannot destroy it midway. Null is
// accepted and clears the list. Existing rows are not rebuilt here, and their indices would then
// point into the new list.
void Taskgroup::setSeriesList(CCArray* list) {
    CC_SAFE_RETAIN(list);
    CC_SAFE_RELEASE(m_seriesList);
    m_seriesList = list;
}

// The button is the way into the limited series on the normal page and the way back on the limited
// one.
void Taskgroup::buildContent() {
    setTitle(getLocalizedString(m_limited ? "限时任务系列" : "普通任务系列").c_str(), false,
             kDefaultTitleColour);
    m_titleButton = NavigatorItem::create();
    if (!m_titleButton->initFixedWithSpriteFrame(
            this, getSpriteFrameWithPlist(m_limited ? kLimitedButton : kNormalButton, kSheet))) {
        // The other methods test this pointer, so a page without its button still lists its
        // series.
        m_titleButton = nullptr;
        return;
    }
    m_titleButton->setCallback(
        CCCallFunc::actionWithTarget(this, m_limited ? callfunc_selector(NavigatorView::goBack)
                                                     : callfunc_selector(Taskgroup::openLimitedSeries)));
    addItem(m_titleButton);
    // It stands on the title bar, so it is drawn over it.
    if (CCNode* layer = m_titleButton->getParent())
        layer->reorderChild(m_titleButton, kTitleButtonZ);
    // Read after addItem and raised by 10 pixels. This is only the starting place: viewDidAppear
    // sets a fixed position before the button starts to move.
    const CCPoint at = m_titleButton->getPositionInPixels();
    m_titleButton->setPositionInPixels(at.x, at.y + 10);
}

// Being before any one of the listed steps is enough to lock. The tabs are set on each appearance
// in both cases, so the first appearance past those steps frees them again by passing 0.
void Taskgroup::lockForTutorial() {
    Novice* novice = Novice::sharedNovice();
    bool locked = false;
    for (const auto& step : kLockSteps)
        locked = locked || novice->isBeforeStep(step[0], step[1]);
    if (locked) {
        showGuideArrowAtPoint(200, 330);
        setScrollEnabled(false);
    }
    if (Navigator::exists())
        Navigator::shared()->setDisabledTabs(locked ? 255 : 0);
}

// Rebuilds the page from the mission manager's current lists. Old rows go first, since otherwise
// each return to the page would add a second set.
void Taskgroup::viewWillAppear() {
    NavigatorView::viewWillAppear();
    // viewDidAppear hides the title when it sends the player to the warehouse page, so it has to
    // be shown again here.
    if (NavigatorItem* title = getTitleItem())
        title->setIsVisible(true);
    removeAllItems();
    lockForTutorial();

    // True as soon as one limited series has done state 0. Only the normal page uses it, to mark
    // the button that leads to those series.
    bool hasNewLimited = false;
    CCArray* limitedList = MissionManager::sharedManager()->getLimitedTaskSeries();
    if (limitedList)
        for (CCObject* entry : *limitedList)
            hasNewLimited = hasNewLimited || static_cast<MissionInfo*>(entry)->getDoneState() == 0;

    if (m_limited) {
        showHeaderTip(
            getLocalizedString("在某些特定的日期出现，并存在一定时间。完成后将获得丰富的奖励。").c_str(), 0);
        setSeriesList(limitedList);
    } else {
        showHeaderTip(
            getLocalizedString(
                "选择想要挑战的任务系列。做任务有机会获得Gems，幻兽，金币，Exp，也是游戏升级的唯一途径。")
                .c_str(),
            0);
        setSeriesList(MissionManager::sharedManager()->getTaskSeries(0));
        decorateTitleButton(hasNewLimited);
    }

    // The last series stands at the top.
    if (m_seriesList)
        for (int n = static_cast<int>(m_seriesList->count()) - 1; n >= 0; --n)
            addSeriesRow(n, static_cast<MissionInfo*>(m_seriesList->objectAtIndex(n)));

    // More cards than the warehouse holds: the page comes without its slide
    // and sends the player to the warehouse-full page once it is shown.
    Cardmanager* cards = Cardmanager::sharedCardmanager();
    // Strictly more cards are needed: with room for 50, holding 50 opens the page normally and 51
    // skips the animation. The flag is also what viewDidAppear tests to push the warehouse-full
    // page.
    if (cards->getCardMaxSize() < static_cast<int>(cards->getCardCount()))
        setSkipAnimation(true);
}

// Adds children to the button on each appearance of the normal page, relying on viewWillDisappear
// having removed the previous ones.
void Taskgroup::decorateTitleButton(bool hasNewLimited) {
    if (!m_titleButton)
        return;
    const std::string version = getSystemVersion();
    if (!version.empty() && version[0] > '4') {
        if (CCSprite* glow = frameSprite(kNormalButton)) {
            glow->setBlendFunc({GL_SRC_ALPHA, GL_DST_ALPHA});
            // Starts invisible because the cycle opens with its delay: 5 seconds of nothing, 0.9
            // fading in, 0.3 fading out, then again.
            glow->setOpacity(0);
            glow->setAnchorPoint(CCPoint(0, 0));
            glow->setPosition(CCPoint(0, 0));
            m_titleButton->addChild(glow, 0, kGlowTag);
            glow->runAction(forever(CCDelayTime::actionWithDuration(5.f), CCFadeIn::actionWithDuration(0.9f),
                                    CCFadeOut::actionWithDuration(0.3f)));
        }
    }
    if (hasNewLimited) {
        if (CCSprite* mark = frameSprite("flash_text_new.png")) {
            mark->setAnchorPoint(CCPoint(0.5f, 0.5f));
            mark->setPositionInPixels(35, m_titleButton->getContentSizeInPixels().height - 20);
            mark->setRotation(-30);
            m_titleButton->addChild(mark, kTitleButtonMarkZ, kNewLimitedMarkTag);
            mark->runAction(forever(CCFadeOut::actionWithDuration(0.8f), CCFadeIn::actionWithDuration(0.8f),
                                    CCDelayTime::actionWithDuration(0.2f)));
        }
    }
}

// Rows are added from the last series to the first, but index is always the position in
// m_seriesList. With three series the top row carries 2, and a tap on it opens entry 2.
void Taskgroup::addSeriesRow(int index, MissionInfo* series) {
    NavigatorItem* item = NavigatorItem::create();
    bool built = false;
    if (m_limited) {
        if (CCSpriteFrame* frame = getSpriteFrameWithPlist(kLimitedRow, kSheet))
            built = item->initWithMirrorSprite(this, MirrorSprite::create(frame));
    } else {
        built = item->initWithDefaultBackground(this);
    }
    // A row whose background could not be made is skipped; the others keep their own indices, so
    // their taps still match.
    if (!built)
        return;
    item->setTag(index);
    item->addLabel("", 0);
    // The callback can pass only a CCObject, so the index travels as a string, which
    // onSeriesTapped parses.
    item->setCallback(CCCallFuncO::actionWithTarget(this, callfuncO_selector(Taskgroup::onSeriesTapped),
                                                    CCString::stringWithString(std::to_string(index))));

    // The texts are placed by fractions of the row height. At 120 pixels the name is at y 60 on
    // the left, with the rule at 40 and the time left at 80, both right-aligned at x 555.
    const float height = item->getContentSizeInPixels().height;
    if (CCLabelTTF* name = createLabel(series->getName().c_str(), "Helvetica", 30, CCPoint(0, 0.5f),
                                       CCPoint(15, height / 2), ccc3(255, 255, 255)))
        item->addChild(name);
    addDoneStateMark(item, series->getDoneState());
    if (series->hasRule()) {
        if (CCLabelTTF* rule = createLabel(series->getRuleDesc().c_str(), "Helvetica", 24, CCPoint(1, 0.5f),
                                           CCPoint(555, height / 3), ccc3(0, 228, 255)))
            item->addChild(rule);
        const std::string left = m_limited ? series->getLimitedTimeLeftText() : series->getTimeLeftText();
        // An empty text means there is no time to show, so the label is left out while the rule's
        // description stays.
        if (!left.empty())
            if (CCLabelTTF* time = createLabel(left.c_str(), "Helvetica", 24, CCPoint(1, 0.5f),
                                               CCPoint(555, height * 2 / 3), ccc3(255, 255, 0)))
                item->addChild(time);
    }
    addItem(item);
}

void Taskgroup::viewDidAppear() {
    NavigatorView::viewDidAppear();
    // The last lesson's first box, once, when the page has appeared for the
    // player. A won battle's result comes over the page before the player
    // sees it: the page has appeared when that screen has gone (it shows the
    // page again then). Later appearances in the lesson (back from another
    // page) must not step on: the battle's own boxes would show here.
    if (Novice::sharedNovice()->isStep(6, 0) && SavedBattle::getSavedState() != SavedBattle::kStateCleared)
        runCallAfterDelay(this, 0.8f, callfunc_selector(Taskgroup::advanceTutorial));
    // Set in viewWillAppear when the player holds too many cards. Returning here leaves the
    // button's movement unstarted, as another page is about to cover this one.
    if (isSkippingAnimation()) {
        if (NavigatorItem* title = getTitleItem())
            title->setIsVisible(false);
        if (NavigatorView* full = seamWarehouseFullPage(getGroup()))
            full->push();
        return;
    }
    if (!m_titleButton)
        return;
    // The limited series are closed during the tutorial, so the button is hidden as well as
    // refused in openLimitedSeries.
    if (tutorialActive()) {
        m_titleButton->setIsVisible(false);
        return;
    }
    m_titleButton->setIsVisible(true);
    // Without this, each appearance would add another endless movement on top of the last. The
    // position is then reset because the old movement may have been stopped partway through its
    // dip.
    m_titleButton->stopAllActions();
    m_titleButton->setPositionInPixels(615, 830);
    // The two moves are equal and opposite, so the button ends each 1.68 second cycle where it
    // began and does not drift. Dividing by the content scale keeps the dip at 2 pixels: at scale
    // 2 it is 1 point.
    m_titleButton->runAction(forever(CCDelayTime::actionWithDuration(1.0f),
                                     CCMoveBy::actionWithDuration(0.4f, CCPoint(0, -2 / contentScale())),
                                     CCMoveBy::actionWithDuration(0.08f, CCPoint(0, 2 / contentScale())),
                                     CCDelayTime::actionWithDuration(0.2f)));
}

void Taskgroup::advanceTutorial() {
    // A second appearance within the delay leaves a second call: one step only.
    if (Novice::sharedNovice()->isStep(6, 0))
        Novice::sharedNovice()->nextSingleStep();
}

// Undoes what viewWillAppear added: the button's glow and "new" mark, and the rows. The button
// itself and m_seriesList stay for the next appearance.
void Taskgroup::viewWillDisappear() {
    NavigatorView::viewWillDisappear();
    if (m_titleButton) {
        m_titleButton->removeAllChildrenWithCleanup(true);
        m_titleButton->setIsVisible(false);
    }
    removeAllItems();
}

void Taskgroup::openLimitedSeries() {
    if (tutorialActive())
        return;
    if (Taskgroup* page = create(getGroup(), true))
        page->push();
}

void Taskgroup::onSeriesTapped(CCObject* row) {
    auto* text = dynamic_cast<CCString*>(row);
    // Anything but a CCString becomes -1 and fails the range check below, as does an index past
    // the end of the current list.
    const int index = text ? text->toInt() : -1;
    if (!m_seriesList || index < 0 || index >= static_cast<int>(m_seriesList->count()))
        return;
    auto* series = static_cast<MissionInfo*>(m_seriesList->objectAtIndex(static_cast<unsigned int>(index)));
    CCArray* tasks = MissionManager::sharedManager()->getTasksOfSeries(series);
    // m_limited is handed on so the task list uses the limited row background too.
    if (Tasklist* page = Tasklist::create(getGroup(), tasks, m_limited))
        page->push();
}
