#include "game/missions/BegunTaskAgain.h"

#include "common/GameLayerHooks.h"
#include "common/PlayerFigures.h"
#include "common/popups/CCPopBox.h"
#include "common/popups/HLProgressHUD.h"
#include "common/scene/GameScene.h"
#include "engine/support/CCLog.h"
#include "game/missions/FailedReplyAlert.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/PlayerMaster.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"

BegunTaskAgain& BegunTaskAgain::shared() {
    static BegunTaskAgain instance;
    return instance;
}

bool BegunTaskAgain::ask() {
    if (!MissionManager::sharedManager()->beginSentTaskAgain(&shared()))
        return false;
    HLProgressHUD::shared()->show();
    return true;
}

void BegunTaskAgain::onTaskBegun(MissionInfo* mission) {
    HLProgressHUD::shared()->hide();
    if (gameBattleRunning())
        return;
    // The stamina was charged with the first begin, before the login that
    // brought the header's figures: nothing is spent here. A begin sent again
    // now was charged after it: the figures are read again.
    if (MissionManager::sharedManager()->beganAfterLostReply())
        PlayerFigures::readAgain();
    mission->setPlayerMaster(PlayerMaster::createWithTeam(mission->getPlayerSoldiers()));
    if (!MissionManager::keepBegunMission(mission))
        CCLOGERROR("begun task: the battle cannot be kept; a restart asks the server for it again");
    if (!GameScene::enterBattle(mission))
        CCLOGERROR("begun task: the battle of task %d could not be made", mission->getCodenum());
}

void BegunTaskAgain::onTaskBeginFailed(int code) {
    // A transport failure keeps the record: the next start asks again.
    HLProgressHUD::shared()->hide();
    CCLOGWARN("begun task: asking for it again failed (%d)", code);
    // The run came back as no battle can be made of: asked at every start,
    // the same would come, so its record goes, and the player is told rather
    // than left wondering.
    if (MissionManager::isUnusableBeginReply(code)) {
        MissionManager::clearBeginSent();
        showFailedReplyAlert();
    }
}

void BegunTaskAgain::onTaskBeginRefused(int status) {
    HLProgressHUD::shared()->hide();
    CCLOGWARN("begun task: the server ended the run (%d)", status);
    if (status != MissionManager::kStatusRunGivenBack)
        return;
    // The stamina came back after the login read it: the header shows the world's.
    PlayerFigures::readAgain();
    if (CCPopBox* box = CCPopBox::create("", getLocalizedString("上次的任务无法继续，体力已返还。").c_str(),
                                         getResourcePath("bt_OK.png").c_str(), "", CCPopBox::kPlain))
        box->show();
}
