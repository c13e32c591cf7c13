// The main of every test executable: GoogleTest, the log level from
// --log-level, and the world reset after every test, so the tests of one
// executable pass together and in any order (--gtest_shuffle), not only one
// per process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "engine/support/CCLog.h"
#include "engine/support/CCWorldReset.h"

namespace {

class WorldResetAfterEachTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { ccResetWorld(); }
};

// Takes "--log-level LEVEL" or "--log-level=LEVEL" out of argv.
void applyLogLevel(int& argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const char* value = nullptr;
        if (std::strncmp(argv[i], "--log-level=", 12) == 0)
            value = argv[i] + 12;
        else if (std::strcmp(argv[i], "--log-level") == 0 && i + 1 < argc)
            value = argv[++i];
        else {
            argv[kept++] = argv[i];
            continue;
        }
        CCLogLevel level;
        if (ccParseLogLevel(value, &level))
            ccSetLogLevel(level);
        else
            std::fprintf(stderr, "unknown log level '%s' (error, warning, info, debug)\n", value);
    }
    argc = kept;
    argv[argc] = nullptr;
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    applyLogLevel(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new WorldResetAfterEachTest());
    return RUN_ALL_TESTS();
}
