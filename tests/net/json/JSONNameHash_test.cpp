#include "net/json/JSONNameHash.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProgram.h"
#include "tests/support/CollidingNames.h"

namespace fs = std::filesystem;

namespace {

std::string hex(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// The published SipHash-2-4 answers under the key 00 01 .. 0f, for the
// messages 00 01 .. (n - 1): the round function and the last word's padding
// are those of the name hash, which takes fewer rounds of them.
TEST(JSONNameHashTest, SipHashGivesThePublishedAnswers) {
    const uint64_t k0 = 0x0706050403020100ull, k1 = 0x0f0e0d0c0b0a0908ull;
    std::string message;
    for (char byte = 0; byte < 15; ++byte)
        message += byte;
    const struct {
        size_t length;
        uint64_t expected;
    } cases[] = {{0, 0x726fdb47dd0e0e31ull}, {15, 0xa129ca6149be45e5ull}};
    for (const auto& c : cases)
        EXPECT_EQ(hex(sipHash<2, 4>(k0, k1, std::string_view(message).substr(0, c.length))), hex(c.expected))
            << c.length << " bytes";
}

// A name hashes alike all through a process, on every thread. Records the hash
// of one name for the test below, which runs this one in processes of its own.
TEST(JSONNameHashTest, ANameHashesAlikeThroughoutAProcess) {
    const uint64_t here = jsonNameHash("retCode");
    uint64_t there = 0;
    std::thread([&] { there = jsonNameHash("retCode"); }).join();
    EXPECT_EQ(here, there);
    EXPECT_EQ(jsonNameHash(std::string("retCode")), here);
    EXPECT_NE(jsonNameHash("retcode"), here);
    RecordProperty("name_hash", hex(here));
}

// What the test above recorded, run as a process of its own.
std::string hashOfAnotherProcess(const std::string& folder, int run) {
    const std::string report = folder + "/child" + std::to_string(run) + ".xml";
    std::vector<std::string> env;
    // Alone and whole: no shard of the caller's run.
    for (const std::string& entry : childprogram::ownEnvironment())
        if (entry.rfind("GTEST_", 0) != 0)
            env.push_back(entry);
    pid_t pid = 0;
    const int started = childprogram::spawn(
        folder,
        {fs::read_symlink("/proc/self/exe").string(),
         "--gtest_filter=JSONNameHashTest.ANameHashesAlikeThroughoutAProcess",
         "--gtest_output=xml:" + report},
        &env,
        [](posix_spawn_file_actions_t& actions) {
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        },
        &pid);
    if (started != 0)
        return "not started";
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "failed";
    std::stringstream xml;
    xml << std::ifstream(report).rdbuf();
    const std::string text = xml.str();
    const std::string recorded = "name=\"name_hash\" value=\"";
    const size_t at = text.find(recorded);
    return at == std::string::npos ? "not recorded" : text.substr(at + recorded.size(), 16);
}

// The game and the local server are processes of their own, each with a key
// of its own: names chosen against one hash nothing in another.
TEST(JSONNameHashTest, EachProcessHashesUnderAKeyOfItsOwn) {
    const fs::path folder = fs::temp_directory_path() / ("qm-name-hash-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string first = hashOfAnotherProcess(folder.string(), 1);
    const std::string second = hashOfAnotherProcess(folder.string(), 2);
    fs::remove_all(folder);
    ASSERT_EQ(first.size(), 16u) << first;
    ASSERT_EQ(second.size(), 16u) << second;
    const std::set<std::string> hashes = {hex(jsonNameHash("retCode")), first, second};
    EXPECT_EQ(hashes.size(), 3u) << first << " " << second;
}

// Names whose std::hash shares its low 13 bits (the slots of a table for
// 4,096 names) spread over such a table under the name hash as any names do.
TEST(JSONNameHashTest, NamesChosenForStdHashSpread) {
    const std::vector<std::string> names = collidingNames(4096, 5, 13, 8);
    std::vector<int> perSlot(8192);
    for (const std::string& name : names)
        ++perSlot[jsonNameHash(name) & 8191];
    int fullest = 0;
    for (int n : perSlot)
        fullest = std::max(fullest, n);
    // Thrown at random, 4,096 names put at most 7 or so in one of 8,192 slots;
    // by std::hash these put all 4,096 in one.
    EXPECT_LT(fullest, 32);
}

} // namespace
