// The game reads a file of its own folders only as a regular file: whatever
// else stands at the name is refused at once, unread and without waiting
// (a FIFO's open would wait for a writer: the test program's time limit
// catches a hang), and no read passes the caller's bound, whatever the file
// says of its size.
#include "engine/support/CCRegularFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/engine/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using Refusal = CCRegularFile::Refusal;

TEST(CCRegularFileTest, OnlyARegularFileIsOpened) {
    testfiles::GameFolders folders;
    const std::string outside = folders.root + "/outside";
    testfiles::writeFile(outside, "outside bytes");
    const std::string folder = folders.root + "/names";
    fs::create_directories(folder);
    struct Case {
        const char* what;
        std::optional<testfiles::Intruder> intruder; // none: as `make` says
        const char* make;                            // "file", "folder", "dangling" or "" (nothing)
        Refusal refusal;
    };
    using testfiles::Intruder;
    const Case cases[] = {
        {"a regular file", std::nullopt, "file", Refusal::None},
        {"nothing", std::nullopt, "", Refusal::Missing},
        {"a folder", std::nullopt, "folder", Refusal::NotRegular},
        {"a link to nowhere", std::nullopt, "dangling", Refusal::Link},
        {"a link to a file outside", Intruder::LinkOutside, "", Refusal::Link},
        {"a link to /dev/zero", Intruder::LinkToDevZero, "", Refusal::Link},
        {"a FIFO", Intruder::Fifo, "", Refusal::NotRegular},
        {"a device", Intruder::Device, "", Refusal::NotRegular},
    };
    const int folderDescriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderDescriptor, 0);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "at" + std::to_string(++n);
        const std::string at = folder + "/" + name;
        const std::string make = c.make;
        if (c.intruder && !testfiles::plantIntruder(*c.intruder, at, outside))
            continue;
        if (make == "file")
            testfiles::writeFile(at, "own bytes");
        else if (make == "folder")
            fs::create_directory(at);
        else if (make == "dangling")
            fs::create_symlink(folders.root + "/nowhere", at);

        for (bool inFolder : {false, true}) {
            CCRegularFile file = inFolder ? CCRegularFile::openAt(folderDescriptor, name, 1024)
                                          : CCRegularFile::open(at, 1024);
            EXPECT_EQ(file.refusal(), c.refusal);
            EXPECT_EQ(file.isOpen(), c.refusal == Refusal::None);
            std::string bytes;
            EXPECT_EQ(file.readAll(&bytes), c.refusal == Refusal::None);
            EXPECT_EQ(bytes, c.refusal == Refusal::None ? "own bytes" : "");
            // An open file reads like any: its descriptor no longer returns at once.
            if (file.isOpen()) {
                EXPECT_EQ(::fcntl(file.descriptor(), F_GETFL) & O_NONBLOCK, 0);
            }
        }
    }
    ::close(folderDescriptor);
    EXPECT_EQ(testfiles::readFile(outside), "outside bytes");
}

// The game's installed resources may be links to the art (a test's bundle
// is); still only a regular file is opened through one.
TEST(CCRegularFileTest, AnInstalledFileMayBeReachedThroughALink) {
    testfiles::GameFolders folders;
    testfiles::writeFile(folders.root + "/art.png", "picture");
    fs::create_symlink(folders.root + "/art.png", folders.bundle("art.png"));
    ASSERT_TRUE(testfiles::plantIntruder(testfiles::Intruder::Fifo, folders.root + "/fifo"));
    fs::create_symlink(folders.root + "/fifo", folders.bundle("fifo.png"));
    fs::create_symlink("/dev/zero", folders.bundle("zero.png"));

    CCRegularFile art = CCRegularFile::openInstalled(folders.bundle("art.png"), 1024);
    std::string bytes;
    EXPECT_TRUE(art.readAll(&bytes));
    EXPECT_EQ(bytes, "picture");
    EXPECT_EQ(CCRegularFile::openInstalled(folders.bundle("fifo.png"), 1024).refusal(), Refusal::NotRegular);
    EXPECT_EQ(CCRegularFile::openInstalled(folders.bundle("zero.png"), 1024).refusal(), Refusal::NotRegular);
}

TEST(CCRegularFileTest, NoReadPassesTheBound) {
    testfiles::GameFolders folders;
    const std::string ten = folders.root + "/ten";
    testfiles::writeFile(ten, "0123456789");

    CCRegularFile atTheBound = CCRegularFile::open(ten, 10);
    std::string bytes;
    EXPECT_TRUE(atTheBound.readAll(&bytes));
    EXPECT_EQ(bytes, "0123456789");

    // Refused from the size the open file gives, before anything is read.
    CCRegularFile past = CCRegularFile::open(ten, 9);
    EXPECT_FALSE(past.isOpen());
    EXPECT_EQ(past.refusal(), Refusal::TooLarge);
    EXPECT_EQ(past.size(), 10u);

    // A regular file that says it holds nothing and gives more when read (as
    // one still growing does): the read stops one byte past the bound.
    CCRegularFile saysEmpty = CCRegularFile::open("/proc/self/maps", 16);
    ASSERT_TRUE(saysEmpty.isOpen());
    EXPECT_EQ(saysEmpty.size(), 0u);
    size_t handed = 0;
    EXPECT_FALSE(saysEmpty.readPieces([&](const char*, size_t size) {
        handed += size;
        return true;
    }));
    EXPECT_EQ(saysEmpty.refusal(), Refusal::TooLarge);
    EXPECT_LE(handed, 16u);
    EXPECT_FALSE(saysEmpty.readAll(&bytes));
    EXPECT_EQ(bytes, "");
}

} // namespace
