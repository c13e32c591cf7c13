// The local servers' replies and what they hold: a resource is sent from the
// open file as its client takes it, the index is made once per change of the
// folder, no reader holds a worker or is cut for a short pause, acts have
// workers of their own, kept replies and large bodies share one reserved room,
// and past the most connections the stalled ones go first.
#include <fcntl.h>
#include <signal.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "engine/support/CCMainThreadQueue.h"
#include "net/http/CurlHttp.h"
#include "tests/game-server/GameServerTestSupport.h"
#include "tests/game-server/HoldingServer.h"
#include "tests/support/RawHttp.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/StallingLink.h"
#include "tools/fixture-server/BoundedServer.h"
#include "tools/fixture-server/ResourceIndex.h"
#include "tools/fixture-server/ServerProgram.h"
#include "tools/game-server/GameHttpServer.h"

using namespace gametest;
using namespace rawhttp;

namespace {

// Until `done` holds, looked at every millisecond (false past 30 s).
bool untilTrue(const std::function<bool()>& done) {
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         std::chrono::steady_clock::now() < end;) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Bytes that tell each position of a long file from its neighbours.
std::string patternOf(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 11);
    return bytes;
}

// Reads from the connection until `want` bytes (head and body) have come;
// what came.
std::string readUpTo(int fd, size_t want) {
    std::string received;
    untilTrue([&] {
        char buffer[65536];
        const ssize_t got = ::recv(fd, buffer, std::min(sizeof buffer, want - received.size()), 0);
        if (got > 0)
            received.append(buffer, static_cast<size_t>(got));
        return received.size() >= want || got == 0;
    });
    return received;
}

// A reply's head, read up to its end and no further.
std::string headOn(int fd) {
    std::string head;
    untilTrue([&] {
        char byte;
        if (::recv(fd, &byte, 1, 0) == 1)
            head += byte;
        return head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0;
    });
    return head;
}

