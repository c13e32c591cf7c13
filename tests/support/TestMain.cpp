// The main of every test executable: GoogleTest, the log level from
// --log-level, and the world reset after every test, so the tests of one
// executable pass together and in any order (--gtest_shuffle), not only one
// per process. Each test process also gets writable folders of its own, so
// tests never read or write the player's real settings, nor race another test
// process over one settings file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/platform/CCHtmlPainter.h"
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

// Points the XDG data and cache folders (the default documents and caches
// roots) at a temporary folder removed when the process ends. Tests that move
// the roots themselves still can.
class PrivateWritableFolders {
public:
    PrivateWritableFolders() {
        char pattern[] = "/tmp/qm-test-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::perror("mkdtemp for the test's writable folders");
            return;
        }
        m_root = pattern;
        setenv("XDG_DATA_HOME", (m_root + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (m_root + "/cache").c_str(), 1);
    }
    ~PrivateWritableFolders() {
        std::error_code ignored;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, ignored);
    }

private:
    std::string m_root;
};

} // namespace

int main(int argc, char** argv) {
    PrivateWritableFolders folders;
    // The build's drawing program, and a deadline no machine's load reaches:
    // what a test frame shows never depends on the machine's speed.
    CCHtmlPainter::settings().program = QM_NOTICE_PAINTER;
    CCHtmlPainter::settings().deadline = 600;
    ::testing::InitGoogleTest(&argc, argv);
    applyLogLevel(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new WorldResetAfterEachTest());
    return RUN_ALL_TESTS();
}
