#pragma once
// The scenes a login can lead to before the game: player creation, the choice
// of the starting element and the daily reward. Their screens install their
// factories here; until one does, its route opens a plain scene naming itself
// whose one button continues as that screen will end: it asks for the task
// list and then enters the game.
#include <functional>

#include "net/json/JSONNode.h"

class CCScene;

CCScene* createPlayerScene();
CCScene* elementChoiceScene(int mode);
// loginGift: the login reply's "loginGift".
CCScene* dailyRewardScene(const JSONNode& loginGift);

// Null goes back to the stand-in.
void setCreatePlayerSceneFactory(std::function<CCScene*()> factory);
void setElementChoiceSceneFactory(std::function<CCScene*(int)> factory);
void setDailyRewardSceneFactory(std::function<CCScene*(const JSONNode&)> factory);
