#pragma once
// PersonDetial: the player's profile ("个人信息"), pushed from the menu page. One
// panel of the player's values from the session's player record and the card
// collection: ID (with Copy), nickname (with Edit, which pushes the nickname
// change), level, the experience still needed with the level's progress bar,
// the leader's picture, friendship points, friends, coins, cards, and the
// team's total HP and cost; the invitation bar below. It sends nothing.
//
// The nickname is read again every time the page appears (after a change);
// the other values keep what they showed when the page was built. A nickname
// wider than its room left of the Edit button is shrunk to fit it.
//
// Bad input: a record whose next level's experience is not above the level's
// start shows the bar full once the experience reaches it (else empty), never
// a division by zero; a missing level shows "-"; no leader shows no picture.
//
// Main thread only.
#include <string>

#include "common/ShownFigures.h"
#include "common/pages/NavigatorView.h"
#include "net/json/JSONNode.h"

class CCLabelTTF;
class CCProgressTimer;
class CCSprite;

class PersonDetial : public NavigatorView {
public:
    // A new autoreleased page on the group; null when init fails.
    static PersonDetial* create(NavigatorViewGroup* group);

    void buildContent() override;
    // The page's tip, then the current nickname.
    void viewWillAppear() override;
    // The microblog shares are prepared while the page is on screen.
    void onEnter() override;
    void onExit() override;

    void onCopy(CCObject* sender);
    void onEdit(CCObject* sender);

    // The level's progress in percent, 0 to 100.
    static float levelProgress(const JSONNode& record);
    // The experience still needed for the next level, never below 0.
    static long long experienceNeeded(const JSONNode& record);
    // "count/maximum", each shown as its kind of figure.
    static std::string pairText(long long count, long long maximum, FigureKind kind);

    CCLabelTTF* getNickLabel() const { return m_nickLabel; }
    CCProgressTimer* getExperienceBar() const { return m_bar; }
    CCSprite* getPanel() const { return m_panel; }

private:
    PersonDetial() = default;
    CCSprite* buildInfoPanel();
    void fitNickname();

    CCLabelTTF* m_nickLabel = nullptr; // a child of the panel
    CCProgressTimer* m_bar = nullptr;  // a child of the panel
    CCSprite* m_panel = nullptr;       // a child of the page's row
};
