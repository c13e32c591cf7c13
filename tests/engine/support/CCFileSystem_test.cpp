/*
 * Checks how resource paths resolve, how whole files are read and how property lists turn into
 * engine containers, using files written into folders of the test's own. The fixture fills the
 * bundle before each test; a test then sets the content scale and asks CCFileSystem for a path,
 * bytes or a dictionary. The scale is static state that outlives a test, so it has to be set
 * before the lookup it should affect and is put back to 1 afterwards. Byte buffers and
 * dictionaries belong to the caller, and the tests free them themselves.
 */
#include "engine/support/CCFileSystem.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/support/CCAutoreleasePool.h"
#include "engine/support/CCContentScale.h"
#include "engine/support/CCMutableArray.h"
#include "engine/support/CCString.h"
#include "tests/engine/TestFiles.h"
#include "tests/support/LogCapture.h"

namespace {

class CCFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Plain and hd names mostly come in pairs. The exceptions matter: only.png has no hd
        // partner and lonely-hd.png has no plain one, so a lookup can meet either half alone.
        for (const char* name : {"bg.png", "bg-hd.png", "only.png", "ui/btn.png", "ui/btn-hd.png",
                                 "tex.pvr.ccz", "tex-hd.pvr.ccz", "map.gz", "map-hd.gz", "v1.2/pic.png",
                                 "v1.2/pic-hd.png", "lonely-hd.png", "noext", "noext-hd"})
            testfiles::writeFile(folders.bundle(name), name);
    }
    // Runs even when an assertion ends a test early, so scale 2 cannot leak into whichever test
    // comes next.
    void TearDown() override { setScale(1); }
    // As the director keeps it; the file lookup needs no director (nor GL).
    static void setScale(float scale) { CCContentScale::setFactor(scale); }

    // Being a member, it is built before SetUp runs, which needs its bundle folder, and each test
    // gets a new one.
    testfiles::GameFolders folders;
};

TEST_F(CCFileSystemTest, ResourcesResolveInTheBundleWithHDVariantsOnlyAtScale2) {
    struct Case {
        float scale;
        const char* input;
        const char* inBundle; // expected bundle file, or null for "the input unchanged"
    };
    // The suffix is expected before the whole ending, so tex.pvr.ccz gives tex-hd.pvr.ccz and not
    // tex.pvr-hd.ccz. A dot in a folder name does not count: v1.2/pic.png gives v1.2/pic-hd.png. A
    // name without a dot keeps its plain file even though noext-hd exists.
    const Case cases[] = {
        {1, "bg.png", "bg.png"},
        {2, "bg.png", "bg-hd.png"},
        {2, "only.png", "only.png"},
        {2, "ui/btn.png", "ui/btn-hd.png"},
        {2, "tex.pvr.ccz", "tex-hd.pvr.ccz"},
        {1, "tex.pvr.ccz", "tex.pvr.ccz"},
        {2, "map.gz", "map-hd.gz"},
        {2, "v1.2/pic.png", "v1.2/pic-hd.png"},
        {2, "bg-hd.png", "bg-hd.png"}, // never bg-hd-hd.png
        {2, "noext", "noext"},
        {2, "lonely.png", nullptr}, // no plain file in the bundle: no variant either
        {2, "missing/thing.png", nullptr},
        {1, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " at scale " + std::to_string(c.scale));
        setScale(c.scale);
        EXPECT_EQ(CCFileSystem::fullPathFromRelativePath(c.input),
                  c.inBundle ? folders.bundle(c.inBundle) : c.input);
    }
    // Absolute paths are taken as they are, with the variant beside them at scale 2.
    setScale(2);
    EXPECT_EQ(CCFileSystem::fullPathFromRelativePath(folders.bundle("bg.png").c_str()),
              folders.bundle("bg-hd.png"));
    EXPECT_EQ(CCFileSystem::fullPathFromRelativePath("/no/such/file.png"), "/no/such/file.png");
    // The same absolute path now keeps its plain file, which shows that the scale is read at each
    // lookup and not remembered from the one before.
    setScale(1);
    EXPECT_EQ(CCFileSystem::fullPathFromRelativePath(folders.bundle("bg.png").c_str()),
              folders.bundle("bg.png"));
    EXPECT_EQ(CCFileSystem::fullPathFromRelativePath(nullptr), "");
}