// A connection that asks for `path` and reads nothing of the reply, its
// receive buffer small.
int unreadRequest(int port, const std::string& path) {
    const int fd = connectLoopback(port, [](int socket) {
        int small = 4096;
        ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    });
    const std::string request = getRequest(path);
    if (fd < 0 ||
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// The port a connection has on this side.
int localPortOf(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// The bytes the system holds to send on the loopback connection from
// `fromPort` to `toPort` (its send queue, as /proc/net/tcp shows it); 0 when
// there is no such connection.
long sendQueueOn(int fromPort, int toPort) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // the column names
    char wanted[32];
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X 0100007F:%04X", fromPort, toPort);
    while (std::getline(table, line)) {
        const size_t at = line.find(wanted);
        if (at == std::string::npos)
            continue;
        // Then the state and "tx_queue:rx_queue", in hex.
        unsigned state = 0;
        unsigned long queued = 0;
        if (std::sscanf(line.c_str() + at + std::strlen(wanted), " %x %lx", &state, &queued) == 2)
            return static_cast<long>(queued);
    }
    return 0;
}

// The file descriptors this process may hold raised to `wanted`, put back after.
class ScopedFileLimit {
public:
    explicit ScopedFileLimit(rlim_t wanted) {
        ::getrlimit(RLIMIT_NOFILE, &m_before);
        rlimit raised = m_before;
        raised.rlim_cur = std::max(m_before.rlim_cur, std::min(wanted, m_before.rlim_max));
        ::setrlimit(RLIMIT_NOFILE, &raised);
    }
    ~ScopedFileLimit() { ::setrlimit(RLIMIT_NOFILE, &m_before); }
    ScopedFileLimit(const ScopedFileLimit&) = delete;
    ScopedFileLimit& operator=(const ScopedFileLimit&) = delete;

private:
    rlimit m_before{};
};

// Every name the game's update can take is offered, with its bytes' digest,
// but hidden ones, the index's own name, and names no index can carry (a
// control byte, bytes that are not UTF-8); one longer than the update takes
// (243 bytes) is not offered. The index is made again only when the folder
// changes, and then for what changed.
TEST(ServerRepliesTest, TheIndexOffersEveryNameTheUpdateTakesAndIsMadeOncePerChange) {
    TempFolder folder;
    const std::string dir = folder.path;
    for (const char* name : {"Default@2x.png", "a b.png", "\xE5\x8D\xA1\xE7\x89\x8C.png", ".hidden",
                             "meta.json", "ctl\x01.png", "bad\xFF.png"})
        writeBytes(dir + "/" + name, "picture");
    const std::string longest = std::string(239, 'l') + ".png", tooLong = "l" + longest;
    writeBytes(dir + "/" + longest, "picture");
    writeBytes(dir + "/" + tooLong, "picture");
    writeBytes(dir + "/plain.txt", "plain bytes");
    std::filesystem::create_directory(dir + "/sub");
    std::filesystem::create_symlink(dir + "/plain.txt", dir + "/link.png");
    // Regular by its look, but made up as it is read: the server's environment.
    std::filesystem::create_symlink("/proc/self/environ", dir + "/environ.png");

    ResourceIndex index(dir);
    const std::shared_ptr<const std::string> first = index.json();
    const std::optional<JSONNode> offered = JSONNode::parse(*first);
    ASSERT_TRUE(offered) << *first;
    std::set<std::string> names;
    for (size_t i = 0; i < offered->size(); ++i)
        names.insert(offered->nameAt(i));
    EXPECT_EQ(names, (std::set<std::string>{"Default@2x.png", "a b.png", "\xE5\x8D\xA1\xE7\x89\x8C.png",
                                            "link.png", "plain.txt", longest}));
    EXPECT_EQ(offered->find("Default@2x.png").asString(), "5456fc54c74a297ce994998c2873b370");
    EXPECT_EQ(offered->find("plain.txt").asString(), "3363ec3cad65d97d39616cf86dff30e4");
    EXPECT_EQ(offered->find("link.png").asString(), "3363ec3cad65d97d39616cf86dff30e4");

    EXPECT_EQ(index.json().get(), first.get()) << "made again for an unchanged folder";

    writeBytes(dir + "/plain.txt", "PLAIN BYTES"); // the same size
    std::filesystem::remove(dir + "/a b.png");
    const std::shared_ptr<const std::string> changed = index.json();
    EXPECT_NE(changed.get(), first.get());
    const std::optional<JSONNode> after = JSONNode::parse(*changed);
    ASSERT_TRUE(after) << *changed;
    EXPECT_EQ(after->find("plain.txt").asString(), "d0d584c30d8e71c409cc6b32ffed6f9a");
    EXPECT_EQ(after->find("link.png").asString(), "d0d584c30d8e71c409cc6b32ffed6f9a");
    EXPECT_FALSE(after->has("a b.png"));
    EXPECT_EQ(after->find("Default@2x.png").asString(), "5456fc54c74a297ce994998c2873b370");
}

// A listing that fails (a file's read throwing, as memory running out would)
// fails its own call only: the next call, on any thread, lists the folder
// afresh and is answered, never left waiting for the failed one.
TEST(ServerRepliesTest, AFailedIndexUpdateLeavesTheNextCallAnswered) {
    TempFolder folder;
    writeBytes(folder.path + "/a.png", "picture");
    auto failures = std::make_shared<std::atomic<int>>(1);
    const std::string digest(32, 'a');
    auto index = std::make_shared<ResourceIndex>(
        folder.path, [failures, digest](int, const std::string&, const std::atomic<bool>&) {
            if ((*failures)-- > 0)
                throw std::bad_alloc();
            return std::optional<std::string>(digest);
        });
    EXPECT_THROW(index->json(), std::bad_alloc);
    // On a thread of its own: a call left waiting fails the test, not holds it.
    auto answered = std::make_shared<std::promise<std::string>>();
    std::future<std::string> answer = answered->get_future();
    std::thread([index, answered] { answered->set_value(*index->json()); }).detach();
    ASSERT_EQ(answer.wait_for(std::chrono::minutes(1)), std::future_status::ready)
        << "the next call waits for good";
    EXPECT_EQ(answer.get(), "{\"a.png\":\"" + digest + "\"}");
}

class ServerRepliesWorldTest : public WorldTest {};

// A file past the index's inline size is read once, by the index's own
// thread: the index is answered without it meanwhile (a file of many
// gigabytes never holds an index request), then offers it with its digest,
// and the index is not made again for it.
TEST(ServerRepliesTest, ALargeFilesDigestIsWorkedOutOnceOffTheIndexsPath) {
    TempFolder folder;
    writeBytes(folder.path + "/small.png", "picture");
    writeBytes(folder.path + "/large.bin", patternOf(4096));
    {
        const int fd = ::open((folder.path + "/huge.bin").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 64LL << 30), 0); // sparse: takes no room on disk
        ::close(fd);
    }
    const auto offered = [](const std::shared_ptr<const std::string>& text) {
        std::set<std::string> names;
        if (std::optional<JSONNode> index = JSONNode::parse(*text))
            for (size_t i = 0; i < index->size(); ++i)
                names.insert(index->nameAt(i));
        return names;
    };
    {
        ResourceIndex index(folder.path);
        EXPECT_EQ(offered(index.json()), (std::set<std::string>{"large.bin", "small.png"}));
    }
    std::filesystem::remove(folder.path + "/huge.bin");
    ResourceIndex index(folder.path, nullptr, 1024);
    EXPECT_EQ(offered(index.json()), std::set<std::string>{"small.png"});
    std::shared_ptr<const std::string> whole;
    ASSERT_TRUE(untilTrue([&] {
        whole = index.json();
        return offered(whole).size() == 2;
    })) << "the large file's digest never came";
    EXPECT_EQ(JSONNode::parse(*whole)->find("large.bin").asString(), "643945ae1167f8b223de4b2519c77cf1");
    EXPECT_EQ(index.json().get(), whole.get()) << "made again for an unchanged folder";
}

// Large files waiting for their digests hold a descriptor of their folder
// each: however many there are, only a few wait at once, and every one is
// offered once the digests before it came.
TEST(ServerRepliesTest, LargeFilesWaitingForTheirDigestsHoldAFewDescriptors) {
    constexpr int kFiles = 12;
    TempFolder folder;
    for (int i = 0; i < kFiles; ++i)
        writeBytes(folder.path + "/large" + std::to_string(i) + ".bin", patternOf(4096));
    std::mutex mutex;
    std::condition_variable opened;
    bool released = false;
    const ResourceIndex::DigestReader held = [&](int, const std::string& name,
                                                 const std::atomic<bool>& stopped) {
        std::unique_lock<std::mutex> lock(mutex);
        opened.wait(lock, [&] { return released || stopped.load(); });
        return std::optional<std::string>("digest of " + name);
    };
    const auto openDescriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
    };
    ResourceIndex index(folder.path, held, 1024);
    const auto before = openDescriptors();
    index.json();
    index.json();
    // Those queued and the one being read.
    EXPECT_LE(openDescriptors() - before, static_cast<long>(ResourceIndex::kMostWaitingDigests) + 1);
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
    }
    opened.notify_all();
    ASSERT_TRUE(untilTrue([&] {
        const std::optional<JSONNode> offered = JSONNode::parse(*index.json());
        return offered && offered->size() == static_cast<size_t>(kFiles);
    })) << "a large file was never offered";
}

