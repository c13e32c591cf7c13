/*
 * Runs the home page: builds its HomeItem, decides what the page shows first, and turns reported
 * tags into tab switches, pushed pages or the system notice. The page retains the item in
 * m_homeItem even while it isn't shown, so a helper record can take its place until OK brings it
 * in. buildContent makes the item, viewDidAppear brings its numbers up to date, and a user data
 * notification redraws its team pictures.
 */
#include "screens/HomeLayer.h"

#include "common/Cardmanager.h"
#include "common/SoundManager.h"
#include "common/UserDataNotifications.h"
#include "common/header/Userinfo.h"
#include "common/pages/Navigator.h"
#include "common/pages/NavigatorViewGroup.h"
#include "common/scene/AutoNotice.h"
#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCNotificationCenter.h"
#include "game/ScreenSeams.h"
#include "game/tutorial/Novice.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/TelCom.h"
#include "screens/HelperRecordItem.h"
#include "screens/HomeItem.h"
#include "screens/SysNotification.h"

namespace {

// A helper record worth showing: an array or object with members.
bool hasMembers(const JSONNode& record) {
    // HelperRecordItem leaves an empty object in the session once it has read the record, and that
    // fails this test.
    return (record.isArray() || record.isObject()) && !record.empty();
}

} // namespace

HomeLayer::HomeLayer() {
    setBounces(false);
    CCNotificationCenter::sharedNotificationCenter()->addObserver(
        this, callfuncO_selector(HomeLayer::onUserDataChanged), kUserDataChangedNotification, nullptr);
}

// The observer goes under the same name the constructor added it with.
HomeLayer::~HomeLayer() {
    CCNotificationCenter::sharedNotificationCenter()->removeObserver(this, kUserDataChangedNotification);
    setHomeItem(nullptr);
}

HomeLayer* HomeLayer::create(NavigatorViewGroup* group) {
    auto* page = new HomeLayer();
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

NavigatorView* HomeLayer::createRootPage(NavigatorViewGroup* group) {
    return create(group);
}

// Gives the navigator the function that makes the home tab's root page; the page itself is not
// made here.
void HomeLayer::registerRootPage() {
    NavigatorViewGroup::setRootViewFactory(kNavigatorTabHome, &HomeLayer::createRootPage);
}

void HomeLayer::preloadResources() {
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(
        getResourcePath(HomeItem::kSheet).c_str());
    Cardmanager::preloadTeamImages();
}

void HomeLayer::setHomeItem(HomeItem* item) {
    CC_SAFE_RETAIN(item);
    CC_SAFE_RELEASE(m_homeItem);
    m_homeItem = item;
}

// The item is built whichever branch runs, but only the last one adds it to the page. A first
// start outranks a helper record, and a record gives way to a running tutorial.
void HomeLayer::buildContent() {
    HomeItem* item = HomeItem::create();
    if (!item)
        return;
    item->initWithPage(this);
    item->setDelegate(this);
    Novice* tutorial = Novice::sharedNovice();
    if (tutorial->checkFirstStart()) {
        // The tutorial's welcome comes over an empty page.
        tutorial->scheduleAdvance(kTutorialStartDelay);
    } else if (hasMembers(TelCom::shared()->getHelperPT()) && !tutorial->isActive()) {
        // Leaves the system notice for onEnter to show, so that it doesn't compete with the
        // record.
        m_isNoticePending = true;
        if (HelperRecordItem* record = HelperRecordItem::create()) {
            record->initWithPage(this);
            record->setDelegate(this);
            addItem(record);
            // The tabs stay disabled while the record is up; the OK branch of onHomeItemClicked
            // sets the mask back to 0.
            if (Navigator::exists())
                Navigator::shared()->setDisabledTabs(0xFF);
        }
    } else {
        addItem(item);
    }
    // The item is autoreleased and may have no parent at this point, so this retain is what keeps
    // it alive. refreshTeam follows because initWithPage leaves the card boxes empty.
    setHomeItem(item);
    item->refreshTeam();
}

void HomeLayer::onEnter() {
    NavigatorView::onEnter();
    // The flag is cleared only once the notice has been shown; if notices aren't allowed or the
    // tutorial is active, it waits for the next entry.
    if (m_isNoticePending && isAutoNoticeAllowed() && !Novice::sharedNovice()->isActive()) {
        showSystemNotice(false);
        m_isNoticePending = false;
    }
}

void HomeLayer::viewDidAppear() {
    NavigatorView::viewDidAppear();
    if (m_homeItem) {
        // On the first appearance the notice bar and totals are fresh from building. The social
        // badge was built with 0, so it is updated each time.
        if (!m_isFirstAppearance) {
            m_homeItem->updateNoticeBar();
            m_homeItem->refreshStats();
        }
        m_homeItem->updateSocialBadge();
    }
    m_isFirstAppearance = false;
    showHeaderTip(getLocalizedString("游戏主界面,显示玩家主要信息及其他基本功能。").c_str(), 0);
}

void HomeLayer::onHomeItemClicked(int tag) {
    SoundManager::instance()->playEffect4();
    switch (tag) {
    case HomeItem::kTagMissions:
        Navigator::shared()->switchTo(kNavigatorTabTasks);
        break;
    case HomeItem::kTagSummon:
        Navigator::shared()->switchTo(kNavigatorTabSummons);
        break;
    case HomeItem::kTagTeam:
        Navigator::shared()->switchTo(kNavigatorTabCards);
        break;
    case HomeItem::kTagSocial:
        if (NavigatorView* page = seamSocialHubPage(getGroup()))
            page->push();
        break;
    case HomeItem::kTagSystemNotice:
        showSystemNotice(true);
        break;
    case HomeItem::kTagGiftBox:
        if (NavigatorView* page = seamGiftBoxPage(getGroup()))
            page->push();
        break;
    case HomeItem::kTagHelperRecordOk:
        if (Navigator::exists())
            Navigator::shared()->setDisabledTabs(0);
        // Takes the record off the page; the item added next has survived through the page's own
        // reference.
        removeAllItems();
        if (m_homeItem)
            addItem(m_homeItem);
        break;
    default:
        break;
    }
}

void HomeLayer::showSystemNotice(bool forced) {
    // Unless forced, the login configuration's "noShowNotice" decides.
    SysNotification::showOverGame(forced);
}

void HomeLayer::onUserDataChanged(CCObject*) {
    // The notification can arrive before buildContent has set the item. Only the card pictures are
    // redone here; the totals wait for viewDidAppear.
    if (m_homeItem)
        m_homeItem->refreshTeam();
}
