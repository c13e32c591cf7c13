// Peak memory of the client against a hostile server, one case per process
// (the peak of getrusage covers the whole process, so cases cannot share one).
//   hostile_memory_probe CASE
// Prints the growth of the peak resident size over the case and fails (exit 1)
// when the client code is not the expected one or the growth passes the bound.
// A speed goal it is not: nothing here depends on how fast the machine is.
//   hostile_memory_probe index-scaling
// only reports (never fails on) the time of resource updates of 500, 1000 and
// 2000 tiny files, to see that it grows in line with the entries.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "engine/platform/CCFileRoots.h"
#include "engine/support/CCMainThreadQueue.h"
#include "net/com/RequestClasses.h"
#include "net/config/GameConfig.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/TelCom.h"
#include "tools/fixture-server/FixtureServer.h"

namespace fs = std::filesystem;

namespace {

// What a client may hold for one hostile reply: the reply limit (4 MiB) and its
// decoding, with room for the allocator.
constexpr long kBoundKiB = 64 * 1024;
// A reply the server makes whole: its encoding in this process counts in, with
// the game's decoding of its 5.4 MB of text and a parse refused at its budget.
constexpr long kWholeReplyBoundKiB = 128 * 1024;

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer holds freed memory back to catch its use: the probe
// is about what the client holds at once, as a build without it would.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=0";
}
#endif

long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool runUntil(const std::function<bool()>& done, int limitMs = 60000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        if (CCMainThreadQueue::sharedQueue()->drain() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class Outcome : public ResourceUpdateDelegate {
public:
    void onReply(int, JSONNode& root) override { code = static_cast<int>(root.find("retCode").asInt()); }
    void onResourceIndexChecked(int total) override { indexTotal = total; }
    void onFileDownloaded(int, const std::string&) override { ++files; }
    int code = 1;
    int indexTotal = -1;
    int files = 0;
};

int replyCode() {
    Outcome owner;
    MissionCom* request = new MissionCom();
    request->act = "task/all";
    request->delegate = &owner;
    TelCom::shared()->send(request);
    runUntil([&] { return owner.code != 1; });
    runUntil([] { return CurlHttp::getLiveCount() == 0; });
    return owner.code;
}

// The index's downloads started, or for a download case its failure code.
int update(bool downloadCode) {
    Outcome owner;
    checkResourceUpdates(&owner);
    runUntil([&] { return owner.indexTotal >= 0; });
    if (downloadCode)
        runUntil([&] { return owner.code != 1 || owner.files > 0; });
    runUntil([] { return CurlHttp::getLiveCount() == 0; });
    return downloadCode ? owner.code : owner.indexTotal;
}

// Resource updates of n tiny files each, timed.
int reportIndexScaling() {
    for (int entries : {500, 1000, 2000}) {
        const fs::path root = fs::temp_directory_path() / ("qm-scaling-" + std::to_string(getpid()));
        fs::create_directories(root / "content" / "res");
        for (int i = 0; i < entries; ++i) {
            FILE* file = std::fopen((root / "content" / "res" / ("f" + std::to_string(i))).c_str(), "wb");
            std::fprintf(file, "file %d", i);
            std::fclose(file);
        }
        CCFileRoots::setCachesDir((root / "caches").string());
        FixtureServer server((root / "content").string());
        if (!server.start())
            return 2;
        GameConfig::shared().setOverride(GameConfig::kGameServerHost, server.host());
        const auto start = std::chrono::steady_clock::now();
        Outcome owner;
        checkResourceUpdates(&owner);
        runUntil([&] { return owner.indexTotal >= 0 && owner.files >= owner.indexTotal; }, 600000);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%d entries: %d downloaded in %.2f s (%.2f ms each)\n", entries, owner.files, seconds,
                    seconds * 1000 / entries);
        runUntil([] { return CurlHttp::getLiveCount() == 0; });
        server.stop();
        fs::remove_all(root);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: hostile_memory_probe CASE\n");
        return 2;
    }
    const std::string which = argv[1];
    if (which == "index-scaling")
        return reportIndexScaling();
    const fs::path root = fs::temp_directory_path() / ("qm-probe-" + std::to_string(getpid()));
    fs::create_directories(root / "bundle");
    CCFileRoots::setBundleDir((root / "bundle").string());
    CCFileRoots::setDocumentsDir((root / "documents").string());
    CCFileRoots::setCachesDir((root / "caches").string());

    FixtureServer server;
    if (!server.start())
        return 2;
    GameConfig::shared().setOverride(GameConfig::kGameServerHost, server.host());
    const std::string index = "/dlcVyn/res/meta.json";
    const std::string resource = "/dlcVyn/res/fixture-sample.txt";
    using M = FixtureMisbehaviour;

    // A reply of 2.7 million zeros in one list: 5.4 MB of text that the
    // transport takes, refused by the parse's budget having built no more.
    JSONNode zeros = JSONNode::array();
    if (which == "reply-zeros")
        for (int i = 0; i < 2700000; ++i)
            zeros.push_back(JSONNode(0));
    JSONNode zeroReply = JSONNode::object();
    zeroReply.push_back("retCode", JSONNode(0));
    zeroReply.push_back("retData", JSONNode::object());
    zeroReply.find("retData").push_back("cards", zeros);

    struct Case {
        const char* name;
        std::string key;
        M how;
        long long amount;
        int expected;
        std::function<int()> run;
        JSONNode reply = JSONNode(); // the act's reply instead of a misbehaviour
        long boundKiB = kBoundKiB;
    };
    const Case cases[] = {
        {"reply-huge", "task/all", M::HugeBody, 200ll << 20, -12, replyCode},
        {"reply-unsized", "task/all", M::HugeUnsized, 1ll << 30, -12, replyCode},
        {"reply-bomb", "task/all", M::DeflateBomb, 256ll << 20, -9, replyCode},
        {"reply-zeros", "task/all", M::None, 0, -9, replyCode, zeroReply, kWholeReplyBoundKiB},
        {"index-huge", index, M::HugeBody, 200ll << 20, 0, [] { return update(false); }},
        {"index-unsized", index, M::HugeUnsized, 1ll << 30, 0, [] { return update(false); }},
        {"download-huge", resource, M::HugeBody, 200ll << 20, -12, [] { return update(true); }},
        {"digest-large-file", "", M::None, 0, 0,
         [&root] {
             // 200 MB read in pieces, never whole.
             const fs::path big = root / "big.bin";
             FILE* file = std::fopen(big.c_str(), "wb");
             std::string piece(1 << 20, 'd');
             for (int i = 0; i < 200; ++i)
                 std::fwrite(piece.data(), 1, piece.size(), file);
             std::fclose(file);
             return getFileMD5(big.string()).size() == 32 ? 0 : 1;
         }},
    };
    int status = 2;
    for (const Case& c : cases) {
        if (which != c.name)
            continue;
        // Warm up: the server's threads, the transfer workers, the codec's streams.
        replyCode();
        if (c.reply.exists())
            server.setReply(c.key, c.reply);
        else if (!c.key.empty())
            server.misbehave(c.key, c.how, c.amount);
        const long before = peakKiB();
        const int code = c.run();
        const long growth = peakKiB() - before;
        std::printf("%s: code %d (expected %d), peak memory grew by %ld KiB (bound %ld KiB)\n", c.name, code,
                    c.expected, growth, c.boundKiB);
        status = code == c.expected && growth <= c.boundKiB ? 0 : 1;
    }
    server.stop();
    fs::remove_all(root);
    if (status == 2)
        std::fprintf(stderr, "hostile_memory_probe: no case \"%s\"\n", which.c_str());
    return status;
}
