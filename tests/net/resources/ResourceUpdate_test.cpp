#include "net/resources/ResourceUpdate.h"

#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "engine/platform/CCFileRoots.h"
#include "tests/engine/TestFiles.h"
#include "tests/support/LogCapture.h"
#include "tests/net/support/NetTestSupport.h"

using namespace nettest;
namespace fs = std::filesystem;

namespace {

std::string md5Of(const std::string& bytes) {
    unsigned char digest[16];
    MY_md5(digest, bytes.data(), bytes.size());
    char hex[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

// Counts what reaches the start screen: the index's outcome, every finished
// download, every failure.
class DownloadCounter : public ResourceUpdateDelegate {
public:
    void onResourceIndexChecked(int total) override { totals.push_back(total); }
    void onReply(int, JSONNode& root) override { replies.push_back(root); }
    void onFileDownloaded(int, const std::string& path) override {
        addResourceUpdateDone();
        files.push_back(path);
    }
    // Starts an update and runs the main loop until its index was handled;
    // the number of downloads started, or -1 when the index never came.
    int check() {
        const size_t before = totals.size();
        checkResourceUpdates(this);
        if (!runMainLoopUntil([&] { return totals.size() > before; }))
            return -1;
        return totals.back();
    }
    std::vector<int> totals;
    std::vector<std::string> files;
    std::vector<JSONNode> replies;
};

// A resource server that serves exactly the index and files a test gives it,
// lies included (the fixture game server always lists the true digests).
class ScriptedResourceServer {
public:
    ScriptedResourceServer() {
        m_server.Get(R"(/dlcVyn/res/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> lock(m_askedLock);
                ++m_asked[req.matches[1]];
            }
            auto found = files.find(req.matches[1]);
            if (found == files.end()) {
                res.status = 404;
                return;
            }
            res.set_content(found->second, "application/octet-stream");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ScriptedResourceServer() {
        m_server.stop();
        m_thread.join();
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }
    // How many times a file was asked for.
    int asked(const std::string& name) {
        std::lock_guard<std::mutex> lock(m_askedLock);
        return m_asked[name];
    }

    std::map<std::string, std::string> files; // "meta.json" included; set before requests start

private:
    std::mutex m_askedLock;
    std::map<std::string, int> m_asked;
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

class ResourceUpdateTest : public ::testing::Test {
protected:
    void TearDown() override {
        cancelResourceUpdates();
        EXPECT_TRUE(waitForRequestsToEnd());
        GameConfig::shared().clearOverride(GameConfig::kGameServerHost);
    }
    static void useHost(const std::string& host) {
        GameConfig::shared().setOverride(GameConfig::kGameServerHost, host);
    }
    bool runUntilFinished(DownloadCounter& counter, int total) {
        return runMainLoopUntil(
            [&] { return static_cast<int>(counter.files.size() + counter.replies.size()) >= total; });
    }

    testfiles::GameFolders folders;
};

TEST_F(ResourceUpdateTest, FetchesOnlyFilesWhoseCopyDiffers) {
    const std::string content = folders.root + "/server";
    // The launch picture's name and one with a blank travel escaped.
    const std::map<std::string, std::string> files = {
        {"current.plist", "kept as it is"}, {"stale.png", "new picture"},         {"fresh.json", "{\"a\":1}"},
        {"37.mp3", "sound bytes"},          {"Default@2x.png", "launch picture"}, {"a b.png", "blank"}};
    for (const auto& [name, bytes] : files)
        testfiles::writeFile(content + "/res/" + name, bytes);
    FixtureServer server(content);
    ASSERT_TRUE(server.start());
    useHost(server.host());

    testfiles::writeFile(getDownloadPath("current.plist"), "kept as it is");
    testfiles::writeFile(getDownloadPath("stale.png"), "old picture");
    testfiles::writeFile(getDownloadPath("37.mp3"), ""); // an empty copy is fetched again
    const auto currentTime = fs::last_write_time(getDownloadPath("current.plist"));

    DownloadCounter counter;
    EXPECT_EQ(counter.check(), 5);
    EXPECT_EQ(getResourceUpdateTotal(), 5);
    ASSERT_TRUE(runUntilFinished(counter, 5));
    EXPECT_EQ(counter.replies.size(), 0u);
    EXPECT_EQ(getResourceUpdateDone(), 5);
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(testfiles::readFile(getDownloadPath(name)), bytes) << name;
    EXPECT_EQ(fs::last_write_time(getDownloadPath("current.plist")), currentTime);

    // A second check finds everything current.
    EXPECT_EQ(counter.check(), 0);
    EXPECT_EQ(getResourceUpdateDone(), 0);
}

TEST_F(ResourceUpdateTest, ResourcePathPrefersTheDownloadedCopy) {
    testfiles::writeFile(folders.bundle("HomePage.plist"), "bundle");
    EXPECT_EQ(getResourcePath("HomePage.plist"), folders.bundle("HomePage.plist"));
    testfiles::writeFile(getDownloadPath("HomePage.plist"), "downloaded");
    EXPECT_EQ(getResourcePath("HomePage.plist"), getResourceCacheDir() + "HomePage.plist");
    fs::remove(getDownloadPath("HomePage.plist"));
    EXPECT_EQ(getResourcePath("HomePage.plist"), folders.bundle("HomePage.plist"));
    // The bundle path is given even when the bundle lacks the file.
    EXPECT_EQ(getResourcePath("missing.png"), folders.bundle("missing.png"));
}

// Every picture a screen builds is looked up: a lookup only looks.
TEST_F(ResourceUpdateTest, LookingUpAResourceMakesNoFolder) {
    const fs::path downloads = fs::path(CCFileRoots::cachesDir()) / "Resource";
    fs::remove_all(downloads);
    EXPECT_EQ(getResourcePath("HomePage.plist"), folders.bundle("HomePage.plist"));
    EXPECT_FALSE(fs::exists(downloads));
    EXPECT_TRUE(fs::is_directory(getResourceCacheDir())); // made when downloads need it
}

TEST_F(ResourceUpdateTest, WrongDigestsAndUnsafeNamesAreRefused) {
    ScriptedResourceServer server;
    server.files = {{"good.png", "good bytes"}, {"bad.png", "tampered bytes"}, {"evil.txt", "x"}};
    server.files["meta.json"] =
        R"({"good.png":")" + md5Of("good bytes") + R"(","bad.png":")" + md5Of("real bytes") +
        R"(","../evil.txt":"0","/tmp/evil.txt":"0","sub/evil.txt":"0","a\\evil.txt":"0",
                                "..":"0","":"0"})";
    useHost(server.host());
    testfiles::writeFile(folders.bundle("bad.png"), "bundle bytes");

    DownloadCounter counter;
    EXPECT_EQ(counter.check(), 2);
    ASSERT_TRUE(runUntilFinished(counter, 2));
    EXPECT_EQ(counter.files.size(), 2u); // the refused file still counts as finished
    EXPECT_EQ(testfiles::readFile(getResourcePath("good.png")), "good bytes");
    EXPECT_FALSE(fs::exists(getDownloadPath("bad.png")));
    EXPECT_EQ(getResourcePath("bad.png"), folders.bundle("bad.png"));

    // Nothing was written outside the download folder.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folders.root))
        if (entry.is_regular_file()) {
            EXPECT_NE(entry.path().filename(), "evil.txt") << entry.path();
        }
    EXPECT_EQ(getResourcePath("../evil.txt"), folders.bundle("../evil.txt"));
}

TEST_F(ResourceUpdateTest, BrokenOrMissingIndexStartsNothing) {
    ScriptedResourceServer server;
    useHost(server.host());
    DownloadCounter counter;
    for (const char* index : {"not json", "[\"a.png\"]", "{\"a.png\":", "\"text\""}) {
        server.files["meta.json"] = index;
        EXPECT_EQ(counter.check(), 0) << index;
    }
    server.files.erase("meta.json"); // a 404 page
    EXPECT_EQ(counter.check(), 0);
    useHost("127.0.0.1:" + std::to_string(refusedPort()));
    EXPECT_EQ(counter.check(), 0);
    EXPECT_TRUE(counter.files.empty());
}

TEST_F(ResourceUpdateTest, FailedDownloadReachesTheDelegateAsAReply) {
    ScriptedResourceServer server;
    server.files["meta.json"] = R"({"gone.png":"0123456789abcdef0123456789abcdef"})";
    useHost(server.host());
    DownloadCounter counter;
    EXPECT_EQ(counter.check(), 1);
    ASSERT_TRUE(runUntilFinished(counter, 1));
    ASSERT_EQ(counter.replies.size(), 1u);
    EXPECT_EQ(counter.replies[0].find("retCode").asInt(), -7);
    EXPECT_FALSE(fs::exists(getDownloadPath("gone.png")));
}

// An index past the limit is refused whole with one error line: nothing is
// fetched and the files on disk stay in use. At the limit, every file counts.
TEST_F(ResourceUpdateTest, AnIndexOfTooManyFilesIsRefusedWithOneLine) {
    // Names that hold a colon, a quote and a brace count once each.
    const auto indexOf = [](size_t entries, const std::string& mark = "") {
        std::string text = "{";
        for (size_t i = 0; i < entries; ++i)
            text += (i ? ",\"f" : "\"f") + std::to_string(i) + mark + "\":\"0\"";
        return text + "}";
    };
    const std::string cacheDir = getResourceCacheDir();
    for (const std::string& mark : {std::string(), std::string(":\\\":{[")}) {
        SCOPED_TRACE(mark);
        LogCapture log;
        const auto stale = readResourceIndex(indexOf(kMaxResourceIndexEntries, mark), cacheDir);
        ASSERT_TRUE(stale);
        EXPECT_EQ(stale->size(), kMaxResourceIndexEntries);
        EXPECT_EQ(log.count(CCLogLevel::Error), 0u) << log.text();
    }
    {
        LogCapture log;
        const auto stale = readResourceIndex(indexOf(kMaxResourceIndexEntries + 1), cacheDir);
        ASSERT_TRUE(stale);
        EXPECT_TRUE(stale->empty());
        EXPECT_EQ(log.count(CCLogLevel::Error), 1u) << log.text();
        EXPECT_TRUE(log.contains(CCLogLevel::Error, "more than the 20000")) << log.text();
    }

    // Through the update, against the fixture server: 200,000 files listed.
    const std::string content = folders.root + "/server";
    testfiles::writeFile(getResourceCacheDir() + "kept.png", "on disk");
    testfiles::writeFile(content + "/meta.json", indexOf(200000));
    fs::create_directories(content + "/res");
    FixtureServer server(content);
    ASSERT_TRUE(server.start());
    useHost(server.host());
    DownloadCounter counter;
    LogCapture log;
    EXPECT_EQ(counter.check(), 0);
    EXPECT_EQ(getResourceUpdateTotal(), 0);
    EXPECT_EQ(log.count(CCLogLevel::Error), 1u) << log.text();
    EXPECT_EQ(server.maxOpenRequests(), 0) << "no download started";
    EXPECT_EQ(getResourcePath("kept.png"), getResourceCacheDir() + "kept.png");
}

// An index names each file once: a name listed again (thousands of times,
// or with another digest) is skipped with one line for the whole index, and
// the file is fetched once, as its first listing says.
TEST_F(ResourceUpdateTest, ANameListedAgainIsFetchedOnceAndToldInOneLine) {
    ScriptedResourceServer server;
    server.files = {{"dup.txt", "the file"}, {"other.txt", "another"}};
    std::string index = R"({"dup.txt":")" + md5Of("the file") + "\"";
    for (int i = 0; i < 15000; ++i)
        index += R"(,"dup.txt":")" + md5Of(i % 2 ? "the file" : "something else") + "\"";
    index += R"(,"other.txt":")" + md5Of("another") + "\"}";
    server.files["meta.json"] = index;
    useHost(server.host());

    LogCapture log;
    DownloadCounter counter;
    EXPECT_EQ(counter.check(), 2);
    ASSERT_TRUE(runUntilFinished(counter, 2));
    EXPECT_EQ(server.asked("dup.txt"), 1);
    EXPECT_EQ(server.asked("other.txt"), 1);
    EXPECT_EQ(testfiles::readFile(getDownloadPath("dup.txt")), "the file");
    EXPECT_EQ(log.count(CCLogLevel::Error), 1u) << log.text();
    EXPECT_EQ(log.count(CCLogLevel::Error, "15000 times again"), 1u) << log.text();
    EXPECT_EQ(log.count(CCLogLevel::Warning), 0u) << log.text();
}

