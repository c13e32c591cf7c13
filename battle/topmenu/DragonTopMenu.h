#pragma once
// DragonTopMenu: the bar across the top of the battle: the coins earned so
// far in the mission, the card-box chest with the number of boxes dropped so
// far, and the stop button that opens the pause menu.
//
// The battle layer builds it once (a child of its root node, z-order and tag
// 16), shows the mission's earnings with refresh at the start, and forwards
// the enemies' coins (addCoins) and each box reaching the bar (addBoxes, 1).
//
// The stop button opens the pause menu only during the player's turn: the
// pause menu is closed (DragonViewHost::isPauseMenuClosed), no tutorial runs
// (DragonNovice::isPauseAllowed), the team has control
// (DPlayerTroopManager::hasControl) and no finger is dragging a gem. It never
// creates a battle singleton to find out.
//
// Positions are design pixels within the bar. The bar retains its stop item
// (setStopItem); the labels and chest are children. Main thread only.
#include "engine/sprites/CCSprite.h"

class CCMenuItemSprite;
class DCardBox;
class DValueLabel_Atlas;
class MissionInfo;

class DragonTopMenu : public CCSprite {
public:
    // The bar, fully built, hanging from the top edge of the 640 x 960 design.
    // Null when its background frame cannot be had.
    static DragonTopMenu* create();
    ~DragonTopMenu() override;

    virtual CCMenuItemSprite* getStopItem() { return m_stopItem; }
    // Retains the new item, releases the old.
    virtual void setStopItem(CCMenuItemSprite* item);

    // The mission's earned coins and dropped boxes (the chest jiggles when
    // there is at least one). Null shows 0 and 0.
    void refresh(MissionInfo* mission);
    // The coin label counts on by amount over 0.675 s.
    void addCoins(int amount);
    // The box label's number plus amount; the chest jiggles when above 0.
    void addBoxes(int amount);
    // The stop button's selector.
    void onStop(CCObject* sender);
    // Whether a stop tap would open the pause menu now.
    static bool canPause();

    DValueLabel_Atlas* getCoinLabel() const { return m_coinLabel; }
    DValueLabel_Atlas* getBoxLabel() const { return m_boxLabel; }
    DCardBox* getCardBox() const { return m_cardBox; }

private:
    bool build();

    DValueLabel_Atlas* m_coinLabel = nullptr;
    CCMenuItemSprite* m_stopItem = nullptr;
    DValueLabel_Atlas* m_boxLabel = nullptr;
    DCardBox* m_cardBox = nullptr;
};
