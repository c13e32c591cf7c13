#pragma once
// Userinfo: the header bar at the top of every menu screen: the player's class
// icon, nickname, level, gems, coins (a counting label), experience bar,
// stamina "power/max" with its bar, and the countdown to the next stamina
// point. It also receives two share results: the microblog share of the card
// team (SharedDelegate) and the reward claimed for it (HLShareRewardManager).
//
// One header at a time, made on first use (sharedUserinfo) from the session's
// kept player record and registered with the session registry, which refreshes
// it after replies. The menu scene attaches it (attachTo) and purges it when
// the menus are left (purgeUserinfo, also run by the world reset). The stamina
// count (PowerClock) outlives the header, so the next header goes on counting;
// the seconds no tick ran are caught up from the record's "userInfo_powerTimer",
// which a purge stamps with the server clock.
//
// When a task result waits to be shown, the header is made from the player
// record of before the task (the result screens move it to the new values);
// the record of after the task is kept for them.
//
// Ownership: the header retains its layer; every other node is a child of the
// layer. Not thread-safe: main thread only.
#include <string>

#include "services/SharedDelegate.h"
#include "common/header/HLShareRewardManager.h"
#include "engine/support/CCObject.h"
#include "net/json/JSONNode.h"
#include "net/session/TelCom.h"

class CCAction;
class CCLabelTTF;
class CCNode;
class CCProgressTimer;
class CCSprite;
class DValueLabel_TTF;
class ZTMarquee;

class Userinfo : public CCObject,
                 public HLShareRewardManagerDelegate,
                 public SharedDelegate,
                 public SessionHeaderBar {
public:
    // The header's z order in its parent.
    static constexpr int kHeaderZOrder = 4;
    // The share occasion of the card team's microblog share.
    static constexpr int kTeamShareOccasion = 2;

    // The header, made on first use; every call registers it with the session
    // registry. Never null (a missing picture leaves that node out, logged).
    static Userinfo* sharedUserinfo();
    static bool hasSharedUserinfo();
    // Stamps the stamina timer, stops the tick, drops the header (the layer
    // leaves the screen with its parent). Nothing when there is none.
    static void purgeUserinfo();
    // The kept record's "userInfo_powerTimer" := the server clock now.
    static void savePowerTimer();

    ~Userinfo() override;

    // The tick (every second while attached): stamina and countdown.
    void update(float dt) override;
    virtual CCSprite* getHeaderLayer() { return m_headerLayer; }
    // Retains the new layer, releases the old one.
    virtual void setHeaderLayer(CCSprite* layer);
    // The user/shareGift claim's reply (onShareGiftReceived).
    void onShareRewardDone() override;
    // The card team's microblog share ended.
    void onShareResult(int tag, bool success) override;

    // Moves the header onto parent (z 4, top left at (0, 960)) and restarts the tick.
    void attachTo(CCNode* parent);
    // From the kept record: nickname, gems, coins (counted), experience; with
    // withPower 1 the stamina is caught up too. Level and class stay.
    void refresh(int withPower) override;

    void setNick(const char* nick);
    // n >= 0 shows n; a negative n is a level-up: the shown level + 1 at once,
    // the experience bar empty half a second later.
    void setLevel(int level);
    void setGems(int gems);
    // Counts the coins from the shown value to n over two seconds.
    void setCoins(int coins);
    // "userInfo_Exp" += delta in the kept record (from 0 when missing), then the bar.
    void addExp(int delta);
    // The experience bar moves (0.3 s) to the record's percentage.
    void updateExpBar(const JSONNode& record);
    void runExpBarAction(CCAction* action);

    // Stamina: a mission's cost, a level-up's new maximum, the catch-up from
    // the record (after the background, a header re-creation, refresh(1)).
    void spendPower(int n);
    void raisePowerMax(int delta);
    void initPower(const JSONNode& record);

    // The marquee the menu scene gives for tips (not retained; cleared by the
    // scene and by purge).
    ZTMarquee* getTipMarquee() const { return m_tipMarquee; }
    void setTipMarquee(ZTMarquee* marquee) { m_tipMarquee = marquee; }
    // Shows the one text in the marquee, when there is one.
    void showTip(const std::string& text);

    // The nodes, for the screens that move them and for tests.
    CCSprite* getClassIcon() const { return m_classIcon; }
    CCLabelTTF* getNickLabel() const { return m_nickLabel; }
    CCLabelTTF* getLevelLabel() const { return m_levelLabel; }
    CCLabelTTF* getGemsLabel() const { return m_gemsLabel; }
    DValueLabel_TTF* getCoinsLabel() const { return m_coinsLabel; }
    CCProgressTimer* getExpBar() const { return m_expBar; }
    CCLabelTTF* getPowerLabel() const { return m_powerLabel; }
    CCLabelTTF* getTimeLabel() const { return m_timeLabel; }
    CCProgressTimer* getPowerBar() const { return m_powerBar; }

    // Percentages: (exp - baseExp) x 100 / (nextExp - baseExp), 0 for an empty span.
    static float expPercent(const JSONNode& record);
    // Seconds since the record's "userInfo_powerTimer" on the server clock; 0
    // when the stamp is missing or unreadable.
    static long long secondsSincePowerTimer(const JSONNode& record);
    // The class icon's frame for "userInfo_Class".
    static const char* classIconFrame(int playerClass);

private:
    Userinfo() = default;
    bool init();
    void build(const JSONNode& record);
    void showPower();
    void showCountdown();
    void writeRecordPower();
    void runPowerBar(float seconds, float percent);
    void emptyExpBar();

    CCSprite* m_headerLayer = nullptr;
    ZTMarquee* m_tipMarquee = nullptr;
    CCSprite* m_classIcon = nullptr;
    CCLabelTTF* m_nickLabel = nullptr;
    CCLabelTTF* m_levelLabel = nullptr;
    CCLabelTTF* m_gemsLabel = nullptr;
    DValueLabel_TTF* m_coinsLabel = nullptr;
    CCProgressTimer* m_expBar = nullptr;
    CCLabelTTF* m_powerLabel = nullptr;
    CCLabelTTF* m_timeLabel = nullptr;
    CCProgressTimer* m_powerBar = nullptr;
    // A reward claim runs behind the waiting indicator.
    bool m_claimPending = false;
};

// Shows the text as a tip in the header bar when a header exists; the code is
// not used.
void showHeaderTip(const char* text, int code);
