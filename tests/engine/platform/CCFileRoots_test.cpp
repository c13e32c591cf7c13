/*
 * The game's folders are chosen from several sources, and these tests pin their ranking: a command
 * line option beats a game variable, which beats an XDG folder, which beats the default under
 * HOME. The bundle defaults to a folder beside the executable. The choice is held for the whole
 * process, so the fixture clears the variables and calls reset() around each test, and a test that
 * changes the environment after asking for a folder must reset again.
 */
#include "engine/platform/CCFileRoots.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

#include "tests/engine/TestFiles.h"
#include "tests/support/LogCapture.h"

namespace {

const char* const kVariables[] = {"HOME",          "XDG_DATA_HOME",   "XDG_CACHE_HOME", "QM_DOCUMENTS_DIR",
                                  "QM_CACHES_DIR", "QM_RESOURCES_DIR"};

// Runs each test with the variables above under its control, restoring them after.
class CCFileRootsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kVariables) {
            // The value is copied into a string before unsetenv(), since the pointer from getenv()
            // may not stay valid after the environment changes.
            if (const char* value = getenv(name))
                saved[name] = value;
            unsetenv(name);
        }
        CCFileRoots::reset();
    }
    void TearDown() override {
        for (const char* name : kVariables) {
            auto it = saved.find(name);
            // A variable that was absent has to be absent again, which is not the same as being
            // set to an empty value.
            if (it == saved.end())
                unsetenv(name);
            else
                setenv(name, it->second.c_str(), 1);
        }
        CCFileRoots::reset();
    }
    std::string temp(const std::string& name) { return folders.root + "/" + name; }

    std::map<std::string, std::string> saved;
    testfiles::GameFolders folders; // only its temporary root is used here
};

TEST_F(CCFileRootsTest, WritableFoldersFollowXDGUnlessMovedAndAreCreated) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::string>> environment;
        std::string documents, caches;
    };
    // XDG and HOME folders get a game subfolder, while a game variable names the folder itself.
    // The last case sets no HOME, so nothing there can come from the default.
    const Case cases[] = {
        {"home only",
         {{"HOME", temp("home")}},
         temp("home/.local/share/quilmora/"),
         temp("home/.cache/quilmora/")},
        {"XDG folders",
         {{"HOME", temp("home")}, {"XDG_DATA_HOME", temp("data")}, {"XDG_CACHE_HOME", temp("cache")}},
         temp("data/quilmora/"),
         temp("cache/quilmora/")},
        {"relative XDG folders are ignored",
         {{"HOME", temp("home")}, {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "cache"}},
         temp("home/.local/share/quilmora/"),
         temp("home/.cache/quilmora/")},
        {"game variables win",
         {{"XDG_DATA_HOME", temp("data")}, {"QM_DOCUMENTS_DIR", temp("docs")}, {"QM_CACHES_DIR", temp("c")}},
         temp("docs/"),
         temp("c/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : kVariables)
            unsetenv(name);
        for (const auto& [name, value] : c.environment)
            setenv(name, value.c_str(), 1);
        // Drops the folders chosen for the previous case, which would otherwise be returned again.
        CCFileRoots::reset();
        // As they will be, before anything is made.
        EXPECT_EQ(CCFileRoots::chosenDocumentsDir(), c.documents);
        EXPECT_EQ(CCFileRoots::chosenCachesDir(), c.caches);
        // Asking through these two calls also creates the folders, so the directory checks must
        // come after them.
        EXPECT_EQ(CCFileRoots::documentsDir(), c.documents);
        EXPECT_EQ(CCFileRoots::cachesDir(), c.caches);
        EXPECT_TRUE(std::filesystem::is_directory(c.documents));
        EXPECT_TRUE(std::filesystem::is_directory(c.caches));
    }
}

TEST_F(CCFileRootsTest, TheCommandLineBeatsTheEnvironmentAndIsTakenOutOfTheArguments) {
    setenv("QM_DOCUMENTS_DIR", temp("from-env").c_str(), 1);
    setenv("QM_RESOURCES_DIR", temp("res-env").c_str(), 1);
    // Both spellings are covered: the value joined by an equals sign here, and as a separate
    // argument for the caches. The resources option stands last, with no value to take.
    std::string documents = "--documents-dir=" + temp("from-args");
    std::string caches = temp("caches");
    std::vector<std::string> arguments = {"quilmora", "--version", documents,        "--caches-dir",
                                          caches,     "--fps",     "--resources-dir"};
    std::vector<char*> argv;
    // These pointers refer to the strings' own buffers, so the vector of arguments must not change
    // while argv is in use.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(arguments.size());

    LogCapture log;
    CCFileRoots::applyCommandLine(argc, argv.data());
    EXPECT_TRUE(log.contains("--resources-dir needs a folder")) << log.text();
    // Seven arguments less one for the documents, two for the caches and one for the option
    // without a value leave three, in their old order and still ended by null.
    ASSERT_EQ(argc, 3);
    EXPECT_STREQ(argv[0], "quilmora");
    EXPECT_STREQ(argv[1], "--version");
    EXPECT_STREQ(argv[2], "--fps");
    EXPECT_EQ(argv[3], nullptr);

    EXPECT_EQ(CCFileRoots::documentsDir(), temp("from-args/"));
    EXPECT_EQ(CCFileRoots::cachesDir(), temp("caches/"));
    EXPECT_EQ(CCFileRoots::bundleDir(), temp("res-env/")); // the empty option changed nothing
}

// A folder that cannot be made is named in one line, what the player's name
// for it holds of control characters escaped.
TEST_F(CCFileRootsTest, AFolderThatCannotBeMadeIsNamedOnOneLine) {
    testfiles::writeFile(temp("file"), "a file");
    // A plain file stands where a parent folder is needed, so creation fails whatever the user's
    // rights. The name carries a carriage return, a newline and an escape character.
    setenv("QM_DOCUMENTS_DIR", (temp("file") + "/do\rcs\nerror forged\x1b[2J").c_str(), 1);
    LogCapture log;
    // Called for its log line only; the returned path is not looked at.
    CCFileRoots::documentsDir();
    ASSERT_EQ(log.records().size(), 1u) << log.text();
    const std::string line = log.records()[0].message;
    EXPECT_NE(line.find("cannot create the folder " + temp("file") + "/do\\rcs\\nerror forged\\x1b[2J/"),
              std::string::npos)
        << line;
    EXPECT_EQ(line.find_first_of("\r\n\x1b"), std::string::npos) << line;
}

TEST_F(CCFileRootsTest, TheBundleIsTheResourcesFolderBesideTheExecutable) {
    // The test program's own path, cut after its last slash, gives the expected parent folder.
    std::string executable = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(CCFileRoots::bundleDir(), executable.substr(0, executable.rfind('/') + 1) + "resources/");
    // An explicit folder replaces the default, and gains the trailing slash it was given without.
    CCFileRoots::setBundleDir(temp("bundle"));
    EXPECT_EQ(CCFileRoots::bundleDir(), temp("bundle/"));
}

} // namespace
