// A world on a nearly full disk: its journal never takes the room its file
// needs, an act that finds no room is tried once more after the journal is
// carried into the world, and once room is made again the world acts again,
// with one line saying what happened each time. Each run is a child process
// with a small disk in memory of its own.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game-server/GameServerTestSupport.h"
#include "tests/support/BindMount.h"

using namespace gametest;
namespace fs = std::filesystem;

namespace {

constexpr size_t kDiskBytes = 2u << 20;

size_t sizeOf(const std::string& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : static_cast<size_t>(size);
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Fills what is left of the disk holding `path` with one file there.
void fillDisk(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string block(4096, 'f');
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
    }
    // Whatever is left is less than a block: a byte at a time.
    while (fd >= 0 && ::write(fd, "f", 1) == 1) {
    }
    if (fd >= 0)
        ::close(fd);
}

class FullDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = bindmount::unavailable(); !why.empty())
            GTEST_SKIP() << why;
        fs::create_directory(disk);
    }

    // Runs `work` in a child whose `disk` is a small disk of its own, its
    // lines on stderr kept in `said`; what work returns.
    std::string onSmallDisk(const std::function<std::string()>& work) {
        const std::string log = folder.path + "/said.txt";
        const std::optional<std::string> out = bindmount::onSmallDisk(disk, kDiskBytes, [&] {
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 2);
            return work();
        });
        EXPECT_TRUE(out.has_value()) << "no small disk could be made";
        std::ifstream in(log);
        said.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return out.value_or("");
    }

    TempFolder folder;
    const std::string disk = folder.path + "/disk";
    const std::string world = disk + "/game.db";
    std::string said;
    long long clock = 1700000000;
};

// An act's answer in one word: "done" (retCode 0, and status 0 where it has
// one), its codes, or "failed" when the world threw.
std::string act(GameWorld& world, const std::string& uuid, const char* name, const char* params) {
    try {
        const ActReply reply = world.answer(uuid, name, *JSONNode::parse(params));
        const long long status = reply.retData.find("status").asInt();
        if (reply.retCode == 0 && status == 0)
            return "done";
        return std::to_string(reply.retCode) + "/" + std::to_string(status);
    } catch (const GameDbError&) {
        return "failed";
    }
}

// The world alone on a 2 MiB disk: 32 new players and then their acts, also
// after a restart, are each answered; the journal stays small beside the world
// however many acts it carried, and the world passes its check.
TEST_F(FullDiskTest, AWorldAloneOnASmallDiskKeepsActing) {
    const std::string out = onSmallDisk([&] {
        std::ostringstream report;
        for (int run = 0; run < 2; ++run) {
            GameDatabase db(world);
            GameWorld game(shippedContent(), db, 16, [&] { return clock; });
            // New players first, then again after the restart.
            for (int p = 0; p < 32; ++p) {
                const std::string uuid = "full-disk-" + std::to_string(p);
                report << act(game, uuid, "user/login", "null") << ' ';
                if (run == 0)
                    report << act(game, uuid, "user/setClass", R"({"class":1})") << ' ';
            }
            for (int p = 0; p < 30; ++p)
                report << act(game, "full-disk-" + std::to_string(p), "user/useGems",
                              R"({"count":1,"missionId":100,"isClear":0})")
                       << ' ';
            report << "| " << db.integrityCheck() << " | ";
            report << (sizeOf(world + "-wal") <= 2u * GameDatabase::kJournalPages * 4096) << " | ";
        }
        return report.str();
    });
    EXPECT_EQ(occurrences(out, "done "), 64u + 30 + 32 + 30) << out;
    EXPECT_EQ(occurrences(out, "| ok | 1 | "), 2u) << out;
    EXPECT_EQ(said.find("could not be carried"), std::string::npos) << said;
}

// A disk filled by something else. An act that finds no room is tried once
// more after the journal is carried into the world, which gives back the
// journal's room: it is answered. With nothing left to carry in it fails,
// changing nothing. Each says so in one line naming the cause. A stop on a
// full disk cannot carry the journal in and says so, keeping it; once room is
// made again, the start carries it in, every act answered kept, and the world
// acts again.
TEST_F(FullDiskTest, AFullDiskFailsAnActWithOneLineAndTheWorldActsAgainOnceThereIsRoom) {
    const std::string filler = disk + "/filler";
    const std::string out = onSmallDisk([&] {
        std::ostringstream report;
        std::string before;
        {
            GameDatabase db(world);
            GameWorld game(shippedContent(), db, 16, [&] { return clock; });
            report << act(game, "p", "user/login", "null") << ' ';
            report << act(game, "p", "user/setClass", R"({"class":1})") << " | ";
            fillDisk(filler);
            report << act(game, "q", "user/login", "null") << " | ";
            report << db.checkpoint() << ' ';
            fillDisk(filler);
            before = snapshot(db);
            report << act(game, "r", "user/login", "null") << ' ';
            report << (snapshot(db) == before ? "unchanged" : "changed") << " | ";
            // Room again, for new players, and for a long note whose pages
            // the file has no room for once the disk is full again.
            ::unlink(filler.c_str());
            for (int n = 0; n < 20; ++n)
                report << act(game, "n" + std::to_string(n), "user/login", "null") << ' ';
            report << db.checkpoint() << "| ";
            GameStatement(db, "INSERT INTO notes (player_id, from_uid, text, time) VALUES (1, 'n0', ?, 0)")
                .bind(1, std::string(64u << 10, 'n'))
                .run();
            before = snapshot(db);
            fillDisk(filler);
        }
        ::unlink(filler.c_str());
        GameDatabase db(world);
        GameWorld game(shippedContent(), db, 16, [&] { return clock; });
        report << (snapshot(db) == before ? "kept" : "lost") << ' ';
        report << act(game, "r", "user/login", "null") << ' ';
        report << act(game, "p", "user/useGems", R"({"count":1,"missionId":100,"isClear":0})") << ' ';
        report << db.integrityCheck();
        return report.str();
    });
    std::string again;
    for (int n = 0; n < 20; ++n)
        again += "done ";
    EXPECT_EQ(out, "done done | done |  failed unchanged | " + again + "| kept done done ok");
    EXPECT_EQ(occurrences(said, "no room on the disk for the world's writes (database or disk is full); its "
                                "journal carried into it; user/login tried once more\n"),
              2u)
        << said;
    EXPECT_EQ(occurrences(said, "could not be carried into it at stop (database or disk is full)"), 1u)
        << said;
    EXPECT_EQ(said.find("at start"), std::string::npos) << said;
}

} // namespace
