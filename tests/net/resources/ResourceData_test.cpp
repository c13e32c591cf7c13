// Data files among the resources: a usable downloaded copy wins, a damaged
// one gives way to the bundle's, is set aside with one error line and is
// fetched again by the next update.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "engine/support/CCDownloadedResources.h"
#include "net/resources/ResourceData.h"
#include "net/resources/ResourceUpdate.h"
#include "tests/engine/TestFiles.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ZeroList.h"

namespace fs = std::filesystem;

namespace {

class ResourceDataTest : public ::testing::Test {
protected:
    void SetUp() override { testfiles::writeFile(folders.bundle("tips.json"), R"({"from":"bundle"})"); }
    void download(const std::string& bytes) { testfiles::writeFile(getDownloadPath("tips.json"), bytes); }
    static std::string from(const std::optional<JSONNode>& document) {
        return document ? document->find("from").asString() : "(nothing)";
    }

    testfiles::GameFolders folders;
};

TEST_F(ResourceDataTest, AUsableDownloadWinsOverTheBundle) {
    download(R"({"from":"download"})");
    LogCapture log;
    EXPECT_EQ(from(readResourceJSON("tips.json", ResourceDocument::Object)), "download");
    EXPECT_EQ(log.count(CCLogLevel::Error), 0u);
    EXPECT_TRUE(fs::exists(getDownloadPath("tips.json")));
}

TEST_F(ResourceDataTest, ADamagedDownloadGivesWayToTheBundleAndIsFetchedAgain) {
    struct Case {
        const char* what;
        std::string bytes;
        ResourceDocument kind;
    };
    const Case cases[] = {
        {"cut short", R"({"from":"downl)", ResourceDocument::ObjectOrArray},
        {"empty", "", ResourceDocument::ObjectOrArray},
        {"no JSON at all", "\x89PNG\r\n", ResourceDocument::ObjectOrArray},
        {"a text where a document belongs", R"("download")", ResourceDocument::ObjectOrArray},
        {"an array where an object belongs", R"([{"from":"download"}])", ResourceDocument::Object},
        {"larger than a data file may be",
         R"({"from":"download","pad":")" + std::string(kMaxResourceDataBytes, 'x') + "\"}",
         ResourceDocument::ObjectOrArray},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        download(c.bytes);
        const std::string digest = getFileMD5(getDownloadPath("tips.json"));
        LogCapture log;
        EXPECT_EQ(from(readResourceJSON("tips.json", c.kind)), "bundle");
        EXPECT_EQ(log.count(CCLogLevel::Error), 1u) << log.text();
        EXPECT_TRUE(log.contains(CCLogLevel::Error, "tips.json")) << log.text();
        EXPECT_FALSE(fs::exists(getDownloadPath("tips.json")));
        EXPECT_EQ(getResourcePath("tips.json"), folders.bundle("tips.json"));
        EXPECT_EQ(testfiles::readFile(CCDownloadedResources::setAsideFolder() + "tips.json"), c.bytes)
            << "kept to be looked at";

        // Read again: the bundle's, without another word.
        EXPECT_EQ(from(readResourceJSON("tips.json", c.kind)), "bundle");
        EXPECT_EQ(log.count(CCLogLevel::Error), 1u);
        // The update finds it missing even when the index lists the damaged
        // copy's own digest (a file published broken).
        const std::optional<std::vector<ResourceIndexEntry>> stale =
            readResourceIndex(R"({"tips.json":")" + (digest.empty() ? std::string(32, '0') : digest) + "\"}",
                              getResourceCacheDir());
        ASSERT_TRUE(stale.has_value());
        ASSERT_EQ(stale->size(), 1u);
        EXPECT_EQ(stale->front().name, "tips.json");
    }
}

// A download that is no JSON is named with the parser's reason, so a file
// past the document's budget is told from a broken one.
TEST_F(ResourceDataTest, ADownloadThatIsNoJSONIsLoggedWithTheReason) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"too many values", zeroList(kReplyJSONBudget.values),
         "is no JSON (more than 400000 values at byte "},
        {"too deep", std::string(65, '[') + std::string(65, ']'),
         "is no JSON (nested deeper than 64 at byte 64)"},
        {"not UTF-8", "{\"tip\":\"\xFF\"}", "is no JSON (text that is not UTF-8 at byte 8)"},
        {"cut short", R"({"from":"downl)", "is no JSON (unterminated string at byte 14)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        download(c.bytes);
        LogCapture log;
        EXPECT_EQ(from(readResourceJSON("tips.json", ResourceDocument::ObjectOrArray)), "bundle");
        EXPECT_TRUE(log.contains(CCLogLevel::Error, std::string("tips.json ") + c.reason)) << log.text();
    }
}

TEST_F(ResourceDataTest, WithNoUsableCopyNothingComesBack) {
    testfiles::writeFile(folders.bundle("tips.json"), "not json");
    download("{broken");
    LogCapture log;
    EXPECT_FALSE(readResourceJSON("tips.json", ResourceDocument::ObjectOrArray).has_value());
    EXPECT_TRUE(log.contains(CCLogLevel::Error, folders.bundle("tips.json"))) << log.text();
    EXPECT_FALSE(readResourceJSON("missing.json", ResourceDocument::ObjectOrArray).has_value());
    EXPECT_TRUE(log.contains(CCLogLevel::Error, "missing.json"));
}

// A link or a FIFO at a data file's name is never read: the lookup sets it
// aside with one line naming it (the FIFO's open would wait for a writer; the
// test program's time limit catches a hang) and the bundle's copy is read.
TEST_F(ResourceDataTest, ALinkOrAFifoAtTheNameIsSetAsideUnread) {
    const std::string outside = folders.root + "/outside.json";
    testfiles::writeFile(outside, R"({"from":"outside"})");
    struct Case {
        const char* what;
        bool link;
    };
    for (const Case& c : {Case{"a link to a file outside", true}, Case{"a FIFO", false}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(CCDownloadedResources::setAsideFolder());
        const std::string at = getDownloadPath("tips.json");
        if (c.link)
            fs::create_symlink(outside, at);
        else
            ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
        LogCapture log;
        EXPECT_EQ(from(readResourceJSON("tips.json", ResourceDocument::Object)), "bundle");
        EXPECT_EQ(log.count(CCLogLevel::Error), 1u) << log.text();
        EXPECT_TRUE(log.contains(CCLogLevel::Error, "downloaded resource tips.json")) << log.text();
        EXPECT_EQ(fs::symlink_status(at).type(), fs::file_type::not_found);
        EXPECT_NE(fs::symlink_status(CCDownloadedResources::setAsideFolder() + "tips.json").type(),
                  fs::file_type::not_found);
    }
}

} // namespace
