// The settings file is never lost: a missing or damaged file comes back from
// its backup before anything is written, a damaged file or backup is kept
// aside before anything takes its place, without replacing one kept before
// and without hard links, and a game killed at any step of that, or of a
// save, finds the player's account and battle at its next start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/support/CCDurableFile.h"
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

    // The contents of the files kept aside as `name` or `name.N`, sorted.
    std::vector<std::string> keptAside(const std::string& name) {
        std::vector<std::string> kept;
        for (const fs::directory_entry& entry : fs::directory_iterator(folders.documents())) {
            const std::string file = entry.path().filename().string();
            if (file == name || file.rfind(name + ".", 0) == 0)
                kept.push_back(testfiles::readFile(entry.path().string()));
        }
        std::sort(kept.begin(), kept.end());
        return kept;
    }
    void removeKeptAside() {
        for (const fs::directory_entry& entry : fs::directory_iterator(folders.documents()))
            if (entry.path().filename().string().find(".bad") != std::string::npos)
                fs::remove(entry.path());
    }

    testfiles::GameFolders folders;
};

TEST_F(CCUserSettingsRecoveryTest, AMissingOrDamagedFileComesBackFromTheBackupEvenWhenKilledAtAnyStep) {
    struct Case {
        const char* name;
        std::optional<std::string> file; // none: missing
        std::string backup;
        int turn;           // what the next start finds; -1: no whole battle
        bool damagedBackup; // to be kept aside too
    };
    const std::string older = settingsAt(1), newer = settingsAt(2);
    std::string badAccount = older;
    badAccount[badAccount.find("10001") + 2] = '\xb0'; // one byte of the account id damaged
    const Case cases[] = {
        {"a missing file", std::nullopt, older, 1, false},
        {"a truncated file", newer.substr(0, newer.size() / 2), older, 1, false},
        {"an empty file", "", older, 1, false},
        {"a file declaring entities",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE userDefaultRoot [<!ENTITY x \"x\">]>\n<userDefaultRoot/>\n",
         older, 1, false},
        // A save killed between the file and its backup: the file is newer.
        {"a whole file newer than the backup", newer, older, 2, false},
        {"a missing file and a backup cut short", std::nullopt,
         older.substr(0, older.rfind("</userDefaultRoot>")), 1, true},
        {"a missing file and a byte of the backup's account id damaged", std::nullopt, badAccount, -1, true},
        {"a truncated file and a truncated backup", newer.substr(0, newer.rfind("<kDragonItemLayout_US>")),
         older.substr(0, older.size() / 2), -1, true},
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

            killed = killedchild::killedAtFileStep(step, [] { CCUserSettings::sharedUserSettings(); });
            EXPECT_EQ(storedTurn(), c.turn);
            // The file itself reads whole again, and nothing kept is lost:
            // every damaged copy is in the documents folder, once.
            if (c.turn >= 0) {
                EXPECT_EQ(testfiles::readFile(path()), settingsAt(c.turn));
            }
            EXPECT_EQ(testfiles::readFile(path("UserDefault.xml.bad")), kEarlierKept);
            std::vector<std::string> kept{kEarlierKept};
            if (damaged)
                kept.push_back(*c.file);
            std::sort(kept.begin(), kept.end());
            EXPECT_EQ(keptAside("UserDefault.xml.bad"), kept);
            EXPECT_EQ(keptAside("UserDefault.xml.bak.bad"),
                      c.damagedBackup ? std::vector<std::string>{c.backup} : std::vector<std::string>{});
            removeKeptAside();
        }
    }
}