// Names that can be no file of the download folder (a path, a name longer
// than a folder keeps) are skipped with one line for the whole index, however
// many, and none is fetched.
TEST_F(ResourceUpdateTest, NamesThatCanBeNoFileAreSkippedWithOneLine) {
    // 255 bytes a name in a folder, the file on its way 12 more than its name.
    const std::string longest(243, 'n'), tooLong(244, 'n');
    ScriptedResourceServer server;
    server.files = {{"good.txt", "good"}, {longest, "longest"}, {tooLong, "too long"}};
    std::string index = R"({"./dup0.txt":"0")";
    for (int i = 1; i < 15000; ++i)
        index += R"(,"./dup)" + std::to_string(i) + R"(.txt":"0")";
    index += ",\"" + tooLong + "\":\"" + md5Of("too long") + "\",\"" + longest + "\":\"" + md5Of("longest") +
             R"(","good.txt":")" + md5Of("good") + "\"}";
    server.files["meta.json"] = index;
    useHost(server.host());

    LogCapture log;
    DownloadCounter counter;
    EXPECT_EQ(counter.check(), 2);
    ASSERT_TRUE(runUntilFinished(counter, 2));
    EXPECT_EQ(testfiles::readFile(getDownloadPath("good.txt")), "good");
    EXPECT_EQ(testfiles::readFile(getDownloadPath(longest)), "longest");
    EXPECT_EQ(server.asked(tooLong), 0);
    EXPECT_EQ(log.count(CCLogLevel::Error), 1u) << log.text();
    EXPECT_EQ(log.count(CCLogLevel::Error,
                        "\"./dup0.txt\", which is no plain file name, and 15000 more such names"),
              1u)
        << log.text();
}

