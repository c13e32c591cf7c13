#include "missions/MissionPageLinks.h"

#include "engine/support/CCLog.h"

// Until the header bar, the menu scene and the card screens are merged these
// links only say what they would have done.

void missionSpendStamina(int cost) {
    CCLOG("mission pages: the header would spend %d stamina", cost);
}

void missionEnterBattle(MissionInfo*) {
    CCLOG("mission pages: the battle would be entered");
}

void missionShowHeaderTip(const std::string&) {}

bool missionBattleLayerExists() {
    return false;
}

NavigatorView* missionWarehouseFullPage(NavigatorViewGroup*) {
    return nullptr;
}

NavigatorView* missionStaminaRefillPage(NavigatorViewGroup*, const JSONNode&) {
    return nullptr;
}

void missionShowHelperOverview(NavigatorView*, const JSONNode&, const std::string&, CCCallFunc*) {}

void missionShowCardDetail(CardAttributes*, NavigatorView*) {}
