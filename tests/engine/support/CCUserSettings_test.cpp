#include "engine/support/CCUserSettings.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>

#include "tests/engine/TestFiles.h"
#include "tests/support/LogCapture.h"

namespace {

// A new file; once the store has read a file back it declares the encoding it
// read it with.
const char* const kEmptyFile = "<?xml version=\"1.0\"?>\n<userDefaultRoot/>\n";
const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

class CCUserSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { CCUserSettings::purgeSharedUserSettings(); }
    void TearDown() override { CCUserSettings::purgeSharedUserSettings(); }

    CCUserSettings* store() { return CCUserSettings::sharedUserSettings(); }
    std::string file() { return testfiles::readFile(folders.documents("UserDefault.xml")); }
    void writeSettingsFile(const std::string& text) {
        testfiles::writeFile(folders.documents("UserDefault.xml"), text);
    }

    testfiles::GameFolders folders;
};

TEST_F(CCUserSettingsTest, FirstUseCreatesAFileWithOnlyTheRootAndGettersGiveDefaults) {
    CCUserSettings* settings = store();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(file(), kEmptyFile);
    EXPECT_TRUE(settings->getBoolForKey("sound", true));
    EXPECT_EQ(settings->getIntegerForKey("level", 7), 7);
    EXPECT_EQ(settings->getStringForKey("nick", "none"), "none");
}

TEST_F(CCUserSettingsTest, SettersReachTheFileOnlyOnFlushInTheExactFormat) {
    CCUserSettings* settings = store();
    settings->setIntegerForKey("level", -5);
    settings->setBoolForKey("sound", true);
    settings->setBoolForKey("music", false);
    settings->setStringForKey("nick", "Ann");
    settings->setIntegerForKey("level", 12); // the same element again, not a second one
    EXPECT_EQ(file(), kEmptyFile);

    settings->flush();
    EXPECT_EQ(file(), std::string(kDeclaration) + "<userDefaultRoot><level>12</level><sound>true</sound>"
                                                  "<music>false</music><nick>Ann</nick></userDefaultRoot>\n");

    // Purging flushes too; the next store reads the file afresh.
    store()->setIntegerForKey("level", -5);
    CCUserSettings::purgeSharedUserSettings();
    EXPECT_NE(file().find("<level>-5</level>"), std::string::npos);
    EXPECT_EQ(store()->getIntegerForKey("level", 7), -5);
    EXPECT_TRUE(store()->getBoolForKey("sound", false));
    EXPECT_FALSE(store()->getBoolForKey("music", true));
    EXPECT_EQ(store()->getStringForKey("nick"), "Ann");
}

// A file written by hand or by another tool: indentation, comments, odd values,
// a repeated key.
TEST_F(CCUserSettingsTest, ReadsAFileFromAnotherToolWithTheTextConversions) {
    writeSettingsFile("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<userDefaultRoot>\n"
                      "  <!-- edited by hand -->\n"
                      "  <caps>TRUE</caps>\n  <one>1</one>\n  <yes>true</yes>\n"
                      "  <mixed>42abc</mixed>\n  <letters>abc</letters>\n  <spaced>  -3</spaced>\n"
                      "  <empty></empty>\n  <escaped>a&amp;b&lt;c</escaped>\n"
                      "  <twice>first</twice>\n  <twice>second</twice>\n"
                      "</userDefaultRoot>\n");
    CCUserSettings* settings = store();
    EXPECT_FALSE(settings->getBoolForKey("caps", true));
    EXPECT_FALSE(settings->getBoolForKey("one", true));
    EXPECT_TRUE(settings->getBoolForKey("yes", false));
    EXPECT_EQ(settings->getIntegerForKey("mixed", 7), 42);
    EXPECT_EQ(settings->getIntegerForKey("letters", 7), 0);
    EXPECT_EQ(settings->getIntegerForKey("spaced", 7), -3);
    // Present but empty: the converted empty text, not the default.
    EXPECT_FALSE(settings->getBoolForKey("empty", true));
    EXPECT_EQ(settings->getIntegerForKey("empty", 7), 0);
    EXPECT_EQ(settings->getStringForKey("empty", "default"), "");
    EXPECT_EQ(settings->getStringForKey("escaped"), "a&b<c");

    EXPECT_EQ(settings->getStringForKey("twice"), "first");
    settings->setStringForKey("twice", "changed");
    settings->flush();
    std::string text = file();
    EXPECT_NE(text.find("<twice>changed</twice>"), std::string::npos);
    EXPECT_NE(text.find("<twice>second</twice>"), std::string::npos);
}

// Stored texts come back byte for byte however often they are rewritten (the
// battle's resume state is JSON and holds "&").
TEST_F(CCUserSettingsTest, TextsRoundTripByteForByteThroughRewritesAndOtherReaders) {
    const std::string values[] = {
        "{\"a\":\"x&y\",\"b\":\"<tag>\",\"c\":\"&amp;\"}",
        "&lt; &#38; ]]> 'quotes' \"double\"",
        "中文 — 测试",
        "tab\tnewline\ncarriage\r\nend",
        "",
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        store()->setStringForKey("state", "first write");
        store()->setStringForKey("state", value);
        store()->flush();
        store()->setStringForKey("state", value); // the replace path once more
        CCUserSettings::purgeSharedUserSettings();
        EXPECT_EQ(store()->getStringForKey("state", "missing"), value);

        // Any XML reader sees the same text.
        xmlDocPtr document = xmlReadFile(folders.documents("UserDefault.xml").c_str(), nullptr, 0);
        ASSERT_NE(document, nullptr);
        xmlNodePtr root = xmlDocGetRootElement(document);
        ASSERT_NE(root, nullptr);
        xmlChar* content = xmlNodeGetContent(xmlFirstElementChild(root));
        EXPECT_EQ(std::string(content ? reinterpret_cast<char*>(content) : "<null>"), value);
        xmlFree(content);
        xmlFreeDoc(document);
        CCUserSettings::purgeSharedUserSettings();
    }
}

