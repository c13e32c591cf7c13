// Reading the scripted boards' plist: numbers written as text or as numbers,
// and every way an entry can be unusable, each refused whole with a logged
// error instead of being read through.
#include <gtest/gtest.h>

#include <string>

#include "battle/tutorial/DNoviceItemConfig.h"
#include "engine/support/CCWorldReset.h"
#include "tests/engine/TestFiles.h"
#include "tests/support/LogCapture.h"

namespace {

// One digit for each of the 30 cells, six columns of five rows.
const char* const kLayout = "012345012345012345012345012345";

std::string plistOf(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + entries +
           "</dict>\n</plist>\n";
}

// Builds one config entry. An empty argument leaves its key out, which is how the tests make
// incomplete entries. Layouts are passed as bare text, but tags and the enabled list come as whole
// XML elements, so a test can choose between string and integer.
std::string entry(int n, const std::string& initial, const std::string& target, const std::string& fromTag,
                  const std::string& toTag, const std::string& enabled) {
    std::string out = "<key>config_" + std::to_string(n) + "</key>\n<dict>\n";
    if (!initial.empty())
        out += "<key>initialLayout</key><string>" + initial + "</string>\n";
    if (!target.empty())
        out += "<key>targetLayout</key><string>" + target + "</string>\n";
    if (!fromTag.empty())
        out += "<key>initialItemTag</key>" + fromTag + "\n";
    if (!toTag.empty())
        out += "<key>targetItemTag</key>" + toTag + "\n";
    if (!enabled.empty())
        out += "<key>enabledItemsArr</key>" + enabled + "\n";
    return out + "</dict>\n";
}

class NoviceItemConfigFileTest : public ::testing::Test {
protected:
    // Runs before the folders member is destroyed, so the engine is reset while that object still
    // exists.
    void TearDown() override { ccResetWorld(); }
    testfiles::GameFolders folders;
};

TEST_F(NoviceItemConfigFileTest, NumbersReadAsTextOrNumbers) {
    // The two forms are mixed on purpose: the initial tag is text, the target tag a number, and
    // the enabled list holds one of each.
    testfiles::writeFile(folders.bundle(DNoviceItemConfig::kFileName),
                         plistOf(entry(3, kLayout, kLayout, "<string>201</string>", "<integer>203</integer>",
                                       "<array><string>201</string><integer>202</integer></array>")));
    DNoviceItemConfig* config = DNoviceItemConfig::createByNumber(3);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->getInitialItemTag(), 201);
    EXPECT_EQ(config->getTargetItemTag(), 203);
    EXPECT_EQ(config->getEnabledTags(), (std::vector<int>{201, 202}));
    EXPECT_EQ(config->getArrow(), nullptr) << "no battle, no arrow";
    // The static lookup must find the same entry as the full read.
    EXPECT_EQ(DNoviceItemConfig::initialLayoutOfConfig(3), kLayout);
}

TEST_F(NoviceItemConfigFileTest, AnUnusableEntryIsRefusedWithALoggedError) {
    const std::string tag = "<integer>201</integer>";
    const std::string list = "<array><integer>201</integer></array>";
    // Each case spoils one thing and keeps the rest usable, so a refusal can be put down to that
    // one thing. The first writes config_1 while the test asks for config 0. A tag is row times
    // 100 plus column, so 506 means row 5, column 6, while the last cell of the board is 405.
    const struct {
        const char* why;
        std::string plist;
    } cases[] = {
        {"no such entry", plistOf(entry(1, kLayout, kLayout, tag, tag, list))},
        {"no initial layout", plistOf(entry(0, "", kLayout, tag, tag, list))},
        {"no target tag", plistOf(entry(0, kLayout, kLayout, tag, "", list))},
        {"no enabled list", plistOf(entry(0, kLayout, kLayout, tag, tag, ""))},
        {"a short layout", plistOf(entry(0, "01234", kLayout, tag, tag, list))},
        {"a tag off the board", plistOf(entry(0, kLayout, kLayout, "<integer>506</integer>", tag, list))},
        {"an enabled tag that is no number",
         plistOf(entry(0, kLayout, kLayout, tag, tag, "<array><dict/></array>"))},
        {"not a property list", "not a plist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        testfiles::writeFile(folders.bundle(DNoviceItemConfig::kFileName), c.plist);
        // Made anew on each pass, so that an error logged for an earlier case cannot satisfy the
        // check. It covers both calls below, and one logged error from either is enough.
        LogCapture log;
        EXPECT_EQ(DNoviceItemConfig::createByNumber(0), nullptr);
        EXPECT_EQ(DNoviceItemConfig::initialLayoutOfConfig(0), "");
        EXPECT_TRUE(log.contains(CCLogLevel::Error, "")) << "logged";
    }
}

} // namespace
