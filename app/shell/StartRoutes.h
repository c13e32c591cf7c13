#pragma once
// The scenes a login can lead to before the game: player creation
// (CreatePlayerInfoScene), the choice of the starting element
// (RaceSelecterLayer) and the daily reward (TodayAwardLayer). Each route makes
// its screen's scene, unless a factory was installed in its place (a test's
// stand-in); the world reset forgets installed factories.
#include <functional>

#include "net/json/JSONNode.h"

class CCScene;

CCScene* createPlayerScene();
CCScene* elementChoiceScene(int mode);
// mode: unused, kept for the callers. loginGift: the login reply's "loginGift".
CCScene* dailyRewardScene(const JSONNode& loginGift);

// Null goes back to the screen.
void setCreatePlayerSceneFactory(std::function<CCScene*()> factory);
void setElementChoiceSceneFactory(std::function<CCScene*(int)> factory);
void setDailyRewardSceneFactory(std::function<CCScene*(const JSONNode&)> factory);
