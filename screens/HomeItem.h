#pragma once
// HomeItem: the home page's one large item. From the bottom up: the menu of
// five buttons (missions, summon, team, social with its badge, system
// notices), the team totals (cost against the cost limit, HP, attack,
// recovery), the leader's large picture beside the other four team members,
// and the notice bar (the welcome texts or the gift message, with the gift
// icon and its badge). Buttons report their tag to the delegate; a team
// picture's tap opens that card's detail view on the owner page.
//
// It reads the card collection (team, totals, cost limit) and the session's
// counters and welcome texts (TelCom); it sends nothing. The refreshes do
// nothing while their nodes are missing.
//
// Ownership: the delegate is not retained; the node fields are retained
// (they are also children). Main thread only.
#include <cstddef>
#include <string>

#include "common/pages/NavigatorItem.h"

class CCLabelTTF;
class CCLayer;
class HomeItemDelegate;
class QMSprite;
class ZTMarquee;

class HomeItem : public NavigatorItem {
public:
    // Button tags: four ASCII characters, the first in the top byte.
    static constexpr int kTagMissions = 0x30303130;       // "0010"
    static constexpr int kTagSummon = 0x30303132;         // "0012"
    static constexpr int kTagTeam = 0x30303133;           // "0013"
    static constexpr int kTagSocial = 0x30303134;         // "0014"
    static constexpr int kTagSystemNotice = 0x30303135;   // "0015"
    static constexpr int kTagGiftBox = 0x30303136;        // "0016"
    static constexpr int kTagHelperRecordOk = 0x30303137; // "0017"
    static constexpr float kHeight = 505;
    static constexpr const char* kSheet = "HomePage.plist";

    HomeItem() = default;
    ~HomeItem() override;

    // An empty item, autoreleased; null when init fails.
    static HomeItem* create();
    // Builds the item for the page (its owner page).
    bool initWithPage(NavigatorView* page);

    // The leader's and the team's boxes again, from the current team.
    void refreshTeam();
    void updateNoticeBar();
    void refreshStats();
    void updateSocialBadge();

    // The text the notice bar shows for a gift count when there are no
    // welcome texts (four spaces first), and a badge's text for a count
    // ("" hides it, "20+" above 20).
    static std::string giftMessage(int gifts);
    static std::string badgeText(int count);
    // Welcome texts the notice bar scrolls, each in turn: a login names a few.
    static constexpr size_t kMostWelcomeTexts = 20;

    void onButton(CCObject* sender);
    void onTeamCardTapped(CCObject* picture);

    HomeItemDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(HomeItemDelegate* delegate) { m_delegate = delegate; }

    // The item's nodes; each setter retains the new node, then releases the old.
    QMSprite* getSocialBadge() const { return m_socialBadge; }
    void setSocialBadge(QMSprite* node);
    CCSprite* getNoticeBar() const { return m_noticeBar; }
    void setNoticeBar(CCSprite* node);
    CCSprite* getLeaderBox() const { return m_leaderBox; }
    void setLeaderBox(CCSprite* node);
    CCSprite* getTeamBox() const { return m_teamBox; }
    void setTeamBox(CCSprite* node);
    CCSprite* getInfoPanel() const { return m_infoPanel; }
    void setInfoPanel(CCSprite* node);
    ZTMarquee* getMarquee() const { return m_marquee; }
    void setMarquee(ZTMarquee* node);
    QMSprite* getGiftBadge() const { return m_giftBadge; }
    void setGiftBadge(QMSprite* node);
    CCLabelTTF* getAtkLabel() const { return m_atkLabel; }
    void setAtkLabel(CCLabelTTF* node);
    CCLabelTTF* getCostLabel() const { return m_costLabel; }
    void setCostLabel(CCLabelTTF* node);
    CCLabelTTF* getRecoverLabel() const { return m_recoverLabel; }
    void setRecoverLabel(CCLabelTTF* node);
    CCLabelTTF* getHpLabel() const { return m_hpLabel; }
    void setHpLabel(CCLabelTTF* node);

private:
    void buildMenu(CCLayer* layer);
    void buildInfoPanel(CCSprite* panel);
    void buildNoticeBar(CCSprite* bar);
    void buildLeaderBox(CCSprite* box);
    void buildTeamBox(CCSprite* box);

    HomeItemDelegate* m_delegate = nullptr;
    QMSprite* m_socialBadge = nullptr;
    CCSprite* m_noticeBar = nullptr;
    CCSprite* m_leaderBox = nullptr;
    CCSprite* m_teamBox = nullptr;
    CCSprite* m_infoPanel = nullptr;
    ZTMarquee* m_marquee = nullptr;
    QMSprite* m_giftBadge = nullptr;
    CCLabelTTF* m_atkLabel = nullptr;
    CCLabelTTF* m_costLabel = nullptr;
    CCLabelTTF* m_recoverLabel = nullptr;
    CCLabelTTF* m_hpLabel = nullptr;
};