// Each damaged copy is named in an error with where it was kept, and what
// could be read of it is what the game goes on with.
TEST_F(CCUserSettingsRecoveryTest, EveryDamagedCopyIsKeptAsideNamedAndSalvagedBeforeItIsWrittenOver) {
    const std::string good = settingsAt(2);
    const std::string cut = good.substr(0, good.find("<kDefaultCurMissionRoundIndex>"));
    std::string badByte = good;
    badByte[badByte.find("10001") + 2] = '\xb0';
    struct Case {
        const char* name;
        std::optional<std::string> file, backup; // none: missing
        std::vector<std::string> keptNames;      // the error names each
        std::string uid;                         // what the store reads
    };
    const Case cases[] = {
        {"a missing file and a damaged byte in the backup's account id",
         std::nullopt,
         badByte,
         {"UserDefault.xml.bak.bad"},
         ""},
        {"a damaged file and a damaged backup",
         cut,
         badByte,
         {"UserDefault.xml.bad", "UserDefault.xml.bak.bad"},
         "10001"},
        {"a whole file and a damaged backup", good, cut, {"UserDefault.xml.bak.bad"}, "10001"},
        {"a whole file and an older whole backup", good, settingsAt(1), {}, "10001"},
        {"a damaged file and no backup", cut, std::nullopt, {"UserDefault.xml.bad"}, "10001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCUserSettings::purgeSharedUserSettings();
        CCUserSettings::waitForWrites();
        for (const auto& [name, bytes] :
             {std::pair{"UserDefault.xml", c.file}, {"UserDefault.xml.bak", c.backup}}) {
            fs::remove(path(name));
            if (bytes)
                testfiles::writeFile(path(name), *bytes);
        }
        LogCapture log;
        EXPECT_EQ(CCUserSettings::sharedUserSettings()->getStringForKey("uid"), c.uid);
        for (const std::string& kept : c.keptNames) {
            EXPECT_TRUE(log.contains(CCLogLevel::Error, path(kept))) << log.text();
            const std::string damaged = kept == "UserDefault.xml.bad" ? *c.file : *c.backup;
            EXPECT_EQ(keptAside(kept), std::vector<std::string>{damaged});
        }
        if (c.keptNames.empty()) {
            EXPECT_EQ(log.count(CCLogLevel::Error), 0u) << log.text();
        }

        // Saving goes on, over both files; what was kept stays.
        CCUserSettings::sharedUserSettings()->setStringForKey("nick", "Ann");
        CCUserSettings::purgeSharedUserSettings();
        CCUserSettings::waitForWrites();
        EXPECT_NE(testfiles::readFile(path()).find("<nick>Ann</nick>"), std::string::npos);
        EXPECT_EQ(testfiles::readFile(path("UserDefault.xml.bak")), testfiles::readFile(path()));
        for (const std::string& kept : c.keptNames)
            EXPECT_EQ(keptAside(kept).size(), 1u) << kept;
        removeKeptAside();
    }
}

// However the file system falls short, the damaged file is never written
// over before its bytes are kept: without no-replace renames a link does it,
// without links the rename, without room for a copy the file itself is moved,
// and without any of them the saves wait in memory until it can be kept.
TEST_F(CCUserSettingsRecoveryTest, ADamagedFileIsKeptAsideOnAnyFileSystemOrNothingIsWrittenOverIt) {
    using Step = CCDurableFile::Step;
    const std::string damaged = settingsAt(2).substr(0, 150);
    struct Case {
        const char* name;
        CCDurableFile::StepFault fault;
        bool kept; // else held
    };
    auto keptName = [](const std::string& path) { return path.find(".bad") != std::string::npos; };
    const Case cases[] = {
        {"no renames that refuse to replace",
         [=](Step step, const std::string& path) {
             return step == Step::Rename && keptName(path) ? EINVAL : 0;
         },
         true},
        {"no hard links", [](Step step, const std::string&) { return step == Step::Link ? EPERM : 0; }, true},
        {"no room for a copy",
         [](Step step, const std::string& path) {
             return step == Step::Write && path.find(".copying") != std::string::npos ? ENOSPC : 0;
         },
         true},
        {"neither renames that refuse to replace nor links",
         [=](Step step, const std::string& path) {
             return (step == Step::Rename && keptName(path)) ? EINVAL : step == Step::Link ? EPERM : 0;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCUserSettings::purgeSharedUserSettings();
        CCUserSettings::waitForWrites();
        removeKeptAside();
        fs::remove(path("UserDefault.xml.bak"));
        testfiles::writeFile(path(), damaged);
        CCDurableFile::setStepFault(c.fault);
        LogCapture log;
        CCUserSettings::sharedUserSettings()->setStringForKey("nick", "Ann");
        CCUserSettings::purgeSharedUserSettings();
        CCUserSettings::waitForWrites();
        EXPECT_EQ(CCUserSettings::sharedUserSettings()->getStringForKey("nick"), "Ann");
        EXPECT_EQ(CCUserSettings::sharedUserSettings()->getStringForKey("uid"), "10001");
        if (c.kept) {
            EXPECT_EQ(keptAside("UserDefault.xml.bad"), std::vector<std::string>{damaged});
            EXPECT_NE(testfiles::readFile(path()).find("<nick>Ann</nick>"), std::string::npos);
        } else {
            EXPECT_TRUE(log.contains(CCLogLevel::Error, "cannot be kept aside")) << log.text();
            EXPECT_EQ(testfiles::readFile(path()), damaged);
            EXPECT_NE(CCUserSettings::saveFailure(), "");
            // The file system mended: the next save keeps it, then writes.
            CCDurableFile::setStepFault(nullptr);
            CCUserSettings::sharedUserSettings()->flush();
            CCUserSettings::waitForWrites();
            EXPECT_EQ(keptAside("UserDefault.xml.bad"), std::vector<std::string>{damaged});
            EXPECT_NE(testfiles::readFile(path()).find("<nick>Ann</nick>"), std::string::npos);
            EXPECT_EQ(CCUserSettings::saveFailure(), "");
        }
        CCDurableFile::setStepFault(nullptr);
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
