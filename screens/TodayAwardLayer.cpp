/*
 * Builds the daily reward screen from the login record and leads the player through it to the
 * game. The layout comes first: the record is copied and read, then background, panel, texts and
 * day items are added, with START hidden while a day waits to be collected. From there control
 * moves by callbacks: a tap on today's item runs onCollect, the message box's answer runs
 * showStamp, and START runs onStart, which waits for the task list as the mission manager's
 * delegate. The day item's disabled picture serves as the stamp and passes from onCollect to
 * showStamp through m_pStamp.
 */
#include "screens/TodayAwardLayer.h"

#include "common/SoundManager.h"
#include "common/popups/CPAlert.h"
#include "common/popups/HLProgressHUD.h"
#include "common/widgets/CCButton.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItemImage.h"
#include "engine/nodes/CCScene.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCPointExtension.h"
#include "engine/support/CCUserSettings.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/TelCom.h"
#include "screens/StartupFrame.h"
#include "screens/TodayAwardIcon.h"

namespace {

constexpr int kDaysPerRow = 5;

CCSprite* awardSprite(const std::string& name) {
    return CCSprite::spriteWithFile(getResourcePath(name).c_str());
}

std::string periodText(long long begin, long long end) {
    return getLocalizedString("期间限定:") + " " + dailyRewardDate(begin) + "~" + dailyRewardDate(end);
}

} // namespace

CCScene* TodayAwardLayer::scene(const JSONNode& loginGift) {
    // The scene is returned even when the layer cannot be made; it is then empty.
    CCScene* scene = CCScene::node();
    if (TodayAwardLayer* layer = create(loginGift))
        scene->addChild(layer);
    return scene;
}

