#pragma once
// What the mission pages use of the screens around them: the header bar, the
// menu scene's way into the battle, the card summary and detail views, the
// warehouse-full page and the shop's offer page. Kept in one place so that the
// pages read as their own flow. Main thread only.
#include <string>

#include "common/CardAttributes.h"
#include "net/json/JSONNode.h"

class CCCallFunc;
class MissionInfo;
class NavigatorView;
class NavigatorViewGroup;

// The header bar's stamina goes down by cost.
void missionSpendStamina(int cost);
// Leaves the menus for the battle of the mission.
void missionEnterBattle(MissionInfo* mission);
// A tip line in the header bar; nothing without a header.
void missionShowHeaderTip(const std::string& text);
// Whether a battle layer exists (a battle runs or is being built).
bool missionBattleLayerExists();
// The warehouse-full page of the group (autoreleased), or null.
NavigatorView* missionWarehouseFullPage(NavigatorViewGroup* group);
// The shop's offer page for the stamina refill offer (autoreleased), or null.
NavigatorView* missionStaminaRefillPage(NavigatorViewGroup* group, const JSONNode& offer);
// The card summary of a helper's leader card over page, titled with the
// helper's nickname, whose "选择" runs choose.
void missionShowHelperOverview(NavigatorView* page, const JSONNode& card, const std::string& nickname,
                               CCCallFunc* choose);
// The card detail view of card over page, without the experience bar.
void missionShowCardDetail(CardAttributes* card, NavigatorView* page);