int threadsAlive() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// A long index is a list, not a request per file: a few downloads at once
// (so the game's own requests find a worker), never more threads, however
// many files.
TEST_F(ResourceUpdateTest, ThousandsOfEntriesRunAFewAtATime) {
    const int entries = 2000;
    const std::string content = folders.root + "/server";
    for (int i = 0; i < entries; ++i)
        testfiles::writeFile(content + "/res/f" + std::to_string(i) + ".txt", "file " + std::to_string(i));
    FixtureServer server(content);
    ASSERT_TRUE(server.start());
    useHost(server.host());
    // The server's own threads start with its first request.
    CurlHttp::reqestRawData(getResourceServerUrl() + "f0.txt", false, "GET", "", nullptr, 0, {});
    server.clearRecords();
    const int threadsBefore = threadsAlive();

    DownloadCounter counter;
    int mostThreads = 0;
    int mostRequests = 0;
    checkResourceUpdates(&counter);
    ASSERT_TRUE(runMainLoopUntil([&] {
        mostThreads = std::max(mostThreads, threadsAlive());
        mostRequests = std::max(mostRequests, CurlHttp::getLiveCount());
        return !counter.totals.empty() && static_cast<int>(counter.files.size()) >= counter.totals[0];
    }));
    EXPECT_EQ(counter.totals[0], entries);
    EXPECT_EQ(counter.files.size(), static_cast<size_t>(entries));
    EXPECT_TRUE(counter.replies.empty());
    EXPECT_LE(server.maxOpenRequests(), kResourceDownloadsAtOnce);
    // The downloads running, ended ones a worker has still to let go of, the
    // index: a handful, not a request per file.
    EXPECT_LE(mostRequests, kResourceDownloadsAtOnce + CurlHttp::globalLocker.getMax() + 1);
    // The pool's workers (made once for the process) and nothing per file.
    EXPECT_LE(mostThreads, threadsBefore + CurlHttp::globalLocker.getMax());
    EXPECT_EQ(testfiles::readFile(getDownloadPath("f1999.txt")), "file 1999");
}