TodayAwardLayer* TodayAwardLayer::create(const JSONNode& loginGift) {
    auto* layer = new TodayAwardLayer();
    if (!layer->initWithLoginGift(loginGift)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

TodayAwardLayer::~TodayAwardLayer() {
    setStamp(nullptr);
    setBackground(nullptr);
}

bool TodayAwardLayer::initWithLoginGift(const JSONNode& loginGift) {
    if (!CCLayer::init())
        return false;
    const float scale = CC_CONTENT_SCALE_FACTOR();
    // The reward is read from the layer's own copy, so the caller's record need not outlive this
    // call.
    m_record = loginGift.duplicate();
    m_gift = readDailyReward(m_record, TelCom::shared()->getDeviceTime());

    StartupFrame frame = addStartupBackground(this);
    setBackground(frame.background);
    if (CCSprite* background = frame.background) {
        const CCSize size = background->getContentSize();
        CCSprite* panel = awardSprite("10days_tap_bg.png");
        CCSprite* picture = awardSprite(m_gift.rewardPicture);
        if (panel)
            background->addChild(panel, 0, kTagPanel);
        if (picture)
            background->addChild(picture, 0, kTagRewardPicture);

        CCLabelTTF* rewardEnd = CCLabelTTF::labelWithString(
            (getLocalizedString("三段奖励幕时间:") + " " + dailyRewardDate(m_gift.rewardEndTime)).c_str(),
            "Helvetica", 22 / scale);
        background->addChild(rewardEnd, 0, kTagRewardEnd);

        m_pStart = CCButton::create();
        if (CCSprite* look = awardSprite("btn_300X84_green.png"))
            m_pStart->setSpriteAndTitle(look, getLocalizedString("START").c_str(), ccc3(255, 255, 255), 30);
        m_pStart->target = this;
        m_pStart->selector = menu_selector(TodayAwardLayer::onStart);
        m_pStart->setIsTouchEnabled(true);
        // Hidden, but still given its place in the column below, so nothing moves when START
        // appears.
        m_pStart->setIsVisible(false);
        background->addChild(m_pStart, 0, kTagStart);

        // From the bottom: START, the reward's end, the picture, the panel.
        float y = 25 / scale;
        // y is the top edge of what has been placed so far, and each node stands on it by its
        // bottom centre. At content scale 1, a START 84 high puts the next line at 25 + 84 = 109.
        // A missing picture or panel is skipped and leaves no gap.
        for (CCNode* node : {static_cast<CCNode*>(m_pStart), static_cast<CCNode*>(rewardEnd),
                             static_cast<CCNode*>(picture), static_cast<CCNode*>(panel)}) {
            if (!node)
                continue;
            node->setAnchorPoint(ccp(0.5f, 0));
            node->setPosition(ccp(size.width / 2, y));
            y += node->getContentSize().height;
        }
        if (panel) {
            addTexts(panel);
            addDays(panel);
        }
    }
    addStartupTitle(frame, "每日登录奖励", 0.3f);
    // Nothing to collect: START at once, so the player is never held here.
    if (m_pStart && m_gift.todayIndex() < 0)
        m_pStart->setIsVisible(true);
    scaleStartupRoot(this);
    return true;
}

void TodayAwardLayer::addTexts(CCSprite* panel) {
    const float scale = CC_CONTENT_SCALE_FACTOR();
    const CCSize size = panel->getContentSize();
    const float right = size.width - 30 / scale;

    CCLabelTTF* period = CCLabelTTF::labelWithString(periodText(m_gift.beginTime, m_gift.endTime).c_str(),
                                                     "Helvetica", 22 / scale);
    period->setColor(ccc3(255, 255, 0));
    period->setAnchorPoint(ccp(0, 1));
    period->setPosition(ccp(35 / scale, size.height - 8 / scale));
    panel->addChild(period, 0, kTagPeriod);

    const char* roundKey = dailyRewardRoundKey(m_gift.round);
    CCLabelTTF* round = CCLabelTTF::labelWithString(*roundKey ? getLocalizedString(roundKey).c_str() : "",
                                                    "Helvetica-Bold", 24 / scale);
    round->setColor(ccc3(255, 255, 0));
    round->setAnchorPoint(ccp(1, 0.94f));
    round->setPosition(ccp(right, size.height - 8 / scale));
    panel->addChild(round, 0, kTagRound);

    // Built even when it is to stay hidden, because the label to its left is placed by its width.
    CCLabelTTF* next = CCLabelTTF::labelWithString(
        periodText(m_gift.nextBeginTime, m_gift.nextEndTime).c_str(), "Helvetica", 22 / scale);
    next->setColor(ccc3(0, 200, 255));
    next->setAnchorPoint(ccp(1, 0));
    next->setPosition(ccp(right, 7 / scale));
    next->setIsVisible(m_gift.showsNextRound());
    panel->addChild(next, 0, kTagNextRound);

    CCLabelTTF* label =
        CCLabelTTF::labelWithString(getLocalizedString("下一回:").c_str(), "Helvetica-Bold", 24 / scale);
    label->setColor(ccc3(0, 200, 255));
    label->setAnchorPoint(ccp(1, 0.06f));
    // Right-aligned like the period, so its right edge goes where the period's text begins: with
    // right at 600 and a period 250 wide, the label ends at 350. Both are shown or hidden by the
    // same test.
    label->setPosition(ccp(right - next->getContentSize().width, 7 / scale));
    label->setIsVisible(m_gift.showsNextRound());
    panel->addChild(label, 0, kTagNextLabel);
}

void TodayAwardLayer::addDays(CCSprite* panel) {
    const float scale = CC_CONTENT_SCALE_FACTOR();
    // The grid is laid out in design units, each place cut to a whole unit.
    const CCSize design = panel->getContentSizeInPixels();
    // The panel keeps a margin of 32 on each side: one 640 wide gives cells of (640 - 64) / 5 =
    // 115.2. The same value is used as the row height, so cells are square.
    const float cell = (design.width - 64) / kDaysPerRow;
    const int today = m_gift.todayIndex();
    m_pDays = CCMenu::node();
    m_pDays->setPosition(CCPointZero);
    for (int i = 0; i < static_cast<int>(m_gift.days.size()); ++i) {
        // The third picture is the disabled look and doubles as the stamp; there is no separate
        // selected picture.
        CCMenuItemImage* item = CCMenuItemImage::itemFromNormalImage(
            getResourcePath("tap_icon.png").c_str(), nullptr, getResourcePath("get_icon.png").c_str(), this,
            menu_selector(TodayAwardLayer::onCollect));
        if (!item)
            continue;
        item->setTag(i);
        item->setIsEnabled(i == today);
        // Days before today are disabled at full opacity, so their disabled picture shows as the
        // stamp. Coming days are disabled too, but at 0. With today at index 2, items 0 to 2 get
        // 255 and the later ones 0; with nothing to collect, every item gets 0.
        item->setOpacity(today >= 0 && i <= today ? 255 : 0);
        // Indexes start at 0, so 4, 9 and 14 are the fifth, tenth and fifteenth days.
        const bool fifth = (i + 1) % kDaysPerRow == 0;
        if (TodayAwardIcon* icon = TodayAwardIcon::create(m_gift.days[i])) {
            const CCSize itemSize = item->getContentSize();
            icon->setAnchorPoint(ccp(0.5f, 0.5f));
            icon->setPosition(ccp(itemSize.width / 2, itemSize.height / 2));
            // Past days and every fifth day show their reward dimmed to 100. The others stay
            // hidden at full opacity, ready for onCollect to reveal without touching the opacity.
            const bool shown = (today >= 0 && i < today) || fifth;
            icon->setIsVisible(shown);
            icon->setOpacity(shown ? 100 : 255);
            // The low z order puts the reward behind the item's own pictures, so the stamp is
            // drawn over it.
            item->addChild(icon, -100, TodayAwardIcon::kTag);
        }
        // One second out and one second in, repeated until onCollect stops it.
        if (i == today)
            item->runAction(
                CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(CCSequence::actionOneTwo(
                    CCFadeOut::actionWithDuration(1), CCFadeIn::actionWithDuration(1)))));
        const int row = i / kDaysPerRow;
        const int column = i % kDaysPerRow;
        // Worked for index 7 on a 640 wide panel: row 1, column 2, so x = 32 + 57.6 + 230.4 = 320,
        // and the centre lies 42 + 57.6 + 115.2 = 214.8 below the panel's top. Rows count
        // downwards while y grows upwards, hence the subtraction from the height.
        const int x = static_cast<int>(32 + cell / 2 + cell * column);
        const int y = static_cast<int>(design.height - (42 + cell / 2 + cell * row));
        item->setAnchorPoint(ccp(0.5f, 0.5f));
        item->setPosition(ccp(x / scale, y / scale));
        m_pDays->addChild(item);
    }
    panel->addChild(m_pDays, 1, kTagDays);
}

CCMenuItem* TodayAwardLayer::getDayItem(int index) const {
    // Null before the days are added and for an index out of range, so todayIndex() can be passed
    // as it is, even when negative.
    if (!m_pDays || !m_pDays->getChildren() || index < 0 ||
        index >= static_cast<int>(m_pDays->getChildren()->count()))
        return nullptr;
    return dynamic_cast<CCMenuItem*>(static_cast<CCNode*>(m_pDays->getChildren()->objectAtIndex(index)));
}

void TodayAwardLayer::onCollect(CCObject* sender) {
    auto* item = dynamic_cast<CCMenuItemSprite*>(sender);
    // An item is enabled only until its first collection, so a second tap or a call for another
    // day ends here, before anything is saved or shown.
    if (!item || !item->getIsEnabled())
        return;
    SoundManager::instance()->playEffect4();
    // Saved at once: a restart before START does not offer the day again.
    CCUserSettings* settings = CCUserSettings::sharedUserSettings();
    settings->setBoolForKey("hasGift", false);
    settings->flush();
    // Must follow the flush: this drops the shared object, so the settings pointer is not to be
    // used afterwards.
    CCUserSettings::purgeSharedUserSettings();

    if (m_pStart)
        m_pStart->setIsVisible(true);
    item->setIsEnabled(false);
    item->stopAllActions();
    // Disabling the item switches it to its disabled picture, which would show the stamp at once.
    // It is hidden here and kept, so that showStamp can bring it in after the message.
    if (CCNode* stamp = item->getDisabledImage()) {
        stamp->setIsVisible(false);
        setStamp(stamp);
    }
    // The blink may have been stopped halfway through a fade, so full opacity is put back.
    item->setOpacity(255);
    auto* icon = dynamic_cast<TodayAwardIcon*>(item->getChildByTag(TodayAwardIcon::kTag));
    // START is already visible by now, so an early return here or below never holds the player.
    if (!icon)
        return;
    icon->setIsVisible(true);
    // Without a message no box opens, showStamp is not called and the stamp stays hidden.
    if (icon->getText().empty())
        return;
    // The day's message is the server's text, shown as it came.
    CPAlert* alert =
        CPAlert::create(icon->getText().c_str(), getLocalizedString("恭喜你!").c_str(), CPAlert::kOneButton);
    alert->setTarget(this, menu_selector(TodayAwardLayer::showStamp));
    alert->show();
}

void TodayAwardLayer::showStamp(CCObject*) {
    // Nothing to stamp until onCollect has kept a picture.
    if (!m_pStamp)
        return;
    m_pStamp->setIsVisible(true);
    // The stamp shrinks from three times its size to its own in 0.05 seconds while fading in. The
    // exponential ease leaves most of the movement to the end, which gives the look of a blow.
    m_pStamp->setScale(3);
    m_pStamp->runAction(
        CCSpawn::actionOneTwo(CCEaseExponentialIn::actionWithAction(CCScaleTo::actionWithDuration(0.05f, 1)),
                              CCFadeIn::actionWithDuration(0.05f)));
}

void TodayAwardLayer::onStart(CCObject*) {
    SoundManager::instance()->playEffect4();
    HLProgressHUD::shared()->show();
    MissionManager* missions = MissionManager::sharedManager();
    // Delegate and flag are both set before the request goes out, so even an answer given during
    // sendTaskAll finds them ready.
    missions->setDelegate(this);
    m_bAwaitingTaskList = true;
    sendTaskAll(missions);
}

void TodayAwardLayer::onTaskListLoaded() {
    // Cleared before entering the game, so an onExit that follows from enterGame no longer
    // withdraws the delegate.
    m_bAwaitingTaskList = false;
    TelCom::shared()->enterGame();
    HLProgressHUD::shared()->hide();
}

void TodayAwardLayer::onExit() {
    // Leaving while the list is still awaited withdraws the layer, so a late answer does not act
    // on a screen that is gone. Outside that wait the manager is left alone, as its delegate may
    // be another object.
    if (m_bAwaitingTaskList) {
        m_bAwaitingTaskList = false;
        MissionManager::sharedManager()->forgetDelegate(this);
    }
    CCLayer::onExit();
}

void TodayAwardLayer::setStamp(CCNode* stamp) {
    // Retain comes before release, so passing the node already held does not free it.
    if (stamp)
        stamp->retain();
    if (m_pStamp)
        m_pStamp->release();
    m_pStamp = stamp;
}

void TodayAwardLayer::setBackground(CCSprite* background) {
    if (background)
        background->retain();
    if (m_pBackground)
        m_pBackground->release();
    m_pBackground = background;
}
