// A disk that has no room for the settings: the values stay the store's, the
// player is told once for the whole run of failed saves, and the save is
// written as soon as it can be: at the next save, or at the game's exit.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/support/CCDurableFile.h"
#include "engine/support/CCMainThreadQueue.h"
#include "engine/support/CCSettingsWriter.h"
#include "engine/support/CCUserSettings.h"
#include "tests/engine/TestFiles.h"
#include "tests/support/LogCapture.h"

namespace {

class CCUserSettingsSaveFailureTest : public ::testing::Test {
protected:
    void SetUp() override {
        CCUserSettings::purgeSharedUserSettings();
        CCDurableFile::setStepFault([this](CCDurableFile::Step step, const std::string&) {
            return diskFull && step == CCDurableFile::Step::Write ? ENOSPC : 0;
        });
        CCUserSettings::setSaveFailureHandler([this](bool noSpace, const std::string& why) {
            told.push_back((noSpace ? "no space: " : "other: ") + why);
        });
    }
    void TearDown() override {
        CCUserSettings::purgeSharedUserSettings();
        CCUserSettings::waitForWrites();
        CCDurableFile::setStepFault(nullptr);
        CCUserSettings::setSaveFailureHandler(nullptr);
    }

    CCUserSettings* store() { return CCUserSettings::sharedUserSettings(); }
    // A writer's save: set, flush, purge.
    void save(const char* key, const std::string& value) {
        store()->setStringForKey(key, value);
        store()->flush();
        CCUserSettings::purgeSharedUserSettings();
    }
    std::string file() {
        CCUserSettings::waitForWrites();
        return testfiles::readFile(folders.documents("UserDefault.xml"));
    }

    testfiles::GameFolders folders;
    std::atomic<bool> diskFull{false};
    std::vector<std::string> told;
};

TEST_F(CCUserSettingsSaveFailureTest, ARunOfFailedSavesIsToldOnceAndTheNextSaveWritesThemWhenThereIsRoom) {
    save("nick", "Ann");
    CCUserSettings::waitForWrites();
    diskFull = true;
    for (int turn = 1; turn <= 3; ++turn) {
        save("turn", std::to_string(turn));
        // As a running game hears it: from the writer, through the main thread.
        CCSettingsWriter::shared()->waitForWrites();
        CCMainThreadQueue::sharedQueue()->drain();
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "no space: write failed: No space left on device");
    EXPECT_NE(CCUserSettings::saveFailure(), "");
    EXPECT_EQ(file().find("<turn>"), std::string::npos);
    EXPECT_EQ(store()->getStringForKey("turn"), "3"); // still the store's

    diskFull = false;
    store()->flush(); // nothing new: the failed save again
    EXPECT_NE(file().find("<nick>Ann</nick><turn>3</turn>"), std::string::npos);
    EXPECT_EQ(testfiles::readFile(folders.documents("UserDefault.xml.bak")), file());
    EXPECT_EQ(CCUserSettings::saveFailure(), "");

    // A new run is told again.
    diskFull = true;
    save("turn", "4");
    CCUserSettings::waitForWrites();
    EXPECT_EQ(told.size(), 2u);
}

TEST_F(CCUserSettingsSaveFailureTest, TheGamesExitWritesAFailedSaveOnceMore) {
    save("nick", "Ann");
    diskFull = true;
    save("turn", "7");
    CCUserSettings::waitForWrites();
    diskFull = false;
    CCUserSettings::writeBeforeExit(); // no store in memory: the writer's failed snapshot
    EXPECT_NE(testfiles::readFile(folders.documents("UserDefault.xml")).find("<turn>7</turn>"),
              std::string::npos);

    diskFull = true;
    store()->setStringForKey("turn", "8"); // set, never flushed
    CCUserSettings::writeBeforeExit();
    diskFull = false;
    CCUserSettings::writeBeforeExit();
    EXPECT_NE(file().find("<turn>8</turn>"), std::string::npos);
}

// With no room at the very first start, the account made by the login is
// the store's for the whole session and reaches the disk as soon as there is
// room; the player is told, even though the failure came before the alert
// was installed.
TEST_F(CCUserSettingsSaveFailureTest, AnAccountMadeWithoutRoomIsKeptToldAndWrittenWhenThereIsRoom) {
    CCUserSettings::setSaveFailureHandler(nullptr);
    diskFull = true;
    store(); // the first start's empty file
    save("uid", "10001");
    CCUserSettings::waitForWrites();
    EXPECT_FALSE(std::filesystem::exists(folders.documents("UserDefault.xml")));
    EXPECT_EQ(store()->getStringForKey("uid"), "10001");
    CCUserSettings::purgeSharedUserSettings();
    EXPECT_EQ(store()->getStringForKey("uid"), "10001");

    CCUserSettings::setSaveFailureHandler(
        [this](bool noSpace, const std::string&) { told.push_back(noSpace ? "no space" : "other"); });
    EXPECT_EQ(told, std::vector<std::string>{"no space"});

    diskFull = false;
    CCUserSettings::writeBeforeExit();
    CCUserSettings::purgeSharedUserSettings();
    CCUserSettings::waitForWrites();
    EXPECT_NE(file().find("<uid>10001</uid>"), std::string::npos);
    EXPECT_EQ(told.size(), 1u);
}

// A documents folder that is no folder (a file, a FIFO) holds no settings:
// nothing is read there, the store starts empty, the player is told once
// what the folder is (never of a damaged settings file), and the saves wait
// in memory, also at the game's exit, until it is a folder.
TEST_F(CCUserSettingsSaveFailureTest, ADocumentsFolderThatIsNoFolderIsNamedAndTheSavesWaitForIt) {
    using testfiles::Intruder;
    const std::string documents = folders.root + "/documents";
    const std::pair<Intruder, const char*> cases[] = {{Intruder::PlainFile, "a file"},
                                                      {Intruder::Fifo, "a FIFO"}};
    for (const auto& [intruder, kind] : cases) {
        SCOPED_TRACE(kind);
        CCUserSettings::purgeSharedUserSettings();
        CCUserSettings::waitForWrites();
        std::filesystem::remove_all(documents);
        ASSERT_TRUE(testfiles::plantIntruder(intruder, documents));
        told.clear();

        LogCapture log;
        save("nick", "Ann");
        save("turn", "2");
        CCUserSettings::writeBeforeExit();
        CCMainThreadQueue::sharedQueue()->drain();
        const std::string named = "the documents folder " + documents + " is " + kind + ", not a folder";
        EXPECT_EQ(told, std::vector<std::string>{"other: " + named});
        EXPECT_EQ(log.count(CCLogLevel::Error, named), 1u) << log.text();
        EXPECT_EQ(log.count(CCLogLevel::Error, "settings file"), 0u) << log.text();
        EXPECT_EQ(log.count(CCLogLevel::Error, "damaged"), 0u) << log.text();
        EXPECT_EQ(log.count(CCLogLevel::Error, "not saved"), 0u) << log.text();
        EXPECT_EQ(std::filesystem::symlink_status(documents).type(), testfiles::intruderType(intruder));
        EXPECT_EQ(store()->getStringForKey("nick"), "Ann");

        // Once it is a folder, the next save writes what waited.
        std::filesystem::remove(documents);
        std::filesystem::create_directories(documents);
        save("level", "3");
        EXPECT_NE(file().find("<nick>Ann</nick><turn>2</turn><level>3</level>"), std::string::npos) << file();
        EXPECT_EQ(CCUserSettings::saveFailure(), "");
        EXPECT_EQ(told.size(), 1u);
    }
}

} // namespace
