// Where a path lies in its file system: a folder bound from inside another,
// however deep, lies in it under whatever name the mount shows it, and so
// does what it holds, made or not and through a link; the folder it is bound
// from does not lie in it, nor does a sibling of a like name or a tmpfs.
#include "engine/support/CCFileSystemPlace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/engine/TestFiles.h"
#include "tests/support/BindMount.h"

namespace {

namespace fs = std::filesystem;

TEST(CCFileSystemPlaceTest, AFolderBoundFromInsideAnotherLiesInIt) {
    if (const std::string why = bindmount::unavailable(); !why.empty())
        GTEST_SKIP() << why;
    testfiles::GameFolders folders;
    const std::string root = folders.root;
    fs::create_directories(root + "/caches/notice-painter/a/b/deeper");
    fs::create_directories(root + "/caches/notice-painter-other");
    fs::create_directories(root + "/shown");
    fs::create_directories(root + "/tmp");
    fs::create_symlink(root + "/shown", root + "/link");
    const struct {
        const char* path;   // under the root, or relative to it
        const char* folder; // under the root
        bool liesIn;
    } cases[] = {
        {"/shown", "/caches/notice-painter", true},
        {"/shown", "/caches/notice-painter/a/b", true},
        {"/shown/deeper", "/caches/notice-painter/a", true},
        {"/shown/not/made/yet", "/caches/notice-painter", true},
        {"/link/deeper", "/caches/notice-painter", true},
        {"shown/deeper", "/caches", true},
        {"/caches/notice-painter/a", "/shown", false},
        {"/caches/notice-painter-other", "/caches/notice-painter", false},
        {"/shown", "/caches/notice-painter-other", false},
        {"/tmp/x", "/caches", false},
        {"/tmp/x", "/tmp", true},
    };
    const std::optional<std::string> said =
        bindmount::inChild({bindmount::bindAt(root + "/caches/notice-painter/a/b", root + "/shown"),
                            bindmount::tmpfsAt(root + "/tmp")},
                           [&] {
                               fs::current_path(root);
                               std::string answers;
                               for (const auto& c : cases) {
                                   const std::string path = c.path[0] == '/' ? root + c.path : c.path;
                                   const std::optional<CCFileSystemPlace> place = CCFileSystemPlace::of(path);
                                   const std::optional<CCFileSystemPlace> folder =
                                       CCFileSystemPlace::of(root + c.folder);
                                   answers += !place || !folder ? '?' : place->liesIn(*folder) ? '1' : '0';
                               }
                               return answers;
                           });
    ASSERT_TRUE(said) << "the child could not mount";
    ASSERT_EQ(said->size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ((*said)[i], cases[i].liesIn ? '1' : '0') << cases[i].path << " in " << cases[i].folder;
    }
}

} // namespace