// The bytes this process has read from files so far (every thread's).
unsigned long long bytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    unsigned long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    ADD_FAILURE() << "no rchar in /proc/self/io";
    return 0;
}

// A sparse file of `size` bytes, all zero.
void makeSparseFile(const std::string& path, off_t size) {
    testfiles::writeFile(path, "");
    ASSERT_EQ(::truncate(path.c_str(), size), 0);
}

// A copy on disk is read only as a regular file of the download folder: one
// reached through a link (here holding exactly what the index lists) or no
// file at all is stale, fetched again and replaced by a file of its own.
TEST_F(ResourceUpdateTest, AListedCopyIsReadOnlyAsARegularFile) {
    using testfiles::Intruder;
    ScriptedResourceServer server;
    server.files = {{"x.png", "listed bytes"},
                    {"meta.json", R"({"x.png":")" + md5Of("listed bytes") + "\"}"}};
    useHost(server.host());
    const std::string outside = folders.root + "/outside.png";
    for (Intruder intruder :
         {Intruder::LinkOutside, Intruder::LinkToDevZero, Intruder::Fifo, Intruder::Device}) {
        SCOPED_TRACE(testfiles::intruderName(intruder));
        testfiles::writeFile(outside, "listed bytes");
        fs::remove(getDownloadPath("x.png"));
        if (!testfiles::plantIntruder(intruder, getDownloadPath("x.png"), outside))
            continue;
        DownloadCounter counter;
        EXPECT_EQ(counter.check(), 1);
        ASSERT_TRUE(runUntilFinished(counter, 1));
        EXPECT_EQ(fs::symlink_status(getDownloadPath("x.png")).type(), fs::file_type::regular);
        EXPECT_EQ(testfiles::readFile(getDownloadPath("x.png")), "listed bytes");
        EXPECT_EQ(fs::symlink_status(outside).type(), fs::file_type::regular);
    }
}

