// A copy kept aside is made only of a regular file within the caller's
// bound: a link, a FIFO, a device, or a file larger than the bound (or one
// that says it is small and gives more) is not copied, and nothing is left
// at the copy's names.
#include "engine/support/CCDurableFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/TestFiles.h"

namespace {

namespace fs = std::filesystem;

TEST(CCDurableFileTest, ACopyAsideIsMadeOnlyOfARegularFileWithinItsBound) {
    testfiles::GameFolders folders;
    const std::string outside = folders.root + "/outside";
    testfiles::writeFile(outside, "outside bytes");
    struct Case {
        const char* what;
        std::string from;
        bool copied;
    };
    using testfiles::Intruder;
    std::vector<Case> cases = {
        {"a file within the bound", folders.root + "/small", true},
        {"a file past the bound", folders.root + "/large", false},
        {"a file that says it is empty and gives more", "/proc/self/maps", false},
    };
    testfiles::writeFile(folders.root + "/small", std::string(64, 's'));
    testfiles::writeFile(folders.root + "/large", std::string(65, 'l'));
    for (Intruder intruder :
         {Intruder::LinkOutside, Intruder::LinkToDevZero, Intruder::Fifo, Intruder::Device}) {
        const std::string at = folders.root + "/intruder" + std::to_string(cases.size());
        if (testfiles::plantIntruder(intruder, at, outside))
            cases.push_back({testfiles::intruderName(intruder), at, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = folders.documents("kept");
        fs::remove_all(folders.documents());
        fs::create_directories(folders.documents());
        std::string failure;
        const std::string kept = CCDurableFile::copyToFreeName(c.from, name, 64, &failure);
        EXPECT_EQ(kept, c.copied ? name : "");
        EXPECT_EQ(failure.empty(), c.copied) << failure;
        if (c.copied) {
            EXPECT_EQ(testfiles::readFile(name), std::string(64, 's'));
        } else {
            EXPECT_TRUE(fs::is_empty(folders.documents())) << "nothing at the copy's names";
        }
    }
    EXPECT_EQ(testfiles::readFile(outside), "outside bytes");
}

} // namespace