TEST_F(CCFileSystemTest, RemoveHDSuffixTouchesOnlyTheFileNameAndOnlyAtScale2) {
    // Repeated suffixes all go, so x-hd-hd.png ends as x.png. In a-hd/b-hd.png the folder keeps
    // its suffix, and a-hd/ has an empty file name, so nothing is left to strip.
    const std::pair<const char*, const char*> atScale2[] = {
        {"ui/btn-hd.png", "ui/btn.png"}, {"a-hd/b-hd.png", "a-hd/b.png"}, {"x-hd-hd.png", "x.png"},
        {"bg-hd.pvr.ccz", "bg.pvr.ccz"}, {"plain.png", "plain.png"},      {"a-hd/", "a-hd/"},
    };
    setScale(2);
    for (const auto& [input, expected] : atScale2) {
        std::string path = input;
        CCFileSystem::removeHDSuffix(path);
        EXPECT_EQ(path, expected) << input;
    }
    setScale(1);
    std::string path = "ui/btn-hd.png";
    CCFileSystem::removeHDSuffix(path);
    EXPECT_EQ(path, "ui/btn-hd.png");
}

TEST_F(CCFileSystemTest, FilesBesideAnotherFileLandInItsResolvedFolder) {
    testfiles::writeFile(folders.bundle("sheets/ui.plist"), "x");
    testfiles::writeFile(folders.bundle("sheets/ui-hd.plist"), "x");
    // These calls return C strings, not std::string, so they are compared before the pop, which
    // drains whatever was autoreleased since this push.
    CCPoolManager::sharedPoolManager()->push();
    EXPECT_STREQ(CCFileSystem::fullPathFromRelativeFile("ui.png", "sheets/ui.plist"),
                 folders.bundle("sheets/ui.png").c_str());
    setScale(2); // the hd sheet lies in the same folder
    // The sheet resolves to ui-hd.plist now, but only its folder is used. ui.png was never written
    // to sheets, so the result is a joined path and not a file that was found, and it gets no
    // suffix of its own.
    EXPECT_STREQ(CCFileSystem::fullPathFromRelativeFile("ui.png", "sheets/ui.plist"),
                 folders.bundle("sheets/ui.png").c_str());
    // Not in the bundle and no folder: the file name alone.
    EXPECT_STREQ(CCFileSystem::fullPathFromRelativeFile("a.png", "elsewhere.plist"), "a.png");
    CCPoolManager::sharedPoolManager()->pop();
}

TEST_F(CCFileSystemTest, GetFileDataReadsWholeFilesAndReportsFailures) {
    // The length is given because the zero byte would otherwise end the string after one
    // character. Together with the 0xff byte it shows that the data is neither cut nor converted
    // as text.
    testfiles::writeFile(folders.bundle("data.bin"), std::string("a\0b\xff", 4));
    testfiles::writeFile(folders.bundle("empty.bin"), "");
    // Starts at a value no file here has, so a read that left it alone would show up in the
    // comparison below.
    unsigned long size = 99;
    unsigned char* bytes = CCFileSystem::getFileData(folders.bundle("data.bin").c_str(), "rb", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), std::string("a\0b\xff", 4));
    delete[] bytes;

    bytes = CCFileSystem::getFileData(folders.bundle("empty.bin").c_str(), "rb", &size);
    // An empty file is a success: the buffer is not null and still needs delete[], and the size
    // left over from the read before, 4, must become 0. Null is kept for failures.
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 0u);
    delete[] bytes;

    // One path does not exist and the other is a folder. The folder is a case of its own because
    // on POSIX systems opening one for reading can succeed and only the read fails.
    for (const std::string& bad : {std::string("/x/y"), folders.bundle()}) {
        LogCapture log;
        EXPECT_EQ(CCFileSystem::getFileData(bad.c_str(), "rb", &size), nullptr);
        EXPECT_TRUE(log.contains("message box [Notification]: Get data from file(" + bad + ") failed!"))
            << log.text();
    }
}

// Gives null for a null object as well as for one of another type, so it tells a string apart from
// a nested container.
CCString* text(CCObject* object) {
    return dynamic_cast<CCString*>(object);
}

