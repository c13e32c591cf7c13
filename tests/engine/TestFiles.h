#pragma once
// Test helpers for code that touches files, fonts and pictures: a private temporary
// folder tree for the game's folders, the test font set, and PNG writing
// (tests/engine/PNGFileBytes.h).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/CCFileRoots.h"
#include "engine/support/CCUserSettings.h"
#include "tests/engine/PNGFileBytes.h"

namespace testfiles {

// A fresh folder tree (bundle/, documents/, caches/) that the game's folders point
// at for the test's lifetime; removed afterwards.
class GameFolders {
public:
    GameFolders() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm-test-XXXXXX").string();
        root = mkdtemp(pattern.data()) ? pattern : std::string();
        EXPECT_FALSE(root.empty());
        std::filesystem::create_directories(root + "/bundle");
        CCFileRoots::reset();
        CCFileRoots::setBundleDir(root + "/bundle");
        CCFileRoots::setDocumentsDir(root + "/documents");
        CCFileRoots::setCachesDir(root + "/caches");
    }
    ~GameFolders() {
        // The settings writer may still be writing into the documents folder.
        CCUserSettings::waitForWrites();
        CCFileRoots::reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string bundle(const std::string& name = "") const { return root + "/bundle/" + name; }
    std::string documents(const std::string& name = "") const { return root + "/documents/" + name; }

    std::string root;
};

// Replaces what stands at path: a link (the generated art linked into a test's
// bundle) is replaced, never written through into the shared folder.
inline void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    std::ofstream(path, std::ios::binary) << bytes;
}

// What someone else may leave at a name where the game keeps a file or a
// folder of its own.
enum class Intruder {
    LinkOutside,   // a link to `outside` (a file or a folder elsewhere)
    LinkToDevZero, // a link to /dev/zero, endless and sized 0
    Fifo,          // whose open would wait for a writer
    Device,        // /dev/zero's own device node
    PlainFile,     // a file where a folder belongs
    EmptyFolder,   // a folder where a file belongs
    FullFolder     // a folder holding a file of its own ("kept.txt")
};

inline const char* intruderName(Intruder intruder) {
    switch (intruder) {
    case Intruder::LinkOutside:
        return "a link outside";
    case Intruder::LinkToDevZero:
        return "a link to /dev/zero";
    case Intruder::Fifo:
        return "a FIFO";
    case Intruder::Device:
        return "a device";
    case Intruder::PlainFile:
        return "a plain file";
    case Intruder::EmptyFolder:
        return "an empty folder";
    case Intruder::FullFolder:
        return "a folder holding a file";
    }
    return "?";
}

// The file type an intruder has where it stands (links not followed).
inline std::filesystem::file_type intruderType(Intruder intruder) {
    switch (intruder) {
    case Intruder::LinkOutside:
    case Intruder::LinkToDevZero:
        return std::filesystem::file_type::symlink;
    case Intruder::Fifo:
        return std::filesystem::file_type::fifo;
    case Intruder::Device:
        return std::filesystem::file_type::character;
    case Intruder::PlainFile:
        return std::filesystem::file_type::regular;
    case Intruder::EmptyFolder:
    case Intruder::FullFolder:
        return std::filesystem::file_type::directory;
    }
    return std::filesystem::file_type::unknown;
}

// Makes the intruder at `at`. False (with a note) when the machine does not
// let this test make it: a device node needs the right to make one.
inline bool plantIntruder(Intruder intruder, const std::string& at, const std::string& outside = "") {
    switch (intruder) {
    case Intruder::LinkOutside:
        std::filesystem::create_symlink(outside, at);
        return true;
    case Intruder::LinkToDevZero:
        std::filesystem::create_symlink("/dev/zero", at);
        return true;
    case Intruder::Fifo:
        return ::mkfifo(at.c_str(), 0600) == 0;
    case Intruder::Device:
        if (::mknod(at.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0)
            return true;
        std::fprintf(stderr, "note: no device node can be made here; the device case is not run\n");
        return false;
    case Intruder::PlainFile:
        writeFile(at, "a file of someone else's");
        return true;
    case Intruder::EmptyFolder:
        return std::filesystem::create_directory(at);
    case Intruder::FullFolder:
        writeFile(at + "/kept.txt", "a file of someone else's");
        return true;
    }
    return false;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Points fontconfig at the fonts the project installs and nothing else, so text
// pixels do not depend on the machine's other fonts or its font settings. Must
// run before the first text is rendered.
inline void useTestFonts() {
    setenv("FONTCONFIG_FILE", QM_TEST_FONTCONFIG_FILE, 1);
}

// Writes premultiplied RGBA pixels as an ordinary (straight alpha) PNG file, for
// a look at a rendered picture.
inline void writePremultipliedPNG(const std::string& path, const unsigned char* rgba, unsigned width,
                                  unsigned height) {
    std::vector<unsigned char> straight(rgba, rgba + static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < straight.size(); i += 4) {
        unsigned alpha = straight[i + 3];
        for (int c = 0; c < 3; ++c)
            straight[i + c] =
                alpha
                    ? static_cast<unsigned char>(std::min(255u, (straight[i + c] * 255 + alpha / 2) / alpha))
                    : 0;
    }
    writeFile(path, encodePNG(width, height, PNG_COLOR_TYPE_RGBA, 8, straight));
}

} // namespace testfiles
