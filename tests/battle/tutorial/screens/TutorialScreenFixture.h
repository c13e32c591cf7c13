#pragma once
// The tutorial as a new player meets it outside the battle: the card screens'
// fixture (headless menus on a manual clock, the local game server on a fresh
// database) with a player at a chosen tutorial step and a plain scene in place
// of the battle, the missions it was asked for kept.
#include <vector>

#include "battle/tutorial/Novice.h"
#include "battle/tutorial/TutorialScreensInstall.h"
#include "common/GameLayerHooks.h"
#include "common/popups/HLModelView.h"
#include "engine/menus/CCMenuItem.h"
#include "missions/MissionInfo.h"
#include "missions/MissionManager.h"
#include "tests/cards/CardsFixture.h"

namespace tutorialscreen {

class TutorialScreenTest : public cardscreen::CardsScreenTest {
protected:
    void SetUp() override {
        CardsScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        installTutorialScreens();
        gameLayerHooks().battleScene = [this](MissionInfo* mission) -> CCScene* {
            mission->retain();
            battles.push_back(mission);
            return CCScene::node();
        };
    }
    void TearDown() override {
        CardsScreenTest::TearDown();
        uninstallTutorialScreens();
        gameLayerHooks().battleScene = nullptr;
        for (MissionInfo* mission : battles)
            mission->release();
        battles.clear();
    }
    // A player on the server at the tutorial's main step, logged in on the
    // client with the task list; the step machine read from the record.
    void logInAt(int mainStep) {
        makePlayer(mainStep);
        takeLogin();
        Novice::purge();
        sendTaskAll(MissionManager::sharedManager());
        ASSERT_TRUE(waitForReplies());
    }
    std::vector<MissionInfo*> battles;
};

} // namespace tutorialscreen
