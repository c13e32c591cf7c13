// No name the settings store reads or writes is followed: a link left at a
// temporary name (by anyone) is moved aside, never written through or renamed
// into the settings' place, and a link at a kept-aside name is no copy; a
// link, a FIFO or a device at the file's or the backup's name is moved aside
// unread, with one error line, never waited on; the file outside stays as it
// was and the settings come out right.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/support/CCUserSettings.h"
#include "tests/engine/TestFiles.h"
#include "tests/support/LogCapture.h"

namespace {

namespace fs = std::filesystem;

bool isLinksServiceAccount(const std::string& value) {
    return value.size() == 9 && value[0] != '0' &&
           std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string linksSettingsOf(const std::string& account) {
    return "<?xml version=\"1.0\" "
           "encoding=\"utf-8\"?>\n<userDefaultRoot><uid>10001</uid><VynLocalAccountId>" +
           account + "</VynLocalAccountId></userDefaultRoot>\n";
}

bool isOwnFile(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

class CCUserSettingsLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        CCUserSettings::purgeSharedUserSettings();
        CCUserSettings::setAccountKey("VynLocalAccountId", isLinksServiceAccount);
    }
    void TearDown() override {
        CCUserSettings::purgeSharedUserSettings();
        CCUserSettings::waitForWrites();
        CCUserSettings::setAccountKey("", nullptr);
    }

    std::string path(const std::string& name = "UserDefault.xml") { return folders.documents(name); }

    testfiles::GameFolders folders;
};

TEST_F(CCUserSettingsLinksTest, ALinkAtANameTheStoreWritesIsNeverFollowed) {
    const std::string whole = linksSettingsOf("123456789");
    const std::string cut = whole.substr(0, whole.find("<VynLocalAccountId>"));
    enum class Start { Saving, BothDamaged, AnotherAccountsBackup };
    struct Case {
        const char* link;     // the name the link stands at
        Start start;          // what brings the store to write that name
        const char* keptName; // a copy that must be in a file of its own
    };
    const Case cases[] = {
        {"UserDefault.xml.tmp", Start::Saving, nullptr},
        {"UserDefault.xml.bak.tmp", Start::Saving, nullptr},
        {"UserDefault.xml.bad.copying", Start::BothDamaged, "UserDefault.xml.bad"},
        {"UserDefault.xml.bak.bad.copying", Start::BothDamaged, "UserDefault.xml.bak.bad"},
        {"UserDefault.xml.bak.copying", Start::AnotherAccountsBackup, "UserDefault.xml.bak.1"},
        // A link at a kept-aside name, to a file holding the very bytes to
        // keep, is no copy of them: the copy goes to the next name.
        {"UserDefault.xml.bad", Start::BothDamaged, "UserDefault.xml.bad.1"},
        {"UserDefault.xml.bak.1", Start::AnotherAccountsBackup, "UserDefault.xml.bak.2"},
    };
    const std::string outside = folders.root + "/outside";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        CCUserSettings::purgeSharedUserSettings();
        CCUserSettings::waitForWrites();
        fs::remove_all(path(""));
        fs::create_directories(path(""));
        std::string file = whole, backup = whole;
        if (c.start == Start::BothDamaged)
            file = backup = cut;
        else if (c.start == Start::AnotherAccountsBackup)
            file = linksSettingsOf("123456780");
        testfiles::writeFile(path(), file);
        testfiles::writeFile(path("UserDefault.xml.bak"), backup);
        const std::string& toKeep = c.link == std::string("UserDefault.xml.bad") ? file : backup;
        const std::string outsideBytes = c.keptName ? toKeep : std::string("the player's own file");
        testfiles::writeFile(outside, outsideBytes);
        fs::create_symlink(outside, path(c.link));

        CCUserSettings::sharedUserSettings()->setStringForKey("nick", "Ann");
        CCUserSettings::purgeSharedUserSettings();
        CCUserSettings::waitForWrites();

        EXPECT_EQ(testfiles::readFile(outside), outsideBytes);
        EXPECT_TRUE(isOwnFile(path()));
        EXPECT_TRUE(isOwnFile(path("UserDefault.xml.bak")));
        EXPECT_NE(testfiles::readFile(path()).find("<nick>Ann</nick>"), std::string::npos);
        EXPECT_EQ(testfiles::readFile(path("UserDefault.xml.bak")), testfiles::readFile(path()));
        if (c.keptName) {
            EXPECT_TRUE(isOwnFile(path(c.keptName)));
            EXPECT_EQ(testfiles::readFile(path(c.keptName)), toKeep);
        }
        EXPECT_EQ(CCUserSettings::sharedUserSettings()->getStringForKey("nick"), "Ann");
        EXPECT_EQ(CCUserSettings::sharedUserSettings()->getStringForKey("uid"), "10001");
    }
}