// A HEAD is answered as a GET of the same file would be: 404 for a file the
// server cannot send (missing, no regular file, made up as it is read, or one
// it may not read), and the same length for one it sends.
TEST_F(ServerRepliesWorldTest, AHeadIsAnsweredAsAGetOfTheSameFile) {
    TempFolder res;
    writeBytes(res.path + "/plain.png", "picture");
    std::filesystem::create_symlink("/proc/self/environ", res.path + "/environ.png");
    std::filesystem::create_symlink("/proc/self/status", res.path + "/status.png");
    ASSERT_EQ(::mkfifo((res.path + "/fifo.png").c_str(), 0644), 0);
    writeBytes(res.path + "/locked.png", "picture");
    std::filesystem::permissions(res.path + "/locked.png", std::filesystem::perms::none);
    GameService service(*world);
    GameHttpServer http(service, shippedContent(), res.path);
    ASSERT_TRUE(http.start());
    const struct {
        const char* name;
        int status;
    } files[] = {{"plain.png", 200},
                 {"missing.png", 404},
                 {"environ.png", 404},
                 {"status.png", 404},
                 {"fifo.png", 404},
                 // Root, whom no mode stops, reads it.
                 {"locked.png", ::geteuid() == 0 ? 200 : 404}};
    for (const auto& file : files) {
        const std::string path = std::string("/dlcVyn/res/") + file.name;
        const Reply get = ask(http.port(), getRequest(path), std::chrono::seconds(30));
        EXPECT_EQ(get.status, file.status) << file.name;
        const std::string head = "HEAD " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        const std::string headReply = everythingFor(http.port(), head, std::chrono::seconds(30));
        EXPECT_EQ(statusesIn(headReply), std::vector<int>{file.status}) << file.name << ": " << headReply;
        if (file.status == 200) {
            EXPECT_NE(headReply.find("Content-Length: " + std::to_string(get.body.size()) + "\r\n"),
                      std::string::npos)
                << file.name << ": " << headReply;
        }
    }
}

