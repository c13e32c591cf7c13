#pragma once
// The game's generated art (tools/artgen, written by the build into QM_ART_DIR)
// in a test's private bundle folder: every file is linked in by its own name,
// so widgets load exactly the pictures, sheets and sounds the game ships, while
// the files a test writes itself (a broken sheet, a downloaded copy) stay in
// its own folder and never touch the shared one.
//
//   testfiles::GameFolders folders;
//   ASSERT_TRUE(generatedart::linkInto(folders.bundle()));
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace generatedart {

inline std::string folder() {
#ifdef QM_ART_DIR
    return QM_ART_DIR;
#else
    return std::string();
#endif
}

// Links every file of the generated art into bundle (an existing folder).
// Fails naming the folder when the art is missing (the build's quilmora_art
// target makes it) or a link cannot be made.
inline ::testing::AssertionResult linkInto(const std::string& bundle) {
    namespace fs = std::filesystem;
    const fs::path art = folder();
    std::error_code error;
    if (art.empty() || !fs::is_directory(art, error))
        return ::testing::AssertionFailure()
               << "no generated art in \"" << art.string() << "\" (build the quilmora_art target)";
    for (const fs::directory_entry& entry : fs::directory_iterator(art, error)) {
        fs::create_symlink(entry.path(), fs::path(bundle) / entry.path().filename(), error);
        if (error)
            return ::testing::AssertionFailure() << "cannot link " << entry.path().string() << " into "
                                                 << bundle << ": " << error.message();
    }
    if (error)
        return ::testing::AssertionFailure() << "cannot list " << art.string() << ": " << error.message();
    return ::testing::AssertionSuccess();
}

} // namespace generatedart
