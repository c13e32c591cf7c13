#include "app/shell/GameEntry.h"

#include "app/shell/UpdateSourceLayer.h"
#include "game/ScreenSeams.h"
#include "game/tutorial/Novice.h"
#include "common/Cardmanager.h"
#include "common/scene/GameScene.h"
#include "common/scene/LeftArtRelease.h"
#include "engine/director/CCDirector.h"
#include "engine/layers/CCTransitionFade.h"
#include "engine/support/CCPointExtension.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/GameLogs.h"
#include "net/session/TelCom.h"
#include "screens/HomeLayer.h"

namespace {

void enterGame() {
    // What the start screens no longer show goes before the game's art comes;
    // what they still show goes once the first scene is in.
    releaseUnusedArt();
    preloadHomeResources();
    CCScene* first = GameScene::startScene();
    // The start-up screens pushed on the way in (player creation, the daily
    // reward) go with the start screen: nothing of them stays beneath the game.
    CCDirector::sharedDirector()->replaceSceneStack(
        CCTransitionFade::transitionWithDuration(0.8f, first, ccc3(0, 0, 0)));
}

void restartAtStart() {
    leaveGameScene();
    CCDirector::sharedDirector()->replaceScene(UpdateSourceLayer::scene(1));
    Novice::purge();
}

} // namespace

void installGameEntry() {
    TelCom::shared()->setEnterGameHandler(&enterGame);
    setRestartAtStartScreenHandler(&restartAtStart);
    screenSeams().startScreenScene = [] { return UpdateSourceLayer::scene(0); };
}

void preloadHomeResources() {
    HomeLayer::preloadResources();
}

void leaveGameScene() {
    GameScene::leave();
}
