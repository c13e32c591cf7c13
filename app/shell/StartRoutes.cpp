/*
 * Makes the scene for each of three login routes, from an installed factory if there is one and
 * otherwise from the screen's own scene() call. The setters write and the route functions read one
 * shared Factories object, reached through factories(). An empty std::function fails a route's
 * test, which is how a null factory brings the screen back.
 */
#include "app/shell/StartRoutes.h"

#include "engine/support/CCPointExtension.h"
#include "engine/support/CCWorldReset.h"
#include "screens/CreatePlayerInfoScene.h"
#include "screens/RaceSelecterLayer.h"
#include "screens/TodayAwardLayer.h"

namespace {

struct Factories {
    std::function<CCScene*()> createPlayer;
    std::function<CCScene*(int)> elementChoice;
    std::function<CCScene*(const JSONNode&)> dailyReward;
};

Factories& factories() {
    static Factories instance;
    static bool registered = false;
    // Whichever route or setter runs first registers the purge. The purge empties the factories
    // but leaves this flag set, so a reset world does not register it again.
    if (!registered) {
        registered = true;
        // Screens install their factories again when the world is made again.
        ccRegisterWorldPurge("StartRoutes", kCCPurgeGame, [] { factories() = Factories(); });
    }
    return instance;
}

} // namespace

CCScene* createPlayerScene() {
    if (factories().createPlayer)
        return factories().createPlayer();
    return CreatePlayerInfoScene::scene();
}

CCScene* elementChoiceScene(int mode) {
    if (factories().elementChoice)
        return factories().elementChoice(mode);
    return RaceSelecterLayer::scene();
}

CCScene* dailyRewardScene(const JSONNode& loginGift) {
    if (factories().dailyReward)
        return factories().dailyReward(loginGift);
    return TodayAwardLayer::scene(loginGift);
}

void setCreatePlayerSceneFactory(std::function<CCScene*()> factory) {
    factories().createPlayer = std::move(factory);
}

void setElementChoiceSceneFactory(std::function<CCScene*(int)> factory) {
    factories().elementChoice = std::move(factory);
}

void setDailyRewardSceneFactory(std::function<CCScene*(const JSONNode&)> factory) {
    factories().dailyReward = std::move(factory);
}
