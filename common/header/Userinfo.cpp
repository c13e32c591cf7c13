/*
 * Builds and drives the one header bar the screens share. build() makes its labels, icons and bars
 * from the player record, and attachTo() hangs the same layer on a screen and starts the
 * one-second timer. Stamina comes from PowerClock, which outlives the header: update() ticks it
 * and writes each new point to the record. The other figures change when refresh() or a setter is
 * called. Parts that could not be made stay null, so they are tested before use. purgeUserinfo()
 * stamps the record before it lets the header go, which lets the next one count the seconds in
 * between.
 */
#include "common/header/Userinfo.h"

#include <GLES/gl.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "common/GameLayerHooks.h"
#include "common/SaturateToInt.h"
#include "common/ShownFigures.h"
#include "common/header/PowerClock.h"
#include "common/popups/CCPopBox.h"
#include "common/popups/HLProgressHUD.h"
#include "common/widgets/DValueLabel_TTF.h"
#include "common/widgets/ScreenUtilities.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "common/widgets/ZTMarquee.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCProgressTo.h"
#include "engine/director/CCDirector.h"
#include "engine/director/CCScheduler.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/misc/CCProgressTimer.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCWorldReset.h"
#include "net/json/ReplyNumber.h"
#include "net/records/PlayerRecord.h"
#include "net/resources/LocalizedStrings.h"
#include "services/PlatformServices.h"

