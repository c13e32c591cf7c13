#include "app/shell/StartRoutes.h"

#include "app/shell/RouteStandInLayer.h"
#include "engine/support/CCPointExtension.h"
#include "engine/support/CCWorldReset.h"

namespace {

struct Factories {
    std::function<CCScene*()> createPlayer;
    std::function<CCScene*(int)> elementChoice;
    std::function<CCScene*(const JSONNode&)> dailyReward;
};

Factories& factories() {
    static Factories instance;
    static bool registered = false;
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
    return RouteStandInLayer::scene("创建角色");
}

CCScene* elementChoiceScene(int mode) {
    if (factories().elementChoice)
        return factories().elementChoice(mode);
    return RouteStandInLayer::scene("选择属性");
}

CCScene* dailyRewardScene(const JSONNode& loginGift) {
    if (factories().dailyReward)
        return factories().dailyReward(loginGift);
    return RouteStandInLayer::scene("每日登录奖励");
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
