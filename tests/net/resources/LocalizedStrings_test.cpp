/*
 * Checks that a lookup answers with the bundle table's text, or with the key itself when the table
 * is absent, broken or has no text for it. Each test begins with its own GameFolders, so its table
 * stands apart from the other tests'.
 */
#include "net/resources/LocalizedStrings.h"

#include "engine/platform/CCFileRoots.h"
#include "engine/support/CCWorldReset.h"
#include "tests/engine/TestFiles.h"

namespace {

TEST(LocalizedStringsTest, EntryOrTheKeyItself) {
    testfiles::GameFolders folders;
    EXPECT_EQ(getLocalizedString("复制成功"), "复制成功"); // no table in the bundle

    testfiles::GameFolders withTable; // a new bundle folder makes the table read again
    testfiles::writeFile(withTable.bundle(kLocalizedStringsFile), R"({"复制成功":"已复制","OK":"好","n":5})");
    EXPECT_EQ(getLocalizedString("复制成功", "a comment"), "已复制");
    EXPECT_EQ(getLocalizedString("OK"), "好");
    EXPECT_EQ(getLocalizedString("网络错误"), "网络错误");
    EXPECT_EQ(getLocalizedString("n"), "n"); // entries that are no text are ignored
    EXPECT_EQ(getLocalizedString(""), "");
}

TEST(LocalizedStringsTest, BrokenTableShowsKeys) {
    testfiles::GameFolders folders;
    // The JSON stops inside the value, with no closing quote or brace, so not even the half-read
    // "已" may be shown.
    testfiles::writeFile(folders.bundle(kLocalizedStringsFile), R"({"复制成功":"已)");
    EXPECT_EQ(getLocalizedString("复制成功"), "复制成功");
}

TEST(LocalizedStringsTest, ANewWorldReadsTheTableAgain) {
    testfiles::GameFolders folders;
    testfiles::writeFile(folders.bundle(kLocalizedStringsFile), R"({"OK":"好"})");
    EXPECT_EQ(getLocalizedString("OK"), "好");
    testfiles::writeFile(folders.bundle(kLocalizedStringsFile), R"({"OK":"确定"})"); // an update came
    EXPECT_EQ(getLocalizedString("OK"), "好") << "read once per world";
    // Saved before the reset and set again after it, so the second table is read from the same
    // path.
    const std::string bundle = CCFileRoots::bundleDir();
    ccResetWorld();
    CCFileRoots::setBundleDir(bundle);
    EXPECT_EQ(getLocalizedString("OK"), "确定");
}

TEST(LocalizedStringsTest, TheShippedTableIsReadable) {
    testfiles::GameFolders folders;
    CCFileRoots::setBundleDir(QM_TEST_DATA_DIR "/../../resources");
    // Key and value differ here, so falling back to the key would fail the test.
    EXPECT_EQ(getLocalizedString("成攻"), "成功");
}

} // namespace