namespace {

// Holds the reference that new gave; purgeUserinfo() is where it is released.
Userinfo* s_userinfo = nullptr;

constexpr const char* kHomeSheet = "HomePage.plist";
constexpr const char* kClassSheet = "DragonItems.plist";
constexpr const char* kPopBoxButton = "btn_180X70_green.png";
constexpr int kFontSize = 24;
// The figures are shown as their kinds are on every screen: the coins' place
// (from the screen's edge to the stamina icon) and the gems' (from the
// stamina count to the edge) each hold "99,999,999" of 24 px Courier, the
// stamina's, between the countdown and the gems, "999/999", the level's
// "999".
constexpr float kLevelUpEmptyDelay = 0.5f;
constexpr float kCoinCountSeconds = 2.0f;
constexpr float kExpBarSeconds = 0.3f;
constexpr float kTickBarSeconds = 0.5f;
constexpr float kPowerBarSeconds = 0.7f;
// The bar rests just short of full while nothing is counted.
constexpr float kRestingPercent = 99.9f;
// Equal to what PowerClock::percent() gives above 99, so a bar filled by a tick and one filled by
// a refresh stop at the same place.
constexpr float kFullPercent = 99.5f;

const ccColor3B kYellow{255, 255, 0};
const ccColor3B kCyan{1, 254, 255};
const ccColor3B kWhite{255, 255, 255};
// The stamina bar runs under the countdown rather than behind it: both on
// the top row, the digits would be written over the bar.
constexpr float kPowerBarBelowTop = 42;

// Digits drawn over the dark frame: added light rather than covering it.
void useAddedLight(CCLabelTTF* label) {
    if (label)
        label->setBlendFunc(ccBlendFunc{GL_SRC_ALPHA, GL_DST_ALPHA});
}

std::string powerText(const PowerClock& clock) {
    return shownFigure(clock.power, FigureKind::Stamina) + "/" +
           shownFigure(clock.powerMax, FigureKind::Stamina);
}

// Replaces a member of the kept record (the record keeps no order of members).
void replaceMember(JSONNode& record, const char* name, const JSONNode& value) {
    // The old member goes first, since pushing alone could leave two members of the same name.
    record.erase(name);
    record.push_back(name, value);
}

// The localized text with its one "%s" filled: the texts come from a table,
// so they are never used as a format.
std::string fillText(std::string text, const std::string& value) {
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

} // namespace

Userinfo* Userinfo::sharedUserinfo() {
    if (!s_userinfo) {
        TelCom* session = TelCom::shared();
        if (gameHasSavedTaskResult()) {
            // The result screens show the task's gains from the record of
            // before it; the new record waits for them.
            gameSaveUserInfoAfter(session->getUserInfo());
            const JSONNode before = gameLoadUserInfoBefore();
            // A missing or empty earlier record is passed over, and the header is then built from
            // the record the session already has.
            if ((before.isObject() || before.isArray()) && !before.empty())
                session->setUserInfo(before);
        }
        Userinfo* header = new Userinfo();
        header->init();
        s_userinfo = header;
        ccRegisterWorldPurge("Userinfo", kCCPurgeCommon, &Userinfo::purgeUserinfo);
    }
    // Done on each call and not only at creation, so the session gets the header back even if its
    // pointer was changed since.
    TelCom::shared()->setHeaderBar(s_userinfo);
    return s_userinfo;
}

bool Userinfo::hasSharedUserinfo() {
    return s_userinfo != nullptr;
}

void Userinfo::purgeUserinfo() {
    Userinfo* header = s_userinfo;
    if (!header)
        return;
    // The stamp tells the next header how long no tick ran: build() turns it into the elapsed
    // seconds for PowerClock::catchUp().
    savePowerTimer();
    // Cleared before release(), so hasSharedUserinfo() already answers false if the destructor
    // runs there.
    s_userinfo = nullptr;
    header->m_tipMarquee = nullptr;
    // The scheduler's own reference would otherwise keep the header alive, and ticking, after the
    // release below.
    CCScheduler::sharedScheduler()->unscheduleAllSelectorsForTarget(header);
    header->release();
}

void Userinfo::savePowerTimer() {
    JSONNode record = TelCom::shared()->getUserInfo();
    if (!record.isObject())
        return;
    // The server time is cut to whole seconds: 1000.9 is stored as 1000.
    replaceMember(record, "userInfo_powerTimer",
                  JSONNode(static_cast<long long>(TelCom::shared()->getServerTime())));
}

Userinfo::~Userinfo() {
    // No timer is left: the scheduler retains the header while it ticks.
    m_tipMarquee = nullptr;
    // The layer may stay on screen a little longer (the menus fade out): the
    // level-up's delayed call names this header, so it must not outlive it.
    if (m_levelLabel)
        m_levelLabel->stopAllActions();
    if (m_claimPending) {
        // Told nothing once gone, so the indicator comes down here.
        HLShareRewardManager::sharedManager()->forgetRequester(this);
        HLProgressHUD::shared()->hide();
    }
    // The session may already point at a newer header, which must keep its place when this one is
    // destroyed late.
    if (TelCom::shared()->getHeaderBar() == this)
        TelCom::shared()->setHeaderBar(nullptr);
    setHeaderLayer(nullptr);
}

// The layer is retained here because it has no parent between two screens. Passing null, as the
// destructor does, just drops the reference; a parent that still holds the layer keeps it on
// screen.
void Userinfo::setHeaderLayer(CCSprite* layer) {
    if (layer == m_headerLayer)
        return;
    CC_SAFE_RETAIN(layer);
    CC_SAFE_RELEASE(m_headerLayer);
    m_headerLayer = layer;
}

bool Userinfo::init() {
    build(TelCom::shared()->getUserInfo());
    return true;
}

// The class number is not the frame number: class 2 takes frame 0, and every value other than 1
// and 2 takes frame 2, so there is always a name to look up.
const char* Userinfo::classIconFrame(int playerClass) {
    switch (playerClass) {
    case 1:
        return "DragonItem_1.png";
    case 2:
        return "DragonItem_0.png";
    default:
        return "DragonItem_2.png";
    }
}

void Userinfo::build(const JSONNode& record) {
    CCSpriteFrame* background = getSpriteFrameWithPlist("newhead_bg.png", kHomeSheet);
    CCSprite* layer = background ? CCSprite::spriteWithSpriteFrame(background) : nullptr;
    if (!layer) {
        CCLOGERROR("Userinfo: the header's background cannot be had; the header shows without it");
        // An empty sprite still serves as the parent of the labels and bars, so the rest of
        // build() runs unchanged.
        layer = CCSprite::spriteWithTexture(nullptr, CCRect(0, 0, 0, 0));
    }
    setHeaderLayer(layer);
    // Heights are measured down from the layer's top edge, which attachTo() puts at 960. A label
    // at h - 24 therefore lands at 936 on the screen whatever the height is, even 0 for the empty
    // sprite.
    const float h = layer->getContentSizeInPixels().height;
    const float fontSize = float(kFontSize);

    if (CCSpriteFrame* frame = getSpriteFrameWithPlist(classIconFrame(getUserClass(record)), kClassSheet)) {
        m_classIcon = CCSprite::spriteWithSpriteFrame(frame);
        m_classIcon->setScale(0.45f);
        m_classIcon->setAnchorPoint(CCPoint(0.5f, 0.5f));
        m_classIcon->setPositionInPixels(36, h - 70);
        layer->addChild(m_classIcon, 0);
    }
    if (CCSpriteFrame* frame = getSpriteFrameWithPlist("newhead_energyIcon.png", kHomeSheet)) {
        CCSprite* icon = CCSprite::spriteWithSpriteFrame(frame);
        icon->setAnchorPoint(CCPoint(0, 0.5f));
        icon->setPositionInPixels(175, h - 24);
        layer->addChild(icon, 1);
    }
    m_nickLabel = createLabel(getUserNick(record).c_str(), "Helvetica-Bold", kFontSize, CCPoint(0.5f, 0.5f),
                              CCPoint(320, h - 85), kWhite);
    if (m_nickLabel)
        layer->addChild(m_nickLabel, 0);
    m_levelLabel = createLabel(shownFigure(getUserLevel(record), FigureKind::PlayerLevel).c_str(),
                               "Courier-Bold", kFontSize, CCPoint(0, 0.5f), CCPoint(480, h - 60), kYellow);
    useAddedLight(m_levelLabel);
    if (m_levelLabel)
        layer->addChild(m_levelLabel, 0);
    // Anchored at its right end, so a longer figure grows to the left and not over the screen's
    // edge. The coins and the stamina count are placed the same way.
    m_gemsLabel =
        createLabel(formatGroupedNumber(shownFigureValue(getUserGems(record), FigureKind::Gems)).c_str(),
                    "Courier-Bold", kFontSize, CCPoint(1, 0.5f), CCPoint(624, h - 24), kCyan);
    useAddedLight(m_gemsLabel);
    if (m_gemsLabel)
        layer->addChild(m_gemsLabel, 0);
    // The size is given in pixels, so with a content scale of 2 the label is asked for size 12.
    m_coinsLabel = DValueLabel_TTF::create("", "Courier-Bold", fontSize / CC_CONTENT_SCALE_FACTOR());
    if (m_coinsLabel) {
        m_coinsLabel->countByGrouped(0, nullptr, nullptr, nullptr); // digits grouped from the start
        // Set outright, so a new header shows its coins at once; setCoins() is what makes them
        // count up or down.
        m_coinsLabel->setValue(static_cast<int>(shownFigureValue(getUserCoins(record), FigureKind::Coins)));
        m_coinsLabel->setAnchorPoint(CCPoint(1, 0.5f));
        m_coinsLabel->setPositionInPixels(153, h - 24);
        m_coinsLabel->setColor(kYellow);
        useAddedLight(m_coinsLabel);
        layer->addChild(m_coinsLabel, 0);
    }

    // Stamina: the first header of the run takes the record as it stands;
    // a later one catches up the seconds no tick ran.
    PowerClock& clock = PowerClock::shared();
    const long long elapsed = secondsSincePowerTimer(record);
    if (clock.creations == 0) {
        clock.startFirst(getUserPower(record), getUserPowerMax(record), elapsed);
    } else {
        // With 50 of 60 points, 5500 seconds left and 700 seconds away, the countdown passes one
        // mark, 5400: stamina becomes 51 and 4800 seconds remain. The mark at 4800 is paid by the
        // next tick.
        clock.catchUp(getUserPower(record), getUserPowerMax(record), elapsed);
        // Stored at once: the next catch-up starts from the record's figure, and the marks already
        // passed would not be counted again, so these points would be lost.
        writeRecordPower();
    }
    // Counts the headers built, not the calls for them. Once it is above 0, build() continues the
    // clock instead of starting it from the record.
    ++clock.creations;

    m_powerLabel = createLabel(powerText(clock).c_str(), "Courier-Bold", kFontSize, CCPoint(1, 0.5f),
                               CCPoint(460, h - 24), kWhite);
    useAddedLight(m_powerLabel);
    if (m_powerLabel)
        layer->addChild(m_powerLabel, 1);
    if (CCSpriteFrame* frame = getSpriteFrameWithPlist("newhead_expBar.png", kHomeSheet)) {
        m_expBar = CCProgressTimer::progressWithSpriteFrame(frame);
        m_expBar->setType(kCCProgressTimerTypeHorizontalBarLR);
        m_expBar->setAnchorPoint(CCPoint(0, 0.5f));
        m_expBar->setPositionInPixels(205, h - 60);
        m_expBar->setPercentage(expPercent(record));
        layer->addChild(m_expBar, 0);
    }
    m_timeLabel = createLabel(clock.countdownText().c_str(), "Courier-Bold", kFontSize, CCPoint(0, 0.5f),
                              CCPoint(210, h - 24), kWhite);
    useAddedLight(m_timeLabel);
    if (m_timeLabel)
        layer->addChild(m_timeLabel, 1);
    // Added last but at order 0, so it draws beneath the energy icon, the stamina count and the
    // countdown, which are at order 1.
    if (CCSpriteFrame* frame = getSpriteFrameWithPlist("newhead_energyBar.png", kHomeSheet)) {
        m_powerBar = CCProgressTimer::progressWithSpriteFrame(frame);
        m_powerBar->setType(kCCProgressTimerTypeHorizontalBarLR);
        m_powerBar->setAnchorPoint(CCPoint(0, 0.5f));
        m_powerBar->setPositionInPixels(175, h - kPowerBarBelowTop);
        m_powerBar->setPercentage(clock.percent());
        layer->addChild(m_powerBar, 0);
    }
    // At full stamina the label was made with "TIME 00:00", since a countdown of -1 is read as 0;
    // this hides it.
    showCountdown();
}

void Userinfo::attachTo(CCNode* parent) {
    if (!parent || !m_headerLayer)
        return;
    // Passing false keeps the layer's running actions through the move, such as a bar still
    // filling, and m_headerLayer's reference keeps the layer alive while it has no parent.
    m_headerLayer->removeFromParentAndCleanup(false);
    m_headerLayer->setAnchorPoint(CCPoint(0, 1));
    m_headerLayer->setPositionInPixels(0, 960);
    parent->addChild(m_headerLayer, kHeaderZOrder);
    CCScheduler* scheduler = CCScheduler::sharedScheduler();
    // However often the header moves, one timer is left. PowerClock takes each tick for one
    // second, so a second timer would bring stamina too fast.
    scheduler->unscheduleAllSelectorsForTarget(this);
    scheduler->scheduleSelector(schedule_selector(Userinfo::update), this, 1.0f, false);
}

void Userinfo::update(float) {
    if (!m_timeLabel)
        return;
    PowerClock& clock = PowerClock::shared();
    // The text shows the countdown this tick started from.
    const int shownCountdown = clock.countdown;
    switch (clock.tick()) {
    // The clock is full or not counting. The bar is set directly, without an action, because this
    // happens again on each idle tick.
    case PowerClock::Tick::Idle:
        if (m_powerBar)
            m_powerBar->setPercentage(kRestingPercent);
        return;
    case PowerClock::Tick::Full:
        writeRecordPower();
        showPower();
        m_timeLabel->setIsVisible(false);
        // The move takes 0.5 s and so is over before the next tick, which finds the clock full,
        // reports Idle and sets the bar to 99.9.
        runPowerBar(kTickBarSeconds, kFullPercent);
        return;
    case PowerClock::Tick::Point:
        writeRecordPower();
        showPower();
        [[fallthrough]];
    case PowerClock::Tick::Counted:
        runPowerBar(kTickBarSeconds, clock.percent());
        // When the countdown stands at 600, the tick brings the point and leaves 599, while the
        // text shows "TIME 00:00"; the tick after it shows "TIME 09:59".
        m_timeLabel->setString(PowerClock::countdownText(shownCountdown).c_str());
        return;
    }
}

// Stamina is read again only when withPower is exactly 1; any other value leaves the clock and its
// labels as they are. The level label is not touched here, so a new level has to go through
// setLevel().
void Userinfo::refresh(int withPower) {
    JSONNode record = TelCom::shared()->getUserInfo();
    setNick(getUserNick(record).c_str());
    setGems(getUserGems(record));
    setCoins(getUserCoins(record));
    updateExpBar(record);
    if (withPower == 1)
        initPower(record);
}

void Userinfo::setNick(const char* nick) {
    if (m_nickLabel)
        m_nickLabel->setString(nick ? nick : "");
}

// A level of 0 or more is shown as given. A negative one means "one level up" from what the label
// shows and also empties the experience bar.
void Userinfo::setLevel(int level) {
    if (!m_levelLabel)
        return;
    if (level >= 0) {
        m_levelLabel->setString(shownFigure(level, FigureKind::PlayerLevel).c_str());
        return;
    }
    // The label's own text serves as the current level: "41" is read as 41 and becomes 42.
    const int shown = std::atoi(m_levelLabel->getString());
    m_levelLabel->setString(shownFigure(shown + 1LL, FigureKind::PlayerLevel).c_str());
    // The delay of 0.5 s outlasts the 0.3 s that updateExpBar() takes, so a fill started at the
    // same moment is seen to end before the bar drops to 0.
    m_levelLabel->runAction(CCSequence::actionOneTwo(
        CCDelayTime::actionWithDuration(kLevelUpEmptyDelay),
        CCCallFunc::actionWithTarget(this, callfunc_selector(Userinfo::emptyExpBar))));
}

void Userinfo::emptyExpBar() {
    if (m_expBar)
        m_expBar->setPercentage(0);
}

void Userinfo::setGems(int gems) {
    if (m_gemsLabel)
        m_gemsLabel->setString(formatGroupedNumber(shownFigureValue(gems, FigureKind::Gems)).c_str());
}

void Userinfo::setCoins(int coins) {
    if (!m_coinsLabel)
        return;
    // A count still running ends on its target first, so the new count
    // starts from there and ends on coins.
    m_coinsLabel->stopCount();
    // Brought to the figure that may be shown before the difference is taken, so the count ends on
    // that figure.
    coins = static_cast<int>(shownFigureValue(coins, FigureKind::Coins));
    float seconds = kCoinCountSeconds;
    // The label counts by a difference, not to a target: from 1500 to 1200 it is given -300. The
    // subtraction is done in long long, since two ints far apart can differ by more than an int
    // holds.
    m_coinsLabel->countByGrouped(saturateToInt(static_cast<long long>(coins) - m_coinsLabel->getBaseValue()),
                                 &seconds, nullptr, nullptr);
}

void Userinfo::addExp(int delta) {
    JSONNode record = TelCom::shared()->getUserInfo();
    if (!record.isObject())
        return;
    // Experience a reply grants is checked with the sum before it is stored.
    const std::optional<long long> exp =
        checkedReplySum(getUserExp(record), delta, "user info userInfo_Exp", 0, INT_MAX);
    // No value means the sum was refused; the record and the bar then both stay as they were.
    if (!exp)
        return;
    replaceMember(record, "userInfo_Exp", JSONNode(*exp));
    updateExpBar(record);
}

// Experience is 64-bit; the bound keeps its percentage's products exact.
constexpr long long kMaxExp = 1LL << 50;

// The share of the present level that is done, not of all experience: with base 1000, next 1500
// and 1200 earned it is 200 * 100 / 500 = 40.
float Userinfo::expPercent(const JSONNode& record) {
    const long long exp = replyInt(record.find("userInfo_Exp"), "user info userInfo_Exp", 0, 0, kMaxExp);
    const long long base =
        replyInt(record.find("userInfo_baseExp"), "user info userInfo_baseExp", 0, 0, kMaxExp);
    const long long next =
        replyInt(record.find("userInfo_nextExp"), "user info userInfo_nextExp", 0, 0, kMaxExp);
    // Guards the division below. It also covers a record with neither bound, where both fall back
    // to 0 and the bar shows empty.
    if (next == base)
        return 0.f;
    return static_cast<float>(static_cast<double>((exp - base) * 100) / static_cast<double>(next - base));
}

void Userinfo::updateExpBar(const JSONNode& record) {
    runExpBarAction(CCProgressTo::actionWithDuration(kExpBarSeconds, expPercent(record)));
}

void Userinfo::runExpBarAction(CCAction* action) {
    if (m_expBar && action)
        m_expBar->runAction(action);
}

// Gives 0 when the stamp is absent or cannot be read, so a bad record brings no points for time
// away.
long long Userinfo::secondsSincePowerTimer(const JSONNode& record) {
    const JSONNode stamp = record.find("userInfo_powerTimer");
    if (!stamp.exists())
        return 0;
    const std::string text = stamp.asString();
    char* end = nullptr;
    // strtod() sets errno on a range error but does not clear it on success, so an older error
    // would make a good stamp look bad.
    errno = 0;
    const double when = std::strtod(text.c_str(), &end);
    // An end pointer still at the start means no number was read. The last test turns away "inf"
    // and "nan", which strtod() accepts and which have no whole number of seconds.
    if (text.empty() || end == text.c_str() || errno != 0 || !std::isfinite(when))
        return 0;
    const double now = TelCom::shared()->getServerTime();
    // Rounded down: a stamp of 1000 read at 1605.2 gives 605. A stamp later than the server time
    // gives a negative number, which PowerClock takes as 0.
    return static_cast<long long>(std::floor(now - when));
}

// Replaces the figure only where the record already has one; a record without stamina does not
// gain the member here.
void Userinfo::writeRecordPower() {
    JSONNode record = TelCom::shared()->getUserInfo();
    if (record.has("userInfo_Power"))
        replaceMember(record, "userInfo_Power", JSONNode(PowerClock::shared().power));
}

void Userinfo::showPower() {
    if (m_powerLabel)
        m_powerLabel->setString(powerText(PowerClock::shared()).c_str());
}

// Sets the text before the label appears, so a label hidden since stamina was last full does not
// come back with its old time.
void Userinfo::showCountdown() {
    if (!m_timeLabel)
        return;
    const PowerClock& clock = PowerClock::shared();
    if (clock.counting()) {
        m_timeLabel->setString(clock.countdownText().c_str());
        m_timeLabel->setIsVisible(true);
    } else {
        m_timeLabel->setIsVisible(false);
    }
}

void Userinfo::runPowerBar(float seconds, float percent) {
    if (m_powerBar)
        m_powerBar->runAction(CCProgressTo::actionWithDuration(seconds, percent));
}

void Userinfo::initPower(const JSONNode& record) {
    PowerClock& clock = PowerClock::shared();
    // This comes first because the label, countdown and bar below all read the clock. If the clock
    // rested full and the record now says 55 of 60, stamped 100 seconds ago, the countdown becomes
    // 5 * 600 - 1 - 100 = 2899.
    clock.catchUp(getUserPower(record), getUserPowerMax(record), secondsSincePowerTimer(record));
    JSONNode kept = record;
    if (kept.has("userInfo_Power"))
        replaceMember(kept, "userInfo_Power", JSONNode(clock.power));
    showPower();
    showCountdown();
    runPowerBar(kPowerBarSeconds, clock.percent());
}

// Changes the clock and what is shown, but does not write the record's stamina. Spending 5 from a
// full 60 leaves 55 and a countdown of 2999, so the first point returns at mark 2400, on the 600th
// tick.
void Userinfo::spendPower(int n) {
    PowerClock& clock = PowerClock::shared();
    clock.spend(n);
    showPower();
    showCountdown();
    runPowerBar(kPowerBarSeconds, clock.percent());
}

void Userinfo::raisePowerMax(int delta) {
    PowerClock::shared().raiseMax(delta);
    showPower();
    // Stamina is full after a raise, so there is nothing to count down. The bar is left to
    // update(), whose next tick finds the clock full and sets it to 99.9.
    if (m_timeLabel)
        m_timeLabel->setIsVisible(false);
}

// The new text takes the place of the marquee's earlier ones, and with no marquee set the tip is
// dropped.
void Userinfo::showTip(const std::string& text) {
    if (m_tipMarquee)
        m_tipMarquee->setTexts({text});
}

void Userinfo::onShareResult(int, bool success) {
    if (success) {
        HLShareRewardManager* rewards = HLShareRewardManager::sharedManager();
        if (rewards->hasGift(kTeamShareOccasion)) {
            HLProgressHUD::shared()->show();
            // Set before the request, because onShareRewardDone() clears it: set afterwards, it
            // would stay on if the answer came within the call, and the destructor would take down
            // an indicator that is not its own.
            m_claimPending = true;
            rewards->requestShareGift(kTeamShareOccasion, this);
        } else if (CCPopBox* box = CCPopBox::create(
                       getLocalizedString("分享成功").c_str(),
                       getLocalizedString("每天和好友分享一次自己的战队，\n将有机会获得丰富奖励哦！").c_str(),
                       kPopBoxButton, nullptr, CCPopBox::kPlain, CCTextAlignmentCenter)) {
            box->show();
        }
    }
    // Reached after a failed post as well as a successful one, so each result closes the share
    // session.
    uninitSinaShare();
}

void Userinfo::onShareRewardDone() {
    m_claimPending = false;
    HLProgressHUD::shared()->hide();
    HLShareRewardManager* rewards = HLShareRewardManager::sharedManager();
    // A claim that won nothing ends here without a box; the indicator is already down.
    if (!rewards->lastClaimGranted())
        return;
    // Updates gems, coins and experience but passes 0, so the running stamina countdown is not
    // caught up again.
    refresh(0);
    const std::string reward = rewards->getRewardText(kTeamShareOccasion);
    // The reward on a line of its own, then the daily rule, centred under the title.
    const std::string message =
        fillText(getLocalizedString("恭喜您获得%s"), reward) + "\n" +
        fillText(getLocalizedString("每天的第一次和好友分享您的战队，\n将获得%s！"), reward);
    if (CCPopBox* box = CCPopBox::create(getLocalizedString("分享成功").c_str(), message.c_str(),
                                         kPopBoxButton, nullptr, CCPopBox::kPlain, CCTextAlignmentCenter))
        box->show();
}

void showHeaderTip(const char* text, int) {
    // Asked first because sharedUserinfo() would build a whole header just to show a tip.
    if (Userinfo::hasSharedUserinfo() && text)
        Userinfo::sharedUserinfo()->showTip(text);
}
