/*
 * Takes the tutorial task from the mission manager's answer into its battle.
 * Novice::beginTutorialTask raises the waiting indicator and passes this object as delegate; both
 * answers lower it first. Success pays the stamina and enters the battle, while failure shows a
 * box whose OK leads through onRetry back to beginTutorialTask, for as many rounds as it takes.
 */
#include "game/tutorial/NoviceGameScene.h"

#include "game/tutorial/Novice.h"
#include "common/header/Userinfo.h"
#include "common/popups/CPAlert.h"
#include "common/popups/HLProgressHUD.h"
#include "common/scene/GameScene.h"
#include "engine/support/CCLog.h"
#include "game/missions/FailedReplyAlert.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/PlayerMaster.h"
#include "net/records/PlayerRecord.h"
#include "net/resources/LocalizedStrings.h"
#include "net/session/TelCom.h"

NoviceGameScene* NoviceGameScene::createRetained() {
    return new NoviceGameScene();
}

void NoviceGameScene::onTaskBegun(MissionInfo* mission) {
    // Hidden before the mission is checked, so the early return does not leave the indicator
    // standing.
    HLProgressHUD::shared()->hide();
    if (!mission) {
        CCLOGERROR("tutorial task begun without a mission");
        return;
    }
    mission->setPlayerMaster(PlayerMaster::createWithTeam(mission->getPlayerSoldiers()));

    const int cost = mission->staminaCost();
    JSONNode user = TelCom::shared()->getUserInfo();
    const int power = getUserPower(user);
    if (Userinfo::hasSharedUserinfo())
        Userinfo::sharedUserinfo()->spendPower(cost);
    // The old value is erased first so that the record keeps a single "userInfo_Power": with 20
    // power and a cost of 6 it then holds 14.
    user.erase("userInfo_Power");
    user.push_back("userInfo_Power", JSONNode(power - cost));

    if (!GameScene::enterBattle(mission))
        CCLOGERROR("the tutorial task's battle could not be made");
}

void NoviceGameScene::onTaskBeginFailed(int code) {
    HLProgressHUD::shared()->hide();
    CCLOGWARN("tutorial task refused (%d); the player may try again", code);
    // A reply no battle can be made of came over a network that works: it is
    // told as such, and OK asks again.
    if (MissionManager::isUnusableBeginReply(code)) {
        showFailedReplyAlert(this, menu_selector(NoviceGameScene::onRetry));
        return;
    }
    CPAlert* alert = CPAlert::create(getLocalizedString("网络断开").c_str(), "", CPAlert::kOneButton);
    if (!alert)
        return;
    alert->setTarget(this, menu_selector(NoviceGameScene::onRetry));
    alert->show();
}

void NoviceGameScene::onRetry(CCObject*) {
    Novice::sharedNovice()->beginTutorialTask(this);
}