// No download is larger than the download limit, so a copy that is cannot be
// current: it is stale without a byte of it read (a 4 GB copy once held the
// start screen half a minute while it was hashed).
TEST_F(ResourceUpdateTest, ACopyLargerThanADownloadIsStaleUnread) {
    const std::string cacheDir = getResourceCacheDir();
    makeSparseFile(cacheDir + "big.png", 4ll << 30);
    testfiles::writeFile(cacheDir + "small.png", "abc");
    const std::string index = R"({"big.png":")" + md5Of("big") + R"(","small.png":")" + md5Of("abc") + "\"}";

    const unsigned long long before = bytesReadSoFar();
    const auto stale = readResourceIndex(index, cacheDir);
    const unsigned long long read = bytesReadSoFar() - before;
    ASSERT_TRUE(stale);
    ASSERT_EQ(stale->size(), 1u);
    EXPECT_EQ(stale->front().name, "big.png");
    EXPECT_LT(read, 1u << 20) << "the large copy was read";
}

// However many copies are listed, the check reads at most its budget of
// them; past it every copy is stale unread, told once.
TEST_F(ResourceUpdateTest, TheCheckReadsAtMostItsBudgetOfCopies) {
    const std::string cacheDir = getResourceCacheDir();
    const size_t largest = CurlHttp::configuredDownloadLimit();
    const std::string zeros(largest, '\0');
    std::string index = "{";
    const size_t fitting = kMaxResourceCheckBytes / largest;
    for (size_t i = 0; i < fitting; ++i) {
        const std::string name = "big" + std::to_string(i) + ".png";
        makeSparseFile(cacheDir + name, static_cast<off_t>(largest));
        index += "\"" + name + "\":\"" + md5Of(zeros) + "\",";
    }
    testfiles::writeFile(cacheDir + "last.png", "abc");
    index += R"("last.png":")" + md5Of("abc") + "\"}";

    LogCapture log;
    const unsigned long long before = bytesReadSoFar();
    const auto stale = readResourceIndex(index, cacheDir);
    const unsigned long long read = bytesReadSoFar() - before;
    ASSERT_TRUE(stale);
    ASSERT_EQ(stale->size(), 1u);
    EXPECT_EQ(stale->front().name, "last.png");
    EXPECT_LT(read, kMaxResourceCheckBytes + (1u << 20));
    EXPECT_EQ(log.count(CCLogLevel::Warning), 1u) << log.text();
}

