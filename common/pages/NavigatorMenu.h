#pragma once
// NavigatorMenu: the tab bar at the bottom of the menu side. One background
// picture with the six buttons drawn in it, a badge counting the new cards
// ("kGetNewCardKey"), and a touch box (640 x 170 design units, priority -129)
// that turns a tap's x into a tab number and asks the navigator to switch;
// a switch that happened plays the button sound. A node drawn over the bar
// (the scene's tip marquee) keeps the touches on it from the bar: a tap on
// the tip text switches no tab.
//
// Ownership: it retains its badge and the covering node; the game scene is
// not retained. Main thread only.
#include "common/pages/SwallowTouchesLayer.h"

class QMSprite;

class NavigatorMenu : public SwallowTouchesLayer {
public:
    static constexpr int kTouchPriority = -129;

    // A new autoreleased bar for the game scene, registered as the navigator's menu.
    static NavigatorMenu* create(CCNode* gameScene);
    ~NavigatorMenu() override;

    // Claims a touch inside the bar's box and off the covering node.
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void onTap(CCTouch* touch) override;
    virtual QMSprite* getNewCardBadge() { return m_newCardBadge; }
    // Retains the new badge, releases the old one.
    virtual void setNewCardBadge(QMSprite* badge);
    // The node drawn over part of the bar, or null; retained.
    void setCoveringNode(CCNode* node);
    CCNode* getCoveringNode() const { return m_coveringNode; }

    // The tab under a tap at x (GL points, already halved on a pad); 6 and more
    // lie beyond the sixth button.
    static int tabAtX(float x);

private:
    NavigatorMenu() = default;
    bool build(CCNode* gameScene);

    CCNode* m_gameScene = nullptr;
    QMSprite* m_newCardBadge = nullptr;
    CCNode* m_coveringNode = nullptr;
};