// A folder named through a link that is switched to another folder while
// indexes are made (as a new release is put in place): each index is the
// whole index of one of them, never the names and looks of one with the
// digests of the other, which the game would refuse for good.
TEST(ServerRepliesTest, AnIndexIsMadeOfOneFolderWhileALinkToItIsSwitched) {
    TempFolder folder;
    const std::string& f = folder.path;
    std::filesystem::create_directory(f + "/a");
    std::filesystem::create_directory(f + "/b");
    for (int i = 0; i < 40; ++i) {
        const std::string name = "/picture" + std::to_string(i) + ".png";
        writeBytes(f + "/a" + name, "first release " + std::to_string(i));
        writeBytes(f + "/b" + name, "second release " + std::to_string(i));
    }
    const std::string ofA = *ResourceIndex(f + "/a").json(), ofB = *ResourceIndex(f + "/b").json();
    ASSERT_NE(ofA, ofB);
    std::filesystem::create_directory_symlink("a", f + "/res");
    ResourceIndex index(f + "/res");
    std::atomic<bool> done{false};
    std::thread switching([&] {
        for (bool toB = true; !done; toB = !toB) {
            std::filesystem::create_directory_symlink(toB ? "b" : "a", f + "/next");
            std::filesystem::rename(f + "/next", f + "/res");
        }
    });
    int mixed = 0;
    for (int i = 0; i < 300; ++i) {
        const std::shared_ptr<const std::string> made = index.json();
        mixed += *made != ofA && *made != ofB;
    }
    done = true;
    switching.join();
    EXPECT_EQ(mixed, 0) << "indexes mixed the two folders";
}

// A file larger than the memory is answered at once: a HEAD reads none of it
// and sends no body, a GET sends it as the client reads it. A name with "@"
// is served as the index offers it.
TEST_F(ServerRepliesWorldTest, AResourceIsSentFromTheOpenFileAndAHeadReadsNothing) {
    TempFolder res;
    const off_t huge = 8LL << 30;
    {
        const int fd = ::open((res.path + "/huge.bin").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, huge), 0); // sparse: takes no room on disk
        ::close(fd);
    }
    writeBytes(res.path + "/Default@2x.png", "picture");
    GameService service(*world);
    GameHttpServer http(service, shippedContent(), res.path);
    ASSERT_TRUE(http.start());

    const int fd = connectTo(http.port());
    ASSERT_GE(fd, 0);
    const std::string head = "HEAD /dlcVyn/res/huge.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_EQ(::send(fd, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
    const std::string headReply = headOn(fd);
    EXPECT_EQ(headReply.compare(0, 15, "HTTP/1.1 200 OK"), 0) << headReply;
    EXPECT_NE(headReply.find("Content-Length: 8589934592\r\n"), std::string::npos) << headReply;
    // No body followed: the next reply on the connection is the next request's.
    const Reply picture = exchange(fd, getRequest("/dlcVyn/res/Default%402x.png"), std::chrono::seconds(30));
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.body, "picture");

    const std::string get = getRequest("/dlcVyn/res/huge.bin");
    ASSERT_EQ(::send(fd, get.data(), get.size(), MSG_NOSIGNAL), static_cast<ssize_t>(get.size()));
    const std::string getHead = headOn(fd);
    EXPECT_NE(getHead.find("Content-Length: 8589934592\r\n"), std::string::npos) << getHead;
    const std::string start = readUpTo(fd, 1u << 20);
    EXPECT_EQ(start, std::string(1u << 20, '\0'));
    ::close(fd);
}

// Whether this process has the file at `path` open.
bool holdsOpen(const std::string& path) {
    const std::filesystem::path file = std::filesystem::canonical(path);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error))
        if (std::filesystem::read_symlink(entry.path(), error) == file)
            return true;
    return false;
}

