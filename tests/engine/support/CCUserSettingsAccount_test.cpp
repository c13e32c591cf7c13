// The player's account id is never taken from a value cut short, mended by
// the parser or of a form the account service never gives, and a whole copy
// of it is never written over: a backup naming another account than the file
// is kept aside first, even by a game killed at any step.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "engine/support/CCDurableFile.h"
#include "engine/support/CCUserSettings.h"
#include "tests/engine/TestFiles.h"
#include "tests/support/KilledChild.h"
#include "tests/support/LogCapture.h"

namespace {

namespace fs = std::filesystem;

const char* const kAccountKey = "VynLocalAccountId";

// The account service's form: nine decimal digits, the first not 0.
bool isServiceAccount(const std::string& value) {
    return value.size() == 9 && value[0] != '0' &&
           std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string settingsOf(const std::string& account, int turn = 1) {
    return "<?xml version=\"1.0\" "
           "encoding=\"utf-8\"?>\n<userDefaultRoot><uid>10001</uid><VynLocalAccountId>" +
           account + "</VynLocalAccountId><kDefaultCurMissionRoundIndex>" + std::to_string(turn) +
           "</kDefaultCurMissionRoundIndex></userDefaultRoot>\n";
}

class CCUserSettingsAccountTest : public ::testing::Test {
protected:
    void SetUp() override {
        CCUserSettings::purgeSharedUserSettings();
        CCUserSettings::setAccountKey(kAccountKey, isServiceAccount);
    }
    void TearDown() override {
        CCDurableFile::setStepFault(nullptr);
        CCUserSettings::purgeSharedUserSettings();
        CCUserSettings::waitForWrites();
        CCUserSettings::setAccountKey("", nullptr);
    }

    std::string path(const std::string& name = "UserDefault.xml") { return folders.documents(name); }

    // A start with these files in the documents folder, and nothing else.
    void place(const std::optional<std::string>& file, const std::optional<std::string>& backup,
               const std::map<std::string, std::string>& others = {}) {
        CCUserSettings::purgeSharedUserSettings();
        CCUserSettings::waitForWrites();
        fs::remove_all(path(""));
        fs::create_directories(path(""));
        if (file)
            testfiles::writeFile(path(), *file);
        if (backup)
            testfiles::writeFile(path("UserDefault.xml.bak"), *backup);
        for (const auto& [name, bytes] : others)
            testfiles::writeFile(path(name), bytes);
    }

    std::string account() { return CCUserSettings::sharedUserSettings()->getStringForKey(kAccountKey); }

    // A save of the game going on, on disk.
    void save() {
        CCUserSettings::sharedUserSettings()->setStringForKey("nick", "Ann");
        CCUserSettings::purgeSharedUserSettings();
        CCUserSettings::waitForWrites();
    }

    // Every file of the documents folder but the settings file and its backup.
    std::map<std::string, std::string> kept() {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(path(""))) {
            const std::string name = entry.path().filename().string();
            if (name != "UserDefault.xml" && name != "UserDefault.xml.bak")
                files[name] = testfiles::readFile(entry.path().string());
        }
        return files;
    }

    testfiles::GameFolders folders;
};

// A value whose end tag never came, or which the parser had to mend, is not
// what was saved: salvage drops it, whatever the key. An account id is also
// refused in a form the service never gives.
TEST_F(CCUserSettingsAccountTest, AValueCutShortMendedOrAnAccountIdOfAnotherFormIsNeverTaken) {
    const std::string whole = settingsOf("123456789");
    const std::string idHead = whole.substr(0, whole.find("123456789")); // up to the id's start tag
    const std::string uidHead =
        "<?xml version=\"1.0\"?>\n<userDefaultRoot><VynLocalAccountId>123456789</VynLocalAccountId><uid>";
    struct Case {
        const char* name;
        std::string file;
        std::optional<std::string> backup;
        std::string account, uid; // what the store reads
    };
    const Case cases[] = {
        {"the id cut inside its value", idHead + "112", std::nullopt, "", "10001"},
        {"the id cut inside its end tag", idHead + "112</VynLocal", std::nullopt, "", "10001"},
        {"the id cut inside an entity", idHead + "112&am", std::nullopt, "", "10001"},
        {"the id closed by another element's end tag", idHead + "112</uid></userDefaultRoot>\n", std::nullopt,
         "", "10001"},
        {"the uid cut inside its value", uidHead + "100", std::nullopt, "123456789", ""},
        {"the uid cut at its end tag's first byte", uidHead + "100<", std::nullopt, "123456789", ""},
        {"the uid cut inside its end tag", uidHead + "100</ui", std::nullopt, "123456789", ""},
        {"a byte in the uid the parser had to skip",
         uidHead + "100\x01"
                   "01</uid></userDefaultRoot>\n",
         std::nullopt, "123456789", ""},
        {"well-formed, but an id the service never gives", settingsOf("112"), std::nullopt, "", "10001"},
        {"well-formed, an id with a letter, and a whole backup", settingsOf("12345678x"), whole, "123456789",
         "10001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(c.file, c.backup);
        {
            LogCapture log;
            EXPECT_EQ(account(), c.account);
            // What was whole before the fault is salvaged; the file is kept.
            EXPECT_EQ(CCUserSettings::sharedUserSettings()->getStringForKey("uid"), c.uid);
            EXPECT_TRUE(log.contains(CCLogLevel::Error, path("UserDefault.xml.bad"))) << log.text();
        }
        save();
        EXPECT_EQ(kept(), (std::map<std::string, std::string>{{"UserDefault.xml.bad", c.file}}));
        EXPECT_NE(testfiles::readFile(path()).find("<nick>Ann</nick>"), std::string::npos);
        EXPECT_EQ(testfiles::readFile(path("UserDefault.xml.bak")), testfiles::readFile(path()));
        EXPECT_EQ(account(), c.account);
        EXPECT_EQ(CCUserSettings::sharedUserSettings()->getStringForKey("uid"), c.uid);
    }
}

TEST_F(CCUserSettingsAccountTest, AWholeBackupNamingAnotherAccountIsKeptAsideBeforeItIsWrittenOver) {
    const std::string theirs = settingsOf("123456789");
    const std::string flipped = settingsOf("123456780", 2); // one digit of the file's id changed
    const std::string noAccount =
        "<?xml version=\"1.0\"?>\n<userDefaultRoot><uid>10001</uid></userDefaultRoot>\n";
    struct Case {
        const char* name;
        std::string file;
        std::string backup;
        std::map<std::string, std::string> earlier; // kept at earlier starts
        std::string account;                        // the file's: it goes on
        const char* keptAs;                         // null: nothing kept
    };
    const Case cases[] = {
        {"one digit of the file's id flipped", flipped, theirs, {}, "123456780", "UserDefault.xml.bak.1"},
        {"another account kept at an earlier start",
         flipped,
         theirs,
         {{"UserDefault.xml.bak.1", settingsOf("222222222")}, {"UserDefault.xml.bak.bad", "x"}},
         "123456780",
         "UserDefault.xml.bak.2"},
        {"a file naming no account", noAccount, theirs, {}, "", "UserDefault.xml.bak.1"},
        {"the same account, an older save", settingsOf("123456789", 2), theirs, {}, "123456789", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(c.file, c.backup, c.earlier);
        std::map<std::string, std::string> expected = c.earlier;
        {
            LogCapture log;
            EXPECT_EQ(account(), c.account);
            if (c.keptAs) {
                EXPECT_EQ(log.count(CCLogLevel::Error), 1u) << log.text();
                EXPECT_TRUE(log.contains(CCLogLevel::Error, path(c.keptAs))) << log.text();
                expected[c.keptAs] = c.backup;
            } else {
                EXPECT_EQ(log.count(CCLogLevel::Error), 0u) << log.text();
            }
        }
        save();
        EXPECT_EQ(kept(), expected);
        EXPECT_NE(testfiles::readFile(path()).find("<nick>Ann</nick>"), std::string::npos);
        EXPECT_EQ(testfiles::readFile(path("UserDefault.xml.bak")), testfiles::readFile(path()));
    }
}

// However the game is killed while it keeps the other account's backup aside
// and saves, the next start finds that backup kept, once.
TEST_F(CCUserSettingsAccountTest, TheOtherAccountsBackupIsKeptOnceWhereverTheGameIsKilled) {
    const std::string theirs = settingsOf("123456789");
    const std::string mine = settingsOf("123456780", 2);
    bool killed = true;
    for (int step = 0; killed; ++step) {
        SCOPED_TRACE("killed before file step " + std::to_string(step));
        place(mine, theirs);
        killed = killedchild::killedAtFileStep(step, [this] { save(); });
        EXPECT_EQ(account(), "123456780");
        save();
        EXPECT_EQ(kept(), (std::map<std::string, std::string>{{"UserDefault.xml.bak.1", theirs}}));
    }
}

// Where the backup can be neither copied nor moved aside, nothing is written
// over it: the saves wait in memory until it can be kept.
TEST_F(CCUserSettingsAccountTest, ABackupThatCannotBeKeptAsideIsNotWrittenOver) {
    using Step = CCDurableFile::Step;
    const std::string theirs = settingsOf("123456789");
    place(settingsOf("123456780", 2), theirs);
    CCDurableFile::setStepFault([](Step step, const std::string& file) {
        const bool copying = step == Step::Create && file.ends_with(".bak.copying");
        const bool moving = step == Step::Rename && file.ends_with(".bak.1");
        return copying || moving ? EPERM : 0;
    });
    save();
    EXPECT_EQ(testfiles::readFile(path("UserDefault.xml.bak")), theirs);
    EXPECT_NE(CCUserSettings::saveFailure(), "");

    CCDurableFile::setStepFault(nullptr);
    CCUserSettings::sharedUserSettings()->flush();
    CCUserSettings::waitForWrites();
    EXPECT_EQ(kept(), (std::map<std::string, std::string>{{"UserDefault.xml.bak.1", theirs}}));
    EXPECT_NE(testfiles::readFile(path("UserDefault.xml.bak")).find("<nick>Ann</nick>"), std::string::npos);
    EXPECT_EQ(CCUserSettings::saveFailure(), "");
}

} // namespace