// Names and digests come from the server: a log line shows them escaped and
// cut, never as a line of their own or a line of three megabytes.
TEST_F(ResourceUpdateTest, WhatTheIndexNamesIsLoggedOnOneShortLine) {
    ScriptedResourceServer server;
    server.files = {{"d.png", "bytes"}};
    server.files["meta.json"] = R"({"gone\nerror resources: forged.png":")" + md5Of("x") +
                                R"(","sub/\nerror resources: forged.png":"0","d.png":")" +
                                std::string(3000000, 'f') + "\"}";
    useHost(server.host());
    LogCapture log;
    DownloadCounter counter;
    EXPECT_EQ(counter.check(), 2);
    ASSERT_TRUE(runUntilFinished(counter, 2));
    EXPECT_EQ(log.count(CCLogLevel::Error), 3u) << log.text(); // unsafe, not downloaded, wrong digest
    for (const CCLogRecord& record : log.records()) {
        EXPECT_EQ(record.message.find('\n'), std::string::npos) << record.message;
        EXPECT_LT(record.message.size(), 1000u);
    }
    EXPECT_EQ(log.count(CCLogLevel::Error, "gone\\nerror resources: forged.png"), 1u) << log.text();
    EXPECT_EQ(log.count(CCLogLevel::Error, "instead of " + std::string(100, 'f')), 1u) << log.text();
}

TEST(FileDigestTest, DigestOfFiles) {
    testfiles::GameFolders folders;
    EXPECT_EQ(getFileMD5(folders.root + "/none"), "");
    testfiles::writeFile(folders.root + "/empty", "");
    EXPECT_EQ(getFileMD5(folders.root + "/empty"), "");
    testfiles::writeFile(folders.root + "/abc", "abc");
    EXPECT_EQ(getFileMD5(folders.root + "/abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(getFileMD5(folders.root), "");             // a folder is no file
    EXPECT_EQ(getFileMD5(folders.root + "/abc", 2), ""); // more than the bound
    // Nothing is read through a link, nor waited on.
    fs::create_symlink(folders.root + "/abc", folders.root + "/link");
    EXPECT_EQ(getFileMD5(folders.root + "/link"), "");
    ASSERT_TRUE(testfiles::plantIntruder(testfiles::Intruder::Fifo, folders.root + "/fifo"));
    EXPECT_EQ(getFileMD5(folders.root + "/fifo"), "");
}

} // namespace
