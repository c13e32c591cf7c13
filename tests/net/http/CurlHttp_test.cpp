/*
 * Drives HTTP transfers against a fixture server and checks what the receivers of a request are
 * told, in which order and for which outcome. A test arranges how the server behaves, starts a
 * request directly or through TelCom::shared(), then turns the main loop until the expected event
 * has arrived, because replies are handed over on the main thread. The receivers can write into
 * one event log, which shows the order between them. The settings, the worker pool and the gate of
 * transfer places are shared by the whole process, so looped cases wait for their requests to end
 * before the next one starts.
 */
#include "net/http/CurlHttp.h"
#include "net/http/TransferPool.h"

#include <curl/curl.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "net/com/RequestClasses.h"
#include "net/json/JSONBudget.h"
#include "engine/support/CCWorldReset.h"
#include "net/session/TelCom.h"
#include "tests/net/support/NetTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedEnv.h"

using namespace nettest;
namespace fs = std::filesystem;

namespace {

// A 1xx block may come before the real answer, so the last status line wins: 100 followed by 503
// gives 503, while a lone 100 is given as it is. The result is 0 when no status can be read: an
// empty header, a letter among the digits, two or four digits instead of three, or a status text
// that does not start its line.
TEST(CurlHttpStatusTest, TheFinalStatusLineDecides) {
    struct Case {
        const char* header;
        int status;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n", 200},
        {"HTTP/1.0 200 OK\r\n\r\n", 200},
        {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n\r\n", 200},
        {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 503 Service Unavailable\r\n\r\n", 503},
        {"HTTP/1.1 100 Continue\r\n\r\n", 100},
        {"HTTP/2 404\r\n\r\n", 404},
        {"", 0},
        {"HTTP/1.1 2x0 OK\r\n", 0},
        {"HTTP/1.1 20\r\n", 0},
        {"HTTP/1.1 2000\r\n", 0},
        {"Content-Type: HTTP/1.1 200\r\n", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CurlHttp::finalStatus(c.header), c.status) << c.header;
}

// Only a host that cannot be found is "the network is down" (-11) and only a
// time-out is one (-10): a server that refuses or cannot be reached, a
// dropped reply, a broken TLS handshake are each "unknown" (-12).
TEST(CurlHttpStatusTest, TransportFailuresMapToTheirClientCodes) {
    // A proxy whose name is not found gives -12, although the same failure for the host itself
    // gives -11.
    struct Case {
        CURLcode result;
        int code;
    } cases[] = {
        {CURLE_COULDNT_RESOLVE_HOST, -11}, {CURLE_OPERATION_TIMEDOUT, -10},
        {CURLE_COULDNT_CONNECT, -12},      {CURLE_COULDNT_RESOLVE_PROXY, -12},
        {CURLE_GOT_NOTHING, -12},          {CURLE_RECV_ERROR, -12},
        {CURLE_SEND_ERROR, -12},           {CURLE_SSL_CONNECT_ERROR, -12},
        {CURLE_FILESIZE_EXCEEDED, -12},    {CURLE_FAILED_INIT, -12},
        {CURLE_UNSUPPORTED_PROTOCOL, -12}, {CURLE_URL_MALFORMAT, -12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CurlHttp::clientCodeOfTransportFailure(c.result), c.code) << curl_easy_strerror(c.result);
}

// Both receivers write to the same log, so one list shows who was told first, for example
// "registry reply 7 0" before "delegate reply 7 0".
class CurlHttpTest : public FixtureServerTest {
protected:
    // A "log/share" request reporting to a recording registry, then to `owner`.
    UnitCom* makeRequest(CurlHttpDelegate* owner) {
        // The tests do not delete a request they have sent; they wait for it to end.
        UnitCom* request = new LogCom();
        request->act = "log/share";
        request->delegate = owner;
        request->registry = &registry;
        // The tag comes back in the log lines, as the 7 in "delegate reply 7 -12".
        request->tag = 7;
        return request;
    }

    // Declared before the two delegates because they are given its address: members are destroyed
    // in reverse order, so the log outlives both.
    EventLog log;
    RecordingDelegate registry{"registry", &log};
    RecordingDelegate owner{"delegate", &log};
};

TEST_F(CurlHttpTest, FailuresBecomeClientCodesAndReachTheRightReceivers) {
    struct Case {
        const char* name;
        std::function<void(FixtureServer&)> arrange;
        int code;
        // True where an answer came but could not be used (-7, -8, -9): the registry then gets the
        // reply before the delegate does. When the transfer itself failed (-10, -11, -12) only the
        // delegate gets a reply, though the registry still sees the error and the end.
        bool registryTold;
    } cases[] = {
        {"status 503",
         [](FixtureServer& server) { server.misbehave("log/share", FixtureMisbehaviour::Status503); }, -7,
         true},
        {"empty body",
         [](FixtureServer& server) { server.misbehave("log/share", FixtureMisbehaviour::EmptyBody); }, -8,
         true},
        {"undecodable body",
         [](FixtureServer& server) { server.misbehave("log/share", FixtureMisbehaviour::UndecodableBody); },
         -9, true},
        {"time-out",
         [](FixtureServer& server) {
             // The server holds the reply for 3000 ms, so the limit of 300 runs out long before it
             // comes.
             CurlHttp::setTimeouts(5000, 300);
             server.misbehave("log/share", FixtureMisbehaviour::Delay, 3000);
         },
         -10, false},
        {"unresolved host", [](FixtureServer&) { useHost("x.invalid:80"); }, -11, false},
        {"refused port", [](FixtureServer&) { useHost("127.0.0.1:" + std::to_string(refusedPort())); }, -12,
         false},
        {"dropped connection",
         [](FixtureServer& server) { server.misbehave("log/share", FixtureMisbehaviour::DropConnection); },
         -12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // An earlier case may have left another host, short time-outs or a misbehaving server
        // behind, so all three are put back first. The case's own change has to come after that,
        // or the defaults would undo it.
        server.behaveAll();
        useHost(server.host());
        CurlHttp::setTimeouts(30000, 30000);
        c.arrange(server);

        makeRequest(&owner)->request();
        // The end is the last event of a request, so once it is logged the list is complete and
        // can be compared.
        ASSERT_TRUE(runMainLoopUntil([&] { return log.contains("registry end"); }));
        const std::string code = std::to_string(c.code);
        std::vector<std::string> expected;
        if (c.registryTold)
            expected.push_back("registry reply 7 " + code);
        expected.push_back("delegate reply 7 " + code);
        expected.push_back("registry end");
        EXPECT_EQ(log.withoutErrors(), expected);
        // The error event is left out of the ordered list above and checked on its own; it is
        // expected even where the registry gets no reply.
        EXPECT_TRUE(log.contains("registry error log/share " + code));
        ASSERT_TRUE(waitForRequestsToEnd());
    }
}

// A reply past the budget of a reply is a broken one (-9) to both receivers,
// dropped as it is read; the one error line says why.
TEST_F(CurlHttpTest, AReplyPastItsBudgetIsRefusedAsItIsRead) {
    JSONNode list = JSONNode::array();
    // The list counts as a value itself, so as many zeros as the budget has values is already one
    // too many, before the outer object and retCode are counted. With a budget of 10, nine zeros
    // in a list would pass and ten would not.
    for (size_t i = 0; i < kReplyJSONBudget.values; ++i)
        list.push_back(JSONNode(0));
    JSONNode reply = JSONNode::object();
    reply.push_back("retCode", JSONNode(0));
    reply.push_back("retData", list);
    server.setReply("log/share", reply);
    // Set up before the request starts, so that no error line of it is missed.
    LogCapture errors;
    makeRequest(&owner)->request();
    ASSERT_TRUE(runMainLoopUntil([&] { return log.contains("registry end"); }));
    EXPECT_EQ(log.withoutErrors(),
              (std::vector<std::string>{"registry reply 7 -9", "delegate reply 7 -9", "registry end"}));
    // The text stops before the byte number, which depends on how the reply was written out.
    const std::string why = "the reply to log/share is not what it should be (more than " +
                            std::to_string(kReplyJSONBudget.values) + " values at byte ";
    EXPECT_EQ(errors.count(CCLogLevel::Error), 1u) << errors.text();
    EXPECT_EQ(errors.count(CCLogLevel::Error, why), 1u) << errors.text();
    ASSERT_TRUE(waitForRequestsToEnd());
}

TEST_F(CurlHttpTest, AcceptedRepliesReachRegistryThenDelegate) {
    struct Case {
        const char* name;
        std::function<void(FixtureServer&, CurlHttp&)> arrange;
    } cases[] = {
        {"plain", [](FixtureServer&, CurlHttp&) {}},
        {"HTTP/1.0 status line",
         [](FixtureServer& server, CurlHttp&) {
             server.misbehave("log/share", FixtureMisbehaviour::Http10);
         }},
        {"100 Continue before 200",
         [](FixtureServer&, CurlHttp& r) { r.headers["Expect"] = "100-continue"; }},
        {"lower-case post", [](FixtureServer&, CurlHttp& r) { r.method = "post"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // The delegate keeps its replies from case to case; without this, replies[0] below would
        // be the one of the first case.
        owner.replies.clear();
        server.behaveAll();
        server.clearRecords();
        UnitCom* request = makeRequest(&owner);
        // Runs after the request is built and before it is sent, so a case can change the server,
        // the headers or the method.
        c.arrange(server, *request);
        request->request();
        ASSERT_TRUE(runMainLoopUntil([&] { return log.contains("registry end"); }));
        EXPECT_EQ(log.withoutErrors(),
                  (std::vector<std::string>{"registry reply 7 0", "delegate reply 7 0", "registry end"}));
        ASSERT_EQ(owner.replyCount(), 1u);
        EXPECT_EQ(owner.replies[0].find("reqAct").asString(), "log/share");
        // One record means the request was sent once, also when the server had to say 100 Continue
        // first.
        EXPECT_EQ(server.records().size(), 1u);
    }
}

// A large reply is let go of on a worker after its receivers were told: what
// they kept (the whole document, or only a part of it) must stay whole while
// and after the rest is freed there.
TEST_F(CurlHttpTest, WhatReceiversKeepOfALargeReplyOutlivesItsRelease) {
    JSONNode bag = JSONNode::array();
    for (int i = 0; i < 30000; ++i) { // about 400 KB of text
        JSONNode card = JSONNode::object();
        card.push_back("card_index", JSONNode(i));
        bag.push_back(card);
    }
    JSONNode retData = JSONNode::object();
    retData.push_back("userBag", bag);
    JSONNode reply = JSONNode::object();
    reply.push_back("retCode", JSONNode(0));
    reply.push_back("retData", retData);
    server.setReply("log/share", reply);

    // Keeps a node of the reply after onReply has returned, either the root or only the list
    // inside it. The second choice holds no handle on the root, so the rest of the document can go
    // while the list is still in use.
    struct Keeper : CurlHttpDelegate {
        explicit Keeper(bool wholeReply) : whole(wholeReply) {}
        void onReply(int, JSONNode& root) override {
            kept = whole ? root : root.find("retData").find("userBag");
        }
        // Gives the list whichever part was kept, so that the checks below are the same for both
        // runs.
        JSONNode bag() const { return whole ? kept.find("retData").find("userBag") : kept; }
        bool whole;
        JSONNode kept;
    };
    // Reads every card, so a card that was freed or damaged shows up in the sum. The indexes 0 to
    // 29999 add up to 30000 * 29999 / 2 = 449985000.
    auto sumOf = [](const JSONNode& cards) {
        long long sum = 0;
        for (size_t i = 0; i < cards.size(); ++i)
            sum += cards.at(i).find("card_index").asInt();
        return sum;
    };
    for (bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "the whole reply kept" : "only the bag kept");
        Keeper& keeper = *keepDelegate<Keeper>(whole);
        UnitCom* request = makeRequest(&keeper);
        request->request();
        // Waits only until the delegate has its node, not for the end of the request, so that the
        // first sum can run while the release is still going on.
        ASSERT_TRUE(runMainLoopUntil([&] { return keeper.kept.exists(); }));
        EXPECT_EQ(sumOf(keeper.bag()), 30000LL * 29999 / 2); // while the rest may be freed
        ASSERT_TRUE(waitForRequestsToEnd());
        keeper.bag().push_back(JSONNode::object()); // still ours to change
        // bag() returns a node by value, yet the card added through one call is seen by the next:
        // copies of a node share their content. The size goes from 30000 to 30001.
        EXPECT_EQ(keeper.bag().size(), 30001u);
        // The added card has no card_index and counts as 0, so the sum must be the same as before.
        EXPECT_EQ(sumOf(keeper.bag()), 30000LL * 29999 / 2);
    }
}

// This call gives the body back as its return value, with no delegate and no turn of the main
// loop. A 503 is not turned into a client code here: the caller gets the text of the error page
// and cannot tell it from a good body by the result alone.
TEST_F(CurlHttpTest, SynchronousRequestReturnsTheRawBodyWhateverTheStatus) {
    const std::string url = "http://" + server.host() + "/dlcVyn/res/meta.json";
    std::string body = CurlHttp::reqestRawData(url, false, "GET", "", nullptr, 0, {});
    EXPECT_NE(body.find("\"fixture-sample.txt\":\""), std::string::npos) << body;

    server.misbehave("/dlcVyn/res/meta.json", FixtureMisbehaviour::Status503);
    EXPECT_EQ(CurlHttp::reqestRawData(url, false, "GET", "", nullptr, 0, {}), "Service Unavailable");
    // No request object may be left alive once the synchronous calls have returned.
    EXPECT_EQ(CurlHttp::getLiveCount(), 0);
}

// Gives each test a folder of its own with an earlier copy already at the target path, so a test
// can tell a replaced file from one left alone. The process id in the name keeps test programs
// that run at the same time apart.
class CurlHttpDownloadTest : public CurlHttpTest {
protected:
    void SetUp() override {
        CurlHttpTest::SetUp();
        folder = fs::path(testing::TempDir()) / ("qm_download_" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        target = (folder / "fixture-sample.txt").string();
        // The stream is a temporary, so it is closed at the end of this statement and the text is
        // on disk before a download starts.
        std::ofstream(target, std::ios::binary) << "the earlier copy";
    }
    void TearDown() override {
        fs::remove_all(folder);
        CurlHttpTest::TearDown();
    }
    // Fetches one file and returns when its request has ended. Whatever name is asked for, the
    // target stays the same, so a failed fetch of "missing.txt" would also show if it touched the
    // earlier copy.
    void download(const std::string& name) {
        CurlHttp* request = new UpgradeSourceCom();
        request->url = "http://" + server.host() + "/dlcVyn/res/" + name;
        request->downloadPath = target;
        request->delegate = &owner;
        request->registry = &registry;
        request->wantProgress = true;
        request->request();
        ASSERT_TRUE(runMainLoopUntil([&] { return log.contains("registry end"); }));
        ASSERT_TRUE(waitForRequestsToEnd());
    }
    static std::string contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Lists the folder, so a test also notices a partial file left beside the target.
    std::vector<std::string> filesInFolder() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path folder;
    std::string target;
};

TEST_F(CurlHttpDownloadTest, CompleteDownloadReplacesTheFileAndReportsProgress) {
    download("fixture-sample.txt");
    const std::string served =
        contents(fs::path(FixtureServer::defaultContentDir()) / "res" / "fixture-sample.txt");
    EXPECT_EQ(contents(target), served);
    // A finished download is told as a file event with its path, in place of a reply, and the
    // registry hears only the end.
    EXPECT_EQ(log.withoutErrors(), (std::vector<std::string>{"delegate file 0 " + target, "registry end"}));
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"fixture-sample.txt"});
    EXPECT_GE(owner.progressReports, 1);
    // The last report has to reach the full size in bytes; an earlier one may show any part of it.
    EXPECT_EQ(owner.lastProgress, static_cast<double>(served.size()));
    EXPECT_FALSE(owner.progressOffMainThread);
}

TEST_F(CurlHttpDownloadTest, FailedDownloadKeepsTheEarlierCopy) {
    struct Case {
        const char* name;
        const char* file;
        FixtureMisbehaviour how;
        const char* code;
    } cases[] = {
        {"missing file (404 page)", "missing.txt", FixtureMisbehaviour::None, "-7"},
        {"status 503", "fixture-sample.txt", FixtureMisbehaviour::Status503, "-7"},
        {"dropped connection", "fixture-sample.txt", FixtureMisbehaviour::DropConnection, "-12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        server.behaveAll();
        server.misbehave(std::string("/dlcVyn/res/") + c.file, c.how);
        download(c.file);
        EXPECT_EQ(contents(target), "the earlier copy");
        EXPECT_EQ(filesInFolder(), std::vector<std::string>{"fixture-sample.txt"});
        const std::vector<std::string> events = log.withoutErrors();
        ASSERT_FALSE(events.empty());
        // Counted from the end, where "registry end" comes last, so a registry reply before it
        // does not matter. The tag is 0 because download() sets none.
        EXPECT_EQ(events[events.size() - 2], std::string("delegate reply 0 ") + c.code);
        for (const std::string& event : events)
            EXPECT_EQ(event.find(" file "), std::string::npos) << event;
    }
}

// The gate tests also run under ThreadSanitizer.
class CurlHttpGateTest : public CurlHttpTest {
protected:
    // A "task/all" request sent through the session registry.
    MissionCom* sendTaskAll(RecordingDelegate* taskOwner, int tag = 0) {
        MissionCom* request = new MissionCom();
        request->act = "task/all";
        request->delegate = taskOwner;
        request->tag = tag;
        TelCom::shared()->send(request);
        return request;
    }
};

TEST_F(CurlHttpGateTest, SixDelegatedRequestsNeverHaveMoreThanFourOpenAtOnce) {
    server.misbehave("task/all", FixtureMisbehaviour::Delay, 1000);
    std::vector<RecordingDelegate*> owners;
    for (int i = 0; i < 6; ++i) {
        // Each request gets its own delegate and log, so a reply that went to the wrong one would
        // show.
        owners.push_back(keepDelegate());
        sendTaskAll(owners.back(), i);
    }
    ASSERT_TRUE(runMainLoopUntil([&] {
        for (RecordingDelegate* o : owners)
            if (o->replyCount() == 0)
                return false;
        return true;
    }));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(owners[i]->log().events(),
                  std::vector<std::string>{"delegate reply " + std::to_string(i) + " 0"});
    // An exact count checks both sides: no fifth request was let in, and four did run side by
    // side. The hold of 1000 ms makes them overlap.
    EXPECT_EQ(server.maxOpenRequests(), 4);
    EXPECT_EQ(server.records().size(), 6u);
    ASSERT_TRUE(waitForRequestsToEnd());
    EXPECT_EQ(CurlHttp::globalLocker.getCount(), 0);
    EXPECT_EQ(TelCom::shared()->getRequestCount(), 0u);
}

TEST_F(CurlHttpGateTest, CancelledTransferTellsNobodyAndGivesItsPlaceBack) {
    // Held past the hang guard: only an aborted transfer ends in time.
    server.misbehave("log/share", FixtureMisbehaviour::Delay,
                     2 * std::chrono::milliseconds(kHangGuard).count());
    LogCom* request = new LogCom();
    request->act = "log/share";
    request->delegate = &owner;
    TelCom::shared()->send(request);
    // Cancelling before the server has the request would test a waiting one; here the transfer
    // must already be running and hold its place.
    ASSERT_TRUE(runMainLoopUntil([&] { return server.openRequests() == 1; }));
    EXPECT_EQ(CurlHttp::globalLocker.getCount(), 1);

    EXPECT_TRUE(request->cancel());
    ASSERT_TRUE(waitForRequestsToEnd());
    EXPECT_EQ(CurlHttp::globalLocker.getCount(), 0);
    EXPECT_EQ(TelCom::shared()->getRequestCount(), 0u);
    EXPECT_TRUE(log.events().empty());
}

TEST_F(CurlHttpGateTest, CancelledQueuedRequestLeavesTheQueueAtOnceAndTellsNobody) {
    // The four held transfers must still hold the workers when the fifth is
    // cancelled: a long hold keeps a loaded machine from freeing one first.
    server.misbehave("task/all", FixtureMisbehaviour::Delay, 3000);
    std::vector<RecordingDelegate*> holders;
    for (int i = 0; i < 4; ++i) {
        holders.push_back(keepDelegate());
        sendTaskAll(holders.back());
    }
    ASSERT_TRUE(runMainLoopUntil([&] { return server.openRequests() == 4; }));
    MissionCom* queued = sendTaskAll(&owner);
    // The fifth request waits in the pool without holding a place, so the gate still counts 4.
    EXPECT_EQ(TransferPool::shared().queued(), 1);
    EXPECT_EQ(CurlHttp::globalLocker.getCount(), 4);

    EXPECT_TRUE(queued->cancel());
    // Checked without turning the main loop: cancel() itself takes the request out of the queue,
    // while the registry drops from 5 to 4 only on the main thread.
    EXPECT_EQ(TransferPool::shared().queued(), 0);
    // It ends on the main thread, before any of the four is answered.
    ASSERT_TRUE(runMainLoopUntil([] { return TelCom::shared()->getRequestCount() == 4; }));
    for (RecordingDelegate* holder : holders)
        EXPECT_EQ(holder->replyCount(), 0u);
    EXPECT_EQ(CurlHttp::globalLocker.getCount(), 4); // the four keep theirs

    ASSERT_TRUE(waitForRequestsToEnd());
    for (RecordingDelegate* holder : holders)
        EXPECT_EQ(holder->replyCount(), 1u);
    EXPECT_TRUE(log.events().empty());
    // Four records for five requests: the cancelled one never reached the server.
    EXPECT_EQ(server.records().size(), 4u);
    EXPECT_EQ(CurlHttp::globalLocker.getCount(), 0);
    EXPECT_LE(TransferPool::shared().workers(), CurlHttp::globalLocker.getMax());
}

// A transfer takes its settings when it is sent, on the sending thread: a
// change of the environment while it waits for a worker is not what it uses,
// and its worker never reads the environment a test may be changing.
TEST_F(CurlHttpGateTest, ATransferUsesTheSettingsOfWhenItWasSent) {
    // Held past the hang guard: the holders end only by being cancelled.
    server.misbehave("task/all", FixtureMisbehaviour::Delay,
                     2 * std::chrono::milliseconds(kHangGuard).count());
    std::vector<MissionCom*> holders;
    // Four held transfers take every place, so the next request has to wait in the queue.
    for (int i = 0; i < 4; ++i)
        holders.push_back(sendTaskAll(keepDelegate()));
    ASSERT_TRUE(runMainLoopUntil([&] { return server.openRequests() == 4; }));
    {
        // A reply limit far below the reply's size, for the request sent now only.
        ScopedEnv tinyReplies("QM_CONFIG_REPLY_LIMIT_BYTES", "10");
        makeRequest(&owner)->request();
        // The request must still be waiting when the variable is put back at the end of this
        // block. Had a worker taken it already, the test could not tell the two moments apart.
        ASSERT_EQ(TransferPool::shared().queued(), 1) << "taken by a worker before the change";
    }
    // Frees the workers, so that the waiting request runs now, with the variable back to what it
    // was.
    for (MissionCom* holder : holders)
        holder->cancel();
    ASSERT_TRUE(runMainLoopUntil([&] { return log.contains("registry end"); }));
    // The reply is longer than 10 bytes, so the transfer fails with -12 if the limit of the
    // sending moment holds. With the later setting it would have succeeded with 0.
    EXPECT_TRUE(log.contains("delegate reply 7 -12")) << "the limit of when it was sent was not used";
    EXPECT_FALSE(log.contains("registry reply 7 0"));
}

// The game ends (the world resets) while four replies wait for the main
// thread: their workers must end and give their places back, or every later
// transfer of the process waits behind them. The screens that sent them are
// gone first, so a reply that still reached one would touch a freed object.
TEST_F(CurlHttpGateTest, RepliesWaitingForTheMainThreadAtAWorldResetEndAndFreeTheirPlaces) {
    // Owned here and not by the fixture, so that they can be destroyed before the reset.
    std::vector<std::unique_ptr<RecordingDelegate>> screens;
    for (int i = 0; i < 4; ++i) {
        screens.push_back(std::make_unique<RecordingDelegate>());
        sendTaskAll(screens.back().get(), i);
    }
    // Nobody drains: each worker stops at its hand-over.
    if (!waitUntil([] { return CCMainThreadQueue::sharedQueue()->size() >= 4; }))
        TelCom::shared()->cancelAllRequests(); // so that none reaches a screen freed on the way out
    ASSERT_EQ(CCMainThreadQueue::sharedQueue()->size(), 4);
    EXPECT_EQ(CurlHttp::globalLocker.getCount(), 4);

    // The order matters: with the delegates gone before the reset, nothing may be delivered to
    // them from here on.
    screens.clear();
    ccResetWorld();
    ASSERT_TRUE(waitForRequestsToEnd());
    EXPECT_EQ(CurlHttp::globalLocker.getCount(), 0);
    EXPECT_EQ(TelCom::shared()->getRequestCount(), 0u);

    useHost(server.host()); // the reset forgot the test's settings
    // A new request that gets its reply shows that the places can be used again after the reset.
    sendTaskAll(&owner, 5);
    ASSERT_TRUE(runMainLoopUntil([&] { return owner.replyCount() == 1; }));
    EXPECT_EQ(owner.log().events(), std::vector<std::string>{"delegate reply 5 0"});
    ASSERT_TRUE(waitForRequestsToEnd());
}

} // namespace