TEST_F(CCFileSystemTest, PropertyListsBecomeEngineContainers) {
    testfiles::writeFile(folders.bundle("board.plist"), R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>name</key><string>金币 &amp; gems</string>
    <key>count</key><integer>-42</integer>
    <key>scale</key><real>2.0</real>
    <key>ratio</key><real>0.25</real>
    <key>on</key><true/>
    <key>off</key><false/>
    <key>when</key><date>2013-01-01T00:00:00Z</date>
    <key>blob</key><data>AAEC</data>
    <key>empty</key><string/>
    <key>frames</key>
    <dict>
        <key>a.png</key>
        <dict><key>frame</key><string>{{0,0},{32,32}}</string></dict>
    </dict>
    <key>rows</key>
    <array>
        <dict><key>x</key><integer>1</integer></dict>
        <array><string>deep</string><date>2013-01-01T00:00:00Z</date></array>
        <integer>7</integer>
    </array>
</dict>
</plist>)");
    auto* root = CCFileSystem::dictionaryWithContentsOfFile(folders.bundle("board.plist").c_str());
    ASSERT_NE(root, nullptr);
    // The caller holds the one reference and no pool will release it, hence the release at the end
    // of the test.
    EXPECT_EQ(root->retainCount(), 1u);
    EXPECT_FALSE(root->isManaged());
    EXPECT_EQ(text(root->objectForKey("name"))->str(), "金币 & gems");
    EXPECT_EQ(text(root->objectForKey("count"))->toInt(), -42);
    // Reals are parsed and printed again, not copied from the file: 2.0 loses its fraction while
    // 0.25 keeps it. Numbers and booleans all end up as CCString, with true as 1 and false as 0.
    EXPECT_EQ(text(root->objectForKey("scale"))->str(), "2");
    EXPECT_EQ(text(root->objectForKey("ratio"))->str(), "0.25");
    EXPECT_EQ(text(root->objectForKey("on"))->str(), "1");
    EXPECT_EQ(text(root->objectForKey("off"))->str(), "0");
    EXPECT_EQ(text(root->objectForKey("empty"))->str(), "");
    EXPECT_EQ(root->objectForKey("when"), nullptr);
    EXPECT_EQ(root->objectForKey("blob"), nullptr);
    // The file has eleven keys at the top. The date and the data blob are dropped together with
    // their keys, which leaves nine; the empty string still counts.
    EXPECT_EQ(root->count(), 9u);

    auto* frames = dynamic_cast<CCMutableDictionary<std::string, CCObject*>*>(root->objectForKey("frames"));
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(frames->retainCount(), 1u); // owned by its parent alone
    auto* frame = dynamic_cast<CCMutableDictionary<std::string, CCObject*>*>(frames->objectForKey("a.png"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(text(frame->objectForKey("frame"))->str(), "{{0,0},{32,32}}");

    auto* rows = dynamic_cast<CCMutableArray<CCObject*>*>(root->objectForKey("rows"));
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->count(), 3u);
    auto* first = dynamic_cast<CCMutableDictionary<std::string, CCObject*>*>(rows->getObjectAtIndex(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(text(first->objectForKey("x"))->str(), "1");
    auto* inner = dynamic_cast<CCMutableArray<CCObject*>*>(rows->getObjectAtIndex(1));
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(inner->count(), 1u); // the date is left out
    EXPECT_EQ(text(inner->getObjectAtIndex(0))->str(), "deep");
    EXPECT_EQ(text(rows->getObjectAtIndex(2))->str(), "7");
    // Releases the nested containers too, as far as their parents hold the only reference, so the
    // pointers taken from root must not be used after this.
    root->release();
}

TEST_F(CCFileSystemTest, BrokenPropertyListsReadAsEmptyDictionaries) {
    // The truncated list holds a complete pair, a and b, before it breaks off, and still has to
    // give zero entries: what was read before an error is thrown away. The top-level array is
    // sound XML but has no dictionary to return.
    const std::pair<const char*, const char*> cases[] = {
        {"truncated", "<plist><dict><key>a</key><string>b</string><key>c</key>"},
        {"not XML", "\x01\x02 nothing"},
        {"top-level array", "<plist><array><string>x</string></array></plist>"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>"},
        {"value without key", "<plist><dict><string>a</string></dict></plist>"},
        {"bad integer", "<plist><dict><key>a</key><integer>12x</integer></dict></plist>"},
        {"unknown element", "<plist><dict><key>a</key><thing/></dict></plist>"},
        {"empty file", ""},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        testfiles::writeFile(folders.bundle("bad.plist"), content);
        LogCapture log;
        auto* dictionary = CCFileSystem::dictionaryWithContentsOfFile(folders.bundle("bad.plist").c_str());
        EXPECT_GT(log.count(CCLogLevel::Error), 0u) << log.text();
        // Callers may use the result without a null check even after an error, and they own it as
        // they would a filled one, so it is released here too.
        ASSERT_NE(dictionary, nullptr);
        EXPECT_EQ(dictionary->count(), 0u);
        dictionary->release();
    }
    auto* missing = CCFileSystem::dictionaryWithContentsOfFile(folders.bundle("none.plist").c_str());
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->count(), 0u);
    missing->release();
}

TEST_F(CCFileSystemTest, TheWritablePathIsTheDocumentsFolder) {
    EXPECT_EQ(CCFileSystem::getWritablePath(), folders.documents());
    // The folder has to exist as well as be named, so that a caller can write into it straight
    // away.
    EXPECT_TRUE(std::filesystem::is_directory(folders.documents()));
}

} // namespace