// A stop does not wait for the index: stopped while the index reads a file of
// many gigabytes, the server ends at once, the rest of the file unread.
TEST_F(ServerRepliesWorldTest, AStopDoesNotWaitForTheIndexToReadAHugeFile) {
    TempFolder res;
    const std::string huge = res.path + "/huge.bin";
    {
        const int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 64LL << 30), 0); // sparse: takes no room on disk
        ::close(fd);
    }
    GameService service(*world);
    GameHttpServer http(service, shippedContent(), res.path);
    ASSERT_TRUE(http.start());
    const int client = connectTo(http.port());
    ASSERT_GE(client, 0);
    ASSERT_EQ(::send(client, kMetaRequest.data(), kMetaRequest.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(kMetaRequest.size()));
    ASSERT_TRUE(untilTrue([&] { return holdsOpen(huge); })) << "the index never began to read the file";

    std::future<void> stopped = std::async(std::launch::async, [&http] { http.stop(); });
    EXPECT_EQ(stopped.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "the stop waited for the index to read the whole file";
    stopped.wait();
    ::close(client);
}

// Downloads whose clients read nothing hold no worker: with one worker for
// them all, another request is answered; and a client that reads a part,
// pauses for less than the time it has and reads on gets every byte.
TEST(ServerRepliesTest, UnreadDownloadsHoldNoWorkerAndAReaderThatPausesIsNotCut) {
    TempFolder res;
    const std::string bytes = patternOf(8u << 20);
    writeBytes(res.path + "/pattern.bin", bytes);
    // A patience of 2 s, which the pause below stays well within.
    HoldingServer server(res.path, 1, std::chrono::seconds(5), std::chrono::seconds(2));
    ASSERT_GT(server.port, 0);
    std::vector<int> unread;
    for (int i = 0; i < 3; ++i) {
        unread.push_back(unreadRequest(server.port, "/file/pattern.bin"));
        ASSERT_GE(unread.back(), 0);
    }
    ASSERT_TRUE(untilTrue([&] { return server.replied >= 3; }));
    const Reply quick = ask(server.port, getRequest("/quick"), std::chrono::seconds(30));
    EXPECT_EQ(quick.status, 200);
    EXPECT_EQ(quick.body, "quick");

    const int reader = connectTo(server.port);
    ASSERT_GE(reader, 0);
    const std::string request = getRequest("/file/pattern.bin");
    ASSERT_EQ(::send(reader, request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
    std::string received = readUpTo(reader, 1u << 20);
    // The pause is what the test is about: well within the 2 s the client has.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const size_t headEnd = received.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos);
    received += readUpTo(reader, headEnd + 4 + bytes.size() - received.size());
    EXPECT_EQ(received.size(), headEnd + 4 + bytes.size()) << "the pausing reader was cut";
    EXPECT_TRUE(received.compare(headEnd + 4, std::string::npos, bytes) == 0);
    ::close(reader);
    for (const int fd : unread)
        ::close(fd);
}

// A client that reads steadily but slowly is never cut, though its socket
// reports room for more only once a large share of what it holds has drained,
// seconds apart at this rate: the bytes the client takes are its progress. It
// gets every byte.
TEST(ServerRepliesTest, ASlowButSteadyReaderIsNeverCut) {
    TempFolder res;
    const std::string bytes = patternOf(8u << 20);
    writeBytes(res.path + "/pattern.bin", bytes);
    // A patience of 2 s: the reader is kept by what it takes.
    HoldingServer server(res.path, 1, std::chrono::seconds(5), std::chrono::seconds(2));
    ASSERT_GT(server.port, 0);
    const int reader = connectTo(server.port);
    ASSERT_GE(reader, 0);
    const std::string request = getRequest("/file/pattern.bin");
    ASSERT_EQ(::send(reader, request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
    // 8 KB every 0.1 s for 4 s: the socket drains for longer than 2 s
    // before it has room again.
    std::string received;
    for (int i = 0; i < 40; ++i) {
        received += readUpTo(reader, 8192);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const size_t headEnd = received.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos);
    received += readUpTo(reader, headEnd + 4 + bytes.size() - received.size());
    EXPECT_EQ(received.size(), headEnd + 4 + bytes.size()) << "the steady reader was cut";
    EXPECT_TRUE(received.compare(headEnd + 4, std::string::npos, bytes) == 0);
    ::close(reader);
}

// A client that takes none of a file's reply holds little of it in the
// system while it waits (its socket's send buffer stays small), and once it is
// cut its connection is reset: the system keeps nothing of the reply for it,
// where a plain close left the rest queued for a client that took nothing.
TEST(ServerRepliesTest, AClientThatTakesNothingHoldsLittleInTheSystemAndIsResetWhenCut) {
    TempFolder res;
    writeBytes(res.path + "/pattern.bin", patternOf(16u << 20));
    // A short patience: the test waits for the cut.
    HoldingServer server(res.path, 1, std::chrono::seconds(5), std::chrono::seconds(2));
    ASSERT_GT(server.port, 0);
    const int fd = unreadRequest(server.port, "/file/pattern.bin");
    ASSERT_GE(fd, 0);
    const int clientPort = localPortOf(fd);
    long mostQueued = 0;
    pollfd entry{fd, 0, 0};
    // Until the server cuts the connection (once its time is used up), or a
    // bound no run should meet.
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         std::chrono::steady_clock::now() < end;) {
        mostQueued = std::max(mostQueued, sendQueueOn(server.port, clientPort));
        if (::poll(&entry, 1, 10) == 1)
            break;
    }
    EXPECT_NE(entry.revents & POLLERR, 0) << "the connection was not reset when it was cut";
    EXPECT_GT(mostQueued, 0) << "the server's side of the connection was never seen";
    EXPECT_LE(mostQueued, 1L << 20)
        << "the system held that much of the reply for a client that took nothing";
    ::close(fd);
}

// The steady clock moved on by what a test says, counting the times it is
// read: a server's patience with its clients counted on it sees a stall of
// minutes in no time, and the test knows when the server has looked since.
class MovedClock {
public:
    std::chrono::steady_clock::time_point now() {
        ++m_reads;
        return std::chrono::steady_clock::now() + std::chrono::milliseconds(m_ahead.load());
    }
    void moveOn(std::chrono::milliseconds by) { m_ahead += by.count(); }
    // Until the server has looked at a stalled reply on the clock as it is
    // now, and done with what it saw: a few rounds of its waiting room, each
    // reading it twice for the reply.
    // Or until `ended` (the reply ended, and with it the reads).
    bool waitForLooks(const std::function<bool()>& ended) {
        const size_t before = m_reads;
        return untilTrue([&] { return m_reads >= before + 8 || ended(); });
    }

private:
    std::atomic<long long> m_ahead{0};
    std::atomic<size_t> m_reads{0};
};

// A download whose client stalls right after the head (its network gone for a
// while: it takes nothing, its small receive buffer full) keeps its
// connection for the grace, however early in the reply: 40 s later on the
// server's clock it is still there and, reading again, gets every byte; 90 s
// later it is cut, reset.
TEST_F(ServerRepliesWorldTest, ADownloadThatStallsWithinTheGraceGoesOnAndOnePastItIsCut) {
    TempFolder res;
    // Far more than the sockets hold between them.
    const std::string bytes = patternOf(1u << 20);
    writeBytes(res.path + "/pattern.bin", bytes);
    const struct {
        std::chrono::seconds stall;
        bool kept;
    } cases[] = {{std::chrono::seconds(40), true}, {std::chrono::seconds(90), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stall.count());
        MovedClock clock;
        GameService service(*world);
        GameHttpServer http(service, shippedContent(), res.path);
        http.setReplyClock([&clock] { return clock.now(); });
        ASSERT_TRUE(http.start());
        const int fd = unreadRequest(http.port(), "/dlcVyn/res/pattern.bin");
        ASSERT_GE(fd, 0);
        const std::string head = headOn(fd);
        ASSERT_NE(head.find("200 OK"), std::string::npos) << head;
        // A second on, the server has seen what the client's buffer took in;
        // then the stall.
        const auto cut = [fd] {
            pollfd entry{fd, 0, 0};
            return ::poll(&entry, 1, 0) == 1 && (entry.revents & (POLLERR | POLLHUP));
        };
        clock.moveOn(std::chrono::seconds(1));
        ASSERT_TRUE(clock.waitForLooks(cut));
        clock.moveOn(c.stall);
        ASSERT_TRUE(clock.waitForLooks(cut));
        EXPECT_EQ(cut(), !c.kept);
        if (c.kept) {
            const std::string body = readUpTo(fd, bytes.size());
            EXPECT_EQ(body.size(), bytes.size()) << "the stalled download was cut";
            EXPECT_TRUE(body == bytes);
        }
        ::close(fd);
    }
}

// The game's own download of a resource, through a link that stalls right
// after the reply's first bytes for 40 s on the server's clock, goes on once
// the link does and keeps the file whole.
TEST_F(ServerRepliesWorldTest, TheGamesDownloadThroughALinkThatStallsArrivesWhole) {
    TempFolder res, downloads;
    // Far more than the sockets hold between them.
    const std::string bytes = patternOf(1u << 20);
    writeBytes(res.path + "/pattern.bin", bytes);
    MovedClock clock;
    GameService service(*world);
    GameHttpServer http(service, shippedContent(), res.path);
    http.setReplyClock([&clock] { return clock.now(); });
    ASSERT_TRUE(http.start());
    StallingLink link(http.port());
    link.holdAfter(4096);
    const std::string path = downloads.path + "/pattern.bin";
    std::future<void> download = std::async(std::launch::async, [&] {
        auto* request =
            new CurlHttp("http://127.0.0.1:" + std::to_string(link.port()) + "/dlcVyn/res/pattern.bin", false,
                         "GET", "", {}, nullptr);
        request->downloadPath = path;
        request->request();
    });
    ASSERT_TRUE(link.waitUntilHeld());
    // The transfer hands its outcome to the main thread, this one.
    const auto ended = [&] {
        CCMainThreadQueue::sharedQueue()->drain();
        return download.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    clock.moveOn(std::chrono::seconds(1));
    ASSERT_TRUE(clock.waitForLooks(ended));
    clock.moveOn(std::chrono::seconds(40));
    ASSERT_TRUE(clock.waitForLooks(ended));
    link.letGo();
    ASSERT_TRUE(untilTrue(ended));
    std::ifstream file(path, std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept.size(), bytes.size()) << "the download was cut";
    EXPECT_TRUE(kept == bytes);
}

// The status of the reply whose head comes on `fd` (0: none came before the
// connection ended).
int replyStatusOn(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::string received;
    converse(
        fd, {}, std::chrono::seconds(30), [] { return std::string(); }, nullptr,
        [](const std::string& in) { return in.find("\r\n\r\n") != std::string::npos; }, &received);
    int status = 0;
    std::sscanf(received.c_str(), "HTTP/1.1 %d", &status);
    return status;
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// At start the server raises its soft limit on descriptors to the hard one.
// Where even that is low, downloads are refused or closed before the acts run
// short: a login is answered after more downloads than the limit allows, and
// the server says once why it refused some.
TEST(ServerRepliesTest, NearItsDescriptorLimitTheServerKeepsRoomForActsAndSaysSoOnce) {
    const struct {
        const char* what;
        const char* limit; // set by the shell that starts the server
        bool refuses;
    } cases[] = {{"a soft limit of 64 under a higher hard one", "ulimit -Sn 64", false},
                 {"a hard limit of 64", "ulimit -n 64", true}};
    const std::string saying = "descriptors for connections and files: downloads are refused or closed";
    for (const auto& c : cases) {
        TempFolder folder;
        std::filesystem::create_directory(folder.path + "/res");
        writeBytes(folder.path + "/res/big.bin", patternOf(4u << 20));
        ServerProcess server("/bin/sh", folder.path,
                             {"-c", std::string(c.limit) + " && exec \"$0\" \"$@\"", QM_SERVER_PROGRAM,
                              "--game", "--db", "w.db", "--port", "0", "--res", "res"});
        ASSERT_FALSE(server.awaitHost().empty()) << c.what << ": " << server.said;
        std::vector<int> downloads;
        for (int i = 0; i < 80; ++i) {
            downloads.push_back(unreadRequest(server.port(), "/dlcVyn/res/big.bin"));
            ASSERT_GE(downloads.back(), 0) << c.what;
        }
        EXPECT_EQ(loginThrough(server.port(), "descriptors-device"), 0) << c.what << ": " << server.said;
        size_t refused = 0;
        for (const int fd : downloads) {
            const int status = replyStatusOn(fd);
            EXPECT_TRUE(status == 200 || status == 503) << c.what << ": " << status;
            refused += status == 503;
            ::close(fd);
        }
        EXPECT_EQ(refused > 0, c.refuses) << c.what << ": " << refused << " refused";
        server.stopWith(SIGTERM);
        server.waitFor("\n\n"); // whatever is left of its output
        EXPECT_EQ(occurrences(server.said, saying), c.refuses ? 1u : 0u) << c.what << ": " << server.said;
    }
}

// Near its descriptor limit the server sheds the connections that have sent
// nothing first, the oldest first: a login on a new connection is answered
// beside more silent connections than the server may hold, long before any of
// them reaches its idle limit (120 s here, far past the login's wait). The
// server is a child process with a descriptor limit of its own.
TEST_F(ServerRepliesWorldTest, NearTheDescriptorLimitSilentConnectionsGoFirst) {
    const int silentCount = 300;
    ScopedFileLimit files(4 * silentCount);
    int ports[2], stop[2];
    ASSERT_EQ(::pipe(ports), 0);
    ASSERT_EQ(::pipe(stop), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ports[0]);
        ::close(stop[1]);
        rlimit few{256, 256};
        if (::setrlimit(RLIMIT_NOFILE, &few) != 0)
            ::_exit(2);
        // A world of its own: an open database is never carried across a fork.
        GameDatabase db(folder.path + "/child.db");
        GameWorld childWorld(shippedContent(), db, 16, [] { return 1700000000LL; });
        GameService service(childWorld);
        GameHttpServer http(service, shippedContent());
        http.setIdleLimit(std::chrono::seconds(120));
        http.setRequestArrivalLimit(std::chrono::seconds(120));
        if (!http.start())
            ::_exit(3);
        const int port = http.port();
        if (::write(ports[1], &port, sizeof port) != sizeof port)
            ::_exit(4);
        char byte;
        while (::read(stop[0], &byte, 1) > 0) {
        }
        http.stop();
        ::_exit(0);
    }
    ::close(ports[1]);
    ::close(stop[0]);
    int port = 0;
    ASSERT_EQ(::read(ports[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
    ::close(ports[0]);
    std::vector<int> silent;
    for (int i = 0; i < silentCount; ++i) {
        silent.push_back(connectTo(port));
        ASSERT_GE(silent.back(), 0) << i;
    }
    EXPECT_EQ(loginThrough(port, "beside-silent-ones"), 0);
    size_t closed = 0, firstClosed = 0;
    for (size_t i = 0; i < silent.size(); ++i) {
        const bool gone = closedByServer(silent[i]);
        closed += gone;
        firstClosed += gone && i < silent.size() / 2;
        ::close(silent[i]);
    }
    ::close(stop[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_GE(closed, static_cast<size_t>(silentCount) - 256) << "the silent connections were kept";
    EXPECT_EQ(firstClosed, closed) << "newer silent connections went before older ones";
}

// Requests for the acts' path have a worker of their own: with every other
// worker held, an act is still answered at once.
TEST(ServerRepliesTest, ActsHaveWorkersOfTheirOwn) {
    TempFolder res;
    HoldingServer server(res.path, 1);
    ASSERT_GT(server.port, 0);
    std::thread holding([&] { ask(server.port, getRequest("/hold"), std::chrono::seconds(30)); });
    ASSERT_TRUE(server.waitUntilHeld());
    const Reply act = ask(server.port, getRequest("/act"), std::chrono::seconds(30));
    EXPECT_EQ(act.status, 200);
    EXPECT_EQ(act.body, "act");
    server.release();
    holding.join();
}

// Replies made whole that their clients do not read are kept only as far as
// their room can be reserved: however many workers keep one at once, all
// connections together never hold more than the room between them.
TEST(ServerRepliesTest, KeptRepliesNeverHoldMoreThanTheRoomBetweenThem) {
    TempFolder res;
    const int clients = 8;
    HoldingServer server(res.path, clients);
    ASSERT_GT(server.port, 0);
    std::atomic<bool> done{false};
    std::atomic<size_t> most{0};
    std::thread sampler([&] {
        while (!done) {
            most = std::max(most.load(), server.server->bytesHeld());
            std::this_thread::yield();
        }
    });
    std::vector<int> unread;
    for (int i = 0; i < clients; ++i)
        unread.push_back(unreadRequest(server.port, "/big"));
    const bool replied = untilTrue([&] { return server.replied >= clients; });
    done = true;
    sampler.join();
    EXPECT_TRUE(replied);
    EXPECT_LE(most.load(), BoundedServer::kMaxBufferedBytes);
    EXPECT_GT(most.load(), 8u << 20) << "no reply was kept";
    for (const int fd : unread)
        ::close(fd);
}

// Twenty clients that each send a body at the acts' limit at once, as fast
// as they can, are each answered (or told the server is busy): the bodies'
// room is reserved whole before they are read, so bodies being read never
// fill it between them and wait for each other until they are cut.
TEST_F(ServerRepliesWorldTest, BodiesAtTheLimitSentAtOnceAreEachAnswered) {
    GameService service(*world);
    GameHttpServer http(service, shippedContent());
    // Far longer than twenty bodies take; a body stuck behind the others
    // would wait all of it.
    http.setRequestArrivalLimit(std::chrono::seconds(30));
    ASSERT_TRUE(http.start());
    const std::string request = postRequest(std::string(kMaxRequestBodyBytes, 'A'));
    std::vector<int> statuses(20, -1);
    std::vector<std::thread> clients;
    for (int& status : statuses)
        clients.emplace_back([&] { status = ask(http.port(), request, std::chrono::seconds(90)).status; });
    for (std::thread& client : clients)
        client.join();
    for (const int status : statuses)
        EXPECT_TRUE(status == 200 || status == 503) << "a body at the limit got " << status;
    EXPECT_GE(std::count(statuses.begin(), statuses.end(), 200), 1);
}

// Past the most connections that may wait, the ones stalled in their request
// go first: a client that sends its request whole is answered, though more
// connections than may wait have each sent a byte and stopped.
TEST(ServerRepliesTest, PastTheMostConnectionsTheStalledOnesGoFirst) {
    const size_t holders = BoundedServer::kMaxWaiting + 8;
    ScopedFileLimit files(4 * holders);
    TempFolder res;
    HoldingServer server(res.path, 1, std::chrono::seconds(60));
    ASSERT_GT(server.port, 0);
    std::vector<int> stalled;
    for (size_t i = 0; i < holders; ++i) {
        stalled.push_back(connectTo(server.port));
        ASSERT_GE(stalled.back(), 0) << i;
        ASSERT_EQ(::send(stalled.back(), "G", 1, MSG_NOSIGNAL), 1);
    }
    ASSERT_TRUE(untilTrue([&] { return server.server->bytesReceived() >= holders; }));
    const Reply quick = ask(server.port, getRequest("/quick"), std::chrono::seconds(30));
    EXPECT_EQ(quick.status, 200) << "the whole request was dropped";
    size_t closed = 0;
    for (const int fd : stalled) {
        closed += closedByServer(fd);
        ::close(fd);
    }
    EXPECT_GE(closed, holders - BoundedServer::kMaxWaiting);
}

} // namespace