// Whatever stands at the file's or the backup's name that is no regular file
// is never opened as one: the store comes up (a FIFO's open would wait for a
// writer, a copy of /dev/zero would grow without end; the test program's time
// limit catches either), from the other copy, and the thing is moved aside
// as it is, named in one error line.
TEST_F(CCUserSettingsLinksTest, WhatIsNoFileAtTheSettingsNamesIsMovedAsideUnread) {
    using testfiles::Intruder;
    struct Where {
        const char* name;  // where the intruder stands
        bool otherIsWhole; // the other copy reads whole
        const char* nick;  // what the store then holds
    };
    const Where wheres[] = {
        {"UserDefault.xml", true, "Bo"},     // restored from the backup
        {"UserDefault.xml.bak", true, "Bo"}, // the file goes on
        {"UserDefault.xml", false, ""},      // no backup: starting afresh
    };
    const std::string outside = folders.root + "/outside";
    const std::string outsideBytes = linksSettingsOf("987654321");
    for (const Where& where : wheres) {
        for (Intruder intruder :
             {Intruder::LinkOutside, Intruder::LinkToDevZero, Intruder::Fifo, Intruder::Device}) {
            SCOPED_TRACE(std::string(testfiles::intruderName(intruder)) + " at " + where.name +
                         (where.otherIsWhole ? "" : ", no backup"));
            CCUserSettings::purgeSharedUserSettings();
            CCUserSettings::waitForWrites();
            fs::remove_all(path(""));
            fs::create_directories(path(""));
            testfiles::writeFile(outside, outsideBytes);
            const std::string other =
                where.name == std::string("UserDefault.xml") ? path("UserDefault.xml.bak") : path();
            if (where.otherIsWhole)
                testfiles::writeFile(other, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<userDefaultRoot>"
                                            "<nick>Bo</nick><VynLocalAccountId>123456789</VynLocalAccountId>"
                                            "</userDefaultRoot>\n");
            if (!testfiles::plantIntruder(intruder, path(where.name), outside))
                continue;

            LogCapture log;
            CCUserSettings* store = CCUserSettings::sharedUserSettings();
            EXPECT_EQ(store->getStringForKey("nick"), where.nick);
            EXPECT_NE(store->getStringForKey("VynLocalAccountId"), "987654321") << "read through the link";
            EXPECT_EQ(log.count(CCLogLevel::Error), 1u) << log.text();
            EXPECT_EQ(log.count(CCLogLevel::Error, path(where.name) + " "), 1u) << log.text();
            // Moved aside as it stood, never copied.
            EXPECT_EQ(fs::symlink_status(path(std::string(where.name) + ".bad")).type(),
                      testfiles::intruderType(intruder));

            store->setStringForKey("nick", "Cy");
            CCUserSettings::purgeSharedUserSettings();
            CCUserSettings::waitForWrites();
            for (const char* name : {"UserDefault.xml", "UserDefault.xml.bak"}) {
                EXPECT_TRUE(isOwnFile(path(name))) << name;
                EXPECT_NE(testfiles::readFile(path(name)).find("<nick>Cy</nick>"), std::string::npos) << name;
            }
            EXPECT_EQ(testfiles::readFile(outside), outsideBytes);
            for (const fs::directory_entry& entry : fs::directory_iterator(path(""))) {
                EXPECT_EQ(entry.path().string().find(".copying"), std::string::npos) << entry.path();
                if (isOwnFile(entry.path().string())) {
                    EXPECT_NE(testfiles::readFile(entry.path().string()), outsideBytes) << entry.path();
                }
            }
            EXPECT_EQ(log.count(CCLogLevel::Error), 1u) << log.text();
        }
    }
}

// Whatever is no file of the store's own at a name it writes under for a
// moment (a folder, empty or not, a link, a FIFO) would fail every save for
// good or be written through: it is moved aside once, as it stands, with one
// error line, and the save goes through; the next save says nothing.
TEST_F(CCUserSettingsLinksTest, WhatIsNoFileAtATemporaryNameIsMovedAsideOnceAndTheSaveGoesThrough) {
    using testfiles::Intruder;
    const std::string outside = folders.root + "/outside";
    for (const char* name : {"UserDefault.xml.tmp", "UserDefault.xml.bak.tmp"}) {
        for (Intruder intruder :
             {Intruder::EmptyFolder, Intruder::FullFolder, Intruder::LinkOutside, Intruder::Fifo}) {
            SCOPED_TRACE(std::string(testfiles::intruderName(intruder)) + " at " + name);
            CCUserSettings::purgeSharedUserSettings();
            CCUserSettings::waitForWrites();
            fs::remove_all(path(""));
            fs::create_directories(path(""));
            testfiles::writeFile(path(), linksSettingsOf("123456789"));
            testfiles::writeFile(path("UserDefault.xml.bak"), linksSettingsOf("123456789"));
            testfiles::writeFile(outside, "the player's own file");
            ASSERT_TRUE(testfiles::plantIntruder(intruder, path(name), outside));

            LogCapture log;
            for (const char* nick : {"Ann", "Bo"}) {
                CCUserSettings::sharedUserSettings()->setStringForKey("nick", nick);
                CCUserSettings::purgeSharedUserSettings();
                CCUserSettings::waitForWrites();
                for (const char* file : {"UserDefault.xml", "UserDefault.xml.bak"}) {
                    EXPECT_TRUE(isOwnFile(path(file))) << file;
                    EXPECT_NE(testfiles::readFile(path(file)).find(std::string("<nick>") + nick + "</nick>"),
                              std::string::npos)
                        << file;
                }
            }
            EXPECT_EQ(CCUserSettings::saveFailure(), "");
            EXPECT_EQ(log.count(CCLogLevel::Error), 1u) << log.text();
            EXPECT_EQ(log.count(CCLogLevel::Error, path(name) + " was "), 1u) << log.text();
            EXPECT_FALSE(fs::exists(fs::symlink_status(path(name))));
            EXPECT_EQ(fs::symlink_status(path(std::string(name) + ".bad")).type(),
                      testfiles::intruderType(intruder));
            if (intruder == Intruder::FullFolder) {
                EXPECT_EQ(testfiles::readFile(path(std::string(name) + ".bad/kept.txt")),
                          "a file of someone else's");
            }
            EXPECT_EQ(testfiles::readFile(outside), "the player's own file");
        }
    }
}

} // namespace
