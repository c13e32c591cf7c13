/*
 * Joins the mission pages to the header, the battle scene and the card screens through plain
 * functions. The first four forward to those screens; the rest return null or do nothing, so a
 * caller must take null as "no page to show".
 */
#include "missions/MissionPageLinks.h"

#include "battle/Dragon.h"
#include "common/header/Userinfo.h"
#include "common/scene/GameScene.h"
#include "engine/support/CCLog.h"

void missionSpendStamina(int cost) {
    if (Userinfo::hasSharedUserinfo())
        Userinfo::sharedUserinfo()->spendPower(cost);
}

void missionEnterBattle(MissionInfo* mission) {
    // A battle that cannot be made is only logged; the caller gets no result and stays where it
    // was.
    if (!GameScene::enterBattle(mission))
        CCLOGERROR("mission pages: the battle of the begun task could not be made");
}

void missionShowHeaderTip(const std::string& text) {
    showHeaderTip(text.c_str(), 0);
}

bool missionBattleLayerExists() {
    return !Dragon::noInstance();
}

// Until the card screens are merged these links only say what they would have
// done.

NavigatorView* missionWarehouseFullPage(NavigatorViewGroup*) {
    return nullptr;
}

NavigatorView* missionStaminaRefillPage(NavigatorViewGroup*, const JSONNode&) {
    return nullptr;
}

void missionShowHelperOverview(NavigatorView*, const JSONNode&, const std::string&, CCCallFunc*) {}

void missionShowCardDetail(CardAttributes*, NavigatorView*) {}
