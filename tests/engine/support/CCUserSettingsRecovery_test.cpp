// The settings file is never lost: a missing or damaged file comes back from
// its backup before anything is written, the damaged one is kept aside
// without replacing one kept before, and a game killed at any step of that,
// or of a save, finds the player's account and battle at its next start.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/support/CCUserSettings.h"
#include "tests/engine/TestFiles.h"
#include "tests/support/KilledChild.h"
#include "tests/support/LogCapture.h"

namespace {

namespace fs = std::filesystem;

const char* const kEarlierKept = "a damaged file kept at an earlier start";

// The settings of a player in a battle at `turn`: the account id, and the
// battle's keys, each holding the turn.
std::string settingsAt(int turn) {
    const std::string n = std::to_string(turn);
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<userDefaultRoot><uid>10001</uid>"
           "<kDragonState_US>3</kDragonState_US><kDefaultCurMissionRoundIndex>" +
           n + "</kDefaultCurMissionRoundIndex><kDragonItemLayout_US>" + std::string(30, char('0' + turn)) +
           "</kDragonItemLayout_US></userDefaultRoot>\n";
}

class CCUserSettingsRecoveryTest : public ::testing::Test {
protected:
    void SetUp() override { CCUserSettings::purgeSharedUserSettings(); }

    std::string path(const std::string& name = "UserDefault.xml") { return folders.documents(name); }

    // The turn every battle key of the store holds; -1 when they differ (a
    // mix of two saves) or the account is gone.
    int storedTurn() {
        CCUserSettings::purgeSharedUserSettings();
        CCUserSettings* store = CCUserSettings::sharedUserSettings();
        const int turn = store->getIntegerForKey("kDefaultCurMissionRoundIndex", -1);
        const bool whole =
            store->getStringForKey("uid") == "10001" && store->getIntegerForKey("kDragonState_US") == 3 &&
            store->getStringForKey("kDragonItemLayout_US") == std::string(30, char('0' + turn));
        CCUserSettings::purgeSharedUserSettings();
        CCUserSettings::waitForWrites();
        return whole ? turn : -1;
    }

    // The kept-aside files after the earlier one, by content.
    std::vector<std::string> keptAside() {
        std::vector<std::string> kept;
        for (const fs::directory_entry& entry : fs::directory_iterator(folders.documents()))
            if (entry.path().filename().string().rfind("UserDefault.xml.bad", 0) == 0 &&
                entry.path().filename() != "UserDefault.xml.bad")
                kept.push_back(testfiles::readFile(entry.path().string()));
        return kept;
    }

    testfiles::GameFolders folders;
};

TEST_F(CCUserSettingsRecoveryTest, AMissingOrDamagedFileComesBackFromTheBackupEvenWhenKilledAtAnyStep) {
    struct Case {
        const char* name;
        std::optional<std::string> file; // none: missing
        std::string backup;
        int turn; // what the next start finds
    };
    const std::string older = settingsAt(1), newer = settingsAt(2);
    const Case cases[] = {
        {"a missing file", std::nullopt, older, 1},
        {"a truncated file", newer.substr(0, newer.size() / 2), older, 1},
        {"an empty file", "", older, 1},
        {"a file declaring entities",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE userDefaultRoot [<!ENTITY x \"x\">]>\n<userDefaultRoot/>\n",
         older, 1},
        // A save killed between the file and its backup: the file is newer.
        {"a whole file newer than the backup", newer, older, 2},
        {"a missing file and a backup cut short", std::nullopt,
         older.substr(0, older.rfind("</userDefaultRoot>")), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool damaged = c.file && *c.file != newer;
        bool killed = true;
        for (int step = 0; killed; ++step) {
            SCOPED_TRACE("killed before file step " + std::to_string(step));
            testfiles::writeFile(path("UserDefault.xml.bak"), c.backup);
            testfiles::writeFile(path("UserDefault.xml.bad"), kEarlierKept);
            fs::remove(path());
            if (c.file)
                testfiles::writeFile(path(), *c.file);

            LogCapture log;
            killed = killedchild::killedAtFileStep(step, [] { CCUserSettings::sharedUserSettings(); });
            EXPECT_EQ(storedTurn(), c.turn);
            // The file itself reads whole again, and nothing kept is lost.
            EXPECT_EQ(testfiles::readFile(path()), settingsAt(c.turn));
            EXPECT_EQ(testfiles::readFile(path("UserDefault.xml.bad")), kEarlierKept);
            const std::vector<std::string> kept = keptAside();
            if (damaged) {
                ASSERT_EQ(kept.size(), 1u);
                EXPECT_EQ(kept[0], *c.file);
            } else {
                EXPECT_TRUE(kept.empty());
            }
            for (const fs::directory_entry& entry : fs::directory_iterator(folders.documents()))
                if (entry.path().filename().string().rfind("UserDefault.xml.bad", 0) == 0)
                    fs::remove(entry.path());
        }
    }
}

TEST_F(CCUserSettingsRecoveryTest, ASaveKilledAtAnyStepLeavesTheLastOrThePreviousSaveWhole) {
    auto saveTurn = [](int turn) {
        CCUserSettings* store = CCUserSettings::sharedUserSettings();
        store->setStringForKey("uid", "10001");
        store->setIntegerForKey("kDragonState_US", 3);
        store->setIntegerForKey("kDefaultCurMissionRoundIndex", turn);
        store->setStringForKey("kDragonItemLayout_US", std::string(30, char('0' + turn)));
        store->flush();
    };
    std::vector<int> found;
    bool killed = true;
    for (int step = 0; killed; ++step) {
        saveTurn(1);
        CCUserSettings::purgeSharedUserSettings();
        killed = killedchild::killedAtFileStep(step, [&] { saveTurn(2); });
        found.push_back(storedTurn());
    }
    // Turn 1 until the file's rename, turn 2 from then on, nothing else.
    ASSERT_GE(found.size(), 3u);
    EXPECT_EQ(found.front(), 1);
    EXPECT_EQ(found.back(), 2);
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end())) << ::testing::PrintToString(found);
    EXPECT_EQ(std::count(found.begin(), found.end(), -1), 0) << ::testing::PrintToString(found);
}

} // namespace
