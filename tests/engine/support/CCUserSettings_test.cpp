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
    // The files as the writer thread leaves them.
    std::string file() {
        CCUserSettings::waitForWrites();
        return testfiles::readFile(folders.documents("UserDefault.xml"));
    }
    void writeSettingsFile(const std::string& text) {
        CCUserSettings::waitForWrites();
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
        CCUserSettings::waitForWrites();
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
    settings->setStringForKey("n\xff\xff", "x");
    settings->setStringForKey("kept", std::string("bad\x01", 4));
    settings->setStringForKey("kept", "\xff\xfe");
    settings->setStringForKey("kept", "\x93\x9e");     // a continuation byte as a lead
    settings->setStringForKey("kept", "\xc0\xaf");     // an overlong "/"
    settings->setStringForKey("kept", "\xed\xa0\x80"); // a surrogate
    EXPECT_EQ(settings->getStringForKey(nullptr, "default"), "default");
    EXPECT_EQ(settings->getIntegerForKey(nullptr, 3), 3);
    EXPECT_TRUE(settings->getBoolForKey(nullptr, true));
    CCUserSettings::purgeSharedUserSettings();
    EXPECT_EQ(file(), std::string(kDeclaration) + "<userDefaultRoot><kept>old</kept></userDefaultRoot>\n");
}

// A file that cannot be read is kept aside for a look, and the game carries on
// saving into a fresh one; without a backup, what a damaged file still holds is
// read.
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
        // Found by fuzzing: kept as read, this declaration made saved values lose "&", "<" and ">".
        {"unknown version", "<?xml version=\"0.0\"?>\n<userDefaultRoot><level>3</level></userDefaultRoot>\n",
         "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCUserSettings::purgeSharedUserSettings();
        writeSettingsFile(c.text);
        std::filesystem::remove(folders.documents("UserDefault.xml.bad"));
        std::filesystem::remove(folders.documents("UserDefault.xml.bak"));

        LogCapture log;
        CCUserSettings* settings = store();
        EXPECT_TRUE(log.contains("UserDefault.xml.bad")) << log.text();
        EXPECT_EQ(testfiles::readFile(folders.documents("UserDefault.xml.bad")), c.text);
        EXPECT_EQ(settings->getStringForKey("level", "none"), c.survivingLevel);

        settings->setStringForKey("saved", "a&b<c>\r\"d");
        settings->flush();
        CCUserSettings::purgeSharedUserSettings();
        EXPECT_EQ(store()->getStringForKey("saved"), "a&b<c>\r\"d");
        EXPECT_EQ(store()->getStringForKey("level", "none"), c.survivingLevel);
    }
}

// A hostile or damaged file is never expanded or trusted: it is kept aside and
// the values of the last save come back from the backup.
TEST_F(CCUserSettingsTest, HostileAndDamagedFilesNeverLoseTheLastSavedValues) {
    const std::string good = "<?xml version=\"1.0\"?>\n<userDefaultRoot>";
    const std::string entity = std::string(50 * 1024, 'e');
    std::string manyRefs;
    for (int i = 0; i < 2000; ++i)
        manyRefs += "&big;";
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<n>";
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"internal entity referenced many times",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE userDefaultRoot [<!ENTITY big \"" + entity +
             "\">]>\n<userDefaultRoot><level>1</level><nick>" + manyRefs + "</nick></userDefaultRoot>\n"},
        {"external entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE userDefaultRoot [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
         "<userDefaultRoot><level>2</level><nick>&x;</nick></userDefaultRoot>\n"},
        {"external document type", "<?xml version=\"1.0\"?>\n<!DOCTYPE userDefaultRoot SYSTEM \"x.dtd\">\n" +
                                       good.substr(22) + "<level>3</level></userDefaultRoot>\n"},
        {"huge nesting", good + "<level>4</level><deep>" + deep + "</userDefaultRoot>\n"},
        {"truncated", good + "<level>5</level><nick>An"},
        {"wrong root", "<?xml version=\"1.0\"?>\n<other><level>6</level></other>\n"},
        {"larger than a settings file can be", good + "<level>7</level><pad>" +
                                                   std::string(CCUserSettings::kMaxFileBytes, 'p') +
                                                   "</pad></userDefaultRoot>"},
    };
    store()->setIntegerForKey("level", 30);
    store()->setStringForKey("nick", "Ann");
    CCUserSettings::purgeSharedUserSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeSettingsFile(c.text);
        std::filesystem::remove(folders.documents("UserDefault.xml.bad"));
        CCUserSettings* settings = store();
        EXPECT_EQ(settings->getIntegerForKey("level"), 30);
        EXPECT_EQ(settings->getStringForKey("nick"), "Ann");
        EXPECT_EQ(testfiles::readFile(folders.documents("UserDefault.xml.bad")), c.text);
        CCUserSettings::purgeSharedUserSettings();
        // What was restored is the file again; nothing of the entity reached it.
        const std::string restored = file();
        EXPECT_NE(restored.find("<nick>Ann</nick>"), std::string::npos) << restored.substr(0, 200);
        EXPECT_EQ(restored.find("ENTITY"), std::string::npos);
        EXPECT_LT(restored.size(), 200u);
    }
}

TEST_F(CCUserSettingsTest, ValuesPastTheSizeLimitsAreRefusedSoEverySavedValueReadsBack) {
    const std::string largest(CCUserSettings::kMaxValueBytes, 'v');
    store()->setStringForKey("state", "old");
    store()->setStringForKey("state", largest + "v");
    EXPECT_EQ(store()->getStringForKey("state"), "old");
    // The written size counts: 300 KB of "&" take 1.5 MB in the file.
    store()->setStringForKey("state", std::string(300 * 1024, '&'));
    EXPECT_EQ(store()->getStringForKey("state"), "old");
    store()->setStringForKey("state", std::string(11 * 1024 * 1024, 'x'));
    EXPECT_EQ(store()->getStringForKey("state"), "old");

    store()->setStringForKey("state", largest);
    // All values together: seven more of the largest fit, the eighth does not.
    for (int i = 0; i < 8; ++i)
        store()->setStringForKey(("slot" + std::to_string(i)).c_str(), largest);
    EXPECT_TRUE(store()->getStringForKey("slot6") == largest);
    EXPECT_EQ(store()->getStringForKey("slot7", "none"), "none");
    // Replacing a value counts its new size only.
    store()->setStringForKey("slot6", "");
    store()->setStringForKey("slot7", largest);
    EXPECT_TRUE(store()->getStringForKey("slot7") == largest);

    CCUserSettings::purgeSharedUserSettings();
    EXPECT_TRUE(store()->getStringForKey("state") == largest);
    EXPECT_TRUE(store()->getStringForKey("slot7") == largest);
    EXPECT_FALSE(std::filesystem::exists(folders.documents("UserDefault.xml.bad")));
}

// Never an empty file in its place meanwhile: a kill would leave it to be read
// as the player's settings.
TEST_F(CCUserSettingsTest, AFileDeletedWhileInMemoryIsWrittenWholeAtTheNextFlush) {
    store()->setStringForKey("nick", "Ann");
    store()->flush();
    CCUserSettings::waitForWrites();
    std::filesystem::remove(folders.documents("UserDefault.xml"));
    CCUserSettings* settings = store();
    EXPECT_FALSE(std::filesystem::exists(folders.documents("UserDefault.xml")));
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
        CCUserSettings::waitForWrites();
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
