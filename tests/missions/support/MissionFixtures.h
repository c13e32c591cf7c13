#pragma once
// Shared by the mission tests: the fixture server's task content read as the
// client reads it, a player whose tutorial step is chosen, and a world reset
// around every test.
#include <gtest/gtest.h>

#include <string>

#include "game/tutorial/Novice.h"
#include "common/Cardmanager.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCAutoreleasePool.h"
#include "engine/support/CCMainThreadQueue.h"
#include "engine/support/CCUserSettings.h"
#include "engine/support/CCWorldReset.h"
#include "game/missions/MissionManager.h"
#include "game/missions/RoundInfo.h"
#include "net/session/TelCom.h"
#include "tests/common/support/CardFixtures.h"
#include "tests/engine/TestFiles.h"
#include "tools/fixture-server/FixtureServer.h"

namespace missiontest {

using cardtest::cardText;
using cardtest::parse;

// The reply the fixture server gives for an act ("task/begin"), as parsed JSON.
inline JSONNode fixtureReply(const std::string& act) {
    return parse(testfiles::readFile(FixtureServer::defaultContentDir() + "/acts/" + act + ".json"));
}

// A begin reply's rounds ("lst") as the battle's records, in order.
inline CCArray* roundsOf(const JSONNode& lst) {
    CCArray* rounds = CCArray::array();
    for (size_t i = 0; i < lst.size(); ++i)
        rounds->addObject(RoundInfo::createWithJson(lst.at(i)));
    return rounds;
}

// The session's player at this tutorial main step (8: the tutorial is over).
inline void playerAtTutorialStep(int mainStep) {
    JSONNode record = JSONNode::object();
    record.push_back("UID", JSONNode("10001"));
    record.push_back("userInfo_missionIdx", JSONNode(mainStep));
    TelCom::shared()->setUserInfo(record);
    Novice::purge();
}

// An enemy card record with its recovery, hit points and "turn".
inline std::string enemyText(int restore, int hp = 300, int turn = 1) {
    return cardText(0, 300 + restore, 2, 50, ",\"turn\":" + std::to_string(turn),
                    ",\"RESTORE\":" + std::to_string(restore) + ",\"HP\":" + std::to_string(hp));
}

// Private game folders, a finished tutorial, and a world reset afterwards.
class MissionTest : public ::testing::Test {
protected:
    void SetUp() override {
        CCPoolManager::sharedPoolManager()->push();
        TelCom::shared()->resetSession();
        playerAtTutorialStep(Novice::kFinishedMainStep);
    }
    void TearDown() override {
        Cardmanager::sharedCardmanager()->setCards(JSONNode::array());
        CCMainThreadQueue::sharedQueue()->drain();
        ccResetWorld();
        CCUserSettings::purgeSharedUserSettings();
        TelCom::shared()->resetSession();
        CCPoolManager::sharedPoolManager()->pop();
    }

    testfiles::GameFolders folders;
};

} // namespace missiontest
