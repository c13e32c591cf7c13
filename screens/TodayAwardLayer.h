#pragma once
// The daily login reward, pushed over the start screen when a reward is due:
// the round's days in rows of five (collected days stamped, today's blinking,
// every fifth day's reward shown dimmed ahead), the round's period and the
// next one's, the reward picture and, once today's day is collected, START.
//
// Collecting sends nothing: it shows the day's reward, saves "hasGift" false
// at once (a restart does not offer the day again unless the server says a
// reward is due), shows START and, when the day has a message, a "恭喜你!"
// box whose OK stamps the day. START asks for the task list under the waiting
// indicator and enters the game; a failed task list leaves START to be tapped
// again.
//
// A record with no day to collect (no day list, or a count of 0 or past its
// days) shows what it can with START already up, so the player always gets
// into the game. Main thread only; while the task list runs the layer is the
// mission manager's delegate, and leaving withdraws it.
#include "engine/layers/CCLayer.h"
#include "missions/MissionManager.h"
#include "net/json/JSONNode.h"
#include "screens/DailyReward.h"

class CCButton;
class CCMenu;
class CCMenuItem;
class CCNode;
class CCScene;
class CCSprite;

class TodayAwardLayer : public CCLayer, public MissionManagerDelegate {
public:
    // Children of the background.
    enum { kTagStart = 10, kTagPanel = 11, kTagRewardPicture = 12, kTagRewardEnd = 13 };
    // Children of the panel.
    enum { kTagDays = 20, kTagPeriod = 21, kTagRound = 22, kTagNextRound = 23, kTagNextLabel = 24 };

    // A new scene holding a new screen of the record.
    static CCScene* scene(const JSONNode& loginGift);
    // Autoreleased; null when the layer cannot be made.
    static TodayAwardLayer* create(const JSONNode& loginGift);
    ~TodayAwardLayer() override;
    bool initWithLoginGift(const JSONNode& loginGift);
    void onExit() override;

    // Today's day item's action.
    void onCollect(CCObject* sender);
    // The stamp falls on the collected day (the message box's OK).
    void showStamp(CCObject* sender = nullptr);
    // START's action.
    void onStart(CCObject* sender = nullptr);
    // MissionManagerDelegate: into the game.
    void onTaskListLoaded() override;

    virtual CCNode* getStamp() const { return m_pStamp; }
    // Retains the stamp.
    virtual void setStamp(CCNode* stamp);
    virtual CCSprite* getBackground() const { return m_pBackground; }
    // Retains the background.
    virtual void setBackground(CCSprite* background);

    const DailyReward& getReward() const { return m_gift; }
    // The day items, in day order (children of the days menu); empty without days.
    CCMenuItem* getDayItem(int index) const;
    CCButton* getStartButton() const { return m_pStart; }

private:
    TodayAwardLayer() = default;
    void addTexts(CCSprite* panel);
    void addDays(CCSprite* panel);

    JSONNode m_record;                 // a copy of the record
    DailyReward m_gift;                // the record as read
    CCNode* m_pStamp = nullptr;        // retained
    CCSprite* m_pBackground = nullptr; // retained
    CCMenu* m_pDays = nullptr;         // a child of the panel
    CCButton* m_pStart = nullptr;      // a child of the background
    bool m_bAwaitingTaskList = false;
};