// Keys and values the file format cannot hold are refused rather than written
// into a file that would no longer read back.
TEST_F(CCUserSettingsTest, NullBadKeysAndUnstorableValuesChangeNothing) {
    CCUserSettings* settings = store();
    settings->setStringForKey("kept", "old");
    settings->setStringForKey(nullptr, "x");
    settings->setIntegerForKey(nullptr, 1);
    settings->setBoolForKey(nullptr, true);
    settings->setStringForKey("two words", "x");
    settings->setStringForKey("1st", "x");
    settings->setStringForKey("kept", std::string("bad\x01", 4));
    settings->setStringForKey("kept", "\xff\xfe");
    EXPECT_EQ(settings->getStringForKey(nullptr, "default"), "default");
    EXPECT_EQ(settings->getIntegerForKey(nullptr, 3), 3);
    EXPECT_TRUE(settings->getBoolForKey(nullptr, true));
    CCUserSettings::purgeSharedUserSettings();
    EXPECT_EQ(file(), std::string(kDeclaration) + "<userDefaultRoot><kept>old</kept></userDefaultRoot>\n");
}

// A file that cannot be read is kept aside for a look, and the game carries on
// saving into a fresh one; what a damaged file still holds is read.
TEST_F(CCUserSettingsTest, DamagedFilesAreKeptAsideAndSavingGoesOn) {
    struct Case {
        const char* name;
        const char* text;
        const char* survivingLevel; // what "level" reads afterwards
    };
    const Case cases[] = {
        {"empty file", "", "none"},
        {"not XML", "\x01\x02garbage", "none"},
        {"no root", "<?xml version=\"1.0\"?>\n", "none"},
        {"truncated", "<?xml version=\"1.0\"?>\n<userDefaultRoot><level>9</level><nick>An", "9"},
        {"bad entity", "<userDefaultRoot><level>4</level><x>&bogus;</x></userDefaultRoot>", "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCUserSettings::purgeSharedUserSettings();
        std::filesystem::remove(folders.documents("UserDefault.xml.bad"));
        writeSettingsFile(c.text);

        LogCapture log;
        CCUserSettings* settings = store();
        EXPECT_TRUE(log.contains("UserDefault.xml.bad")) << log.text();
        EXPECT_EQ(testfiles::readFile(folders.documents("UserDefault.xml.bad")), c.text);
        EXPECT_EQ(settings->getStringForKey("level", "none"), c.survivingLevel);

        settings->setStringForKey("saved", "yes");
        settings->flush();
        CCUserSettings::purgeSharedUserSettings();
        EXPECT_EQ(store()->getStringForKey("saved"), "yes");
        EXPECT_EQ(store()->getStringForKey("level", "none"), c.survivingLevel);
    }
}

TEST_F(CCUserSettingsTest, AFileDeletedWhileInMemoryIsRecreatedAndRefilledOnFlush) {
    store()->setStringForKey("nick", "Ann");
    store()->flush();
    std::filesystem::remove(folders.documents("UserDefault.xml"));
    CCUserSettings* settings = store();
    EXPECT_EQ(file(), kEmptyFile);
    settings->flush();
    EXPECT_NE(file().find("<nick>Ann</nick>"), std::string::npos);
}

// A save is written beside the file and renamed over it: a process killed (or a
// disk filling up) in the middle leaves the previous file whole.
class CCUserSettingsSaveDeathTest : public CCUserSettingsTest {
protected:
    void SetUp() override {
        CCUserSettingsTest::SetUp();
        store()->setStringForKey("nick", "Ann");
        store()->setIntegerForKey("level", 30);
        CCUserSettings::purgeSharedUserSettings();
        before = file();
        ASSERT_NE(before.find("<nick>Ann</nick>"), std::string::npos);
    }
    // Limits files this process writes to fewer bytes than the next save needs.
    static void saveBiggerThanTheDiskAllows() {
        rlimit limit{200, 200};
        setrlimit(RLIMIT_FSIZE, &limit);
        CCUserSettings::sharedUserSettings()->setStringForKey("state", std::string(5000, 'x'));
        CCUserSettings::sharedUserSettings()->flush();
    }
    void expectOldFileIntact() {
        EXPECT_EQ(file(), before);
        CCUserSettings::purgeSharedUserSettings();
        EXPECT_EQ(store()->getStringForKey("nick"), "Ann");
        EXPECT_EQ(store()->getIntegerForKey("level"), 30);
    }
    std::string before;
};

TEST_F(CCUserSettingsSaveDeathTest, KilledWhileWritingLeavesTheOldFile) {
    // SIGXFSZ kills the process at the first write past the limit: mid-save.
    EXPECT_EXIT(
        {
            saveBiggerThanTheDiskAllows();
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGXFSZ), "");
    expectOldFileIntact();
}

TEST_F(CCUserSettingsSaveDeathTest, AFailedSaveIsLoggedAndLeavesTheOldFile) {
    EXPECT_EXIT(
        {
            signal(SIGXFSZ, SIG_IGN); // the write now fails with EFBIG instead
            saveBiggerThanTheDiskAllows();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "settings not saved to .*UserDefault.xml .*previous file is unchanged");
    expectOldFileIntact();
}

} // namespace
