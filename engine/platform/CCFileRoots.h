#pragma once
// The three folders the game's files live in on this machine:
//  - bundle: the read-only resources, a "resources" folder beside the game
//    executable (the build copies the repository's resources/ there);
//  - documents: writable, kept between runs (settings): $XDG_DATA_HOME/quilmora/,
//    by default ~/.local/share/quilmora/;
//  - caches: writable, may be thrown away (downloaded resources):
//    $XDG_CACHE_HOME/quilmora/, by default ~/.cache/quilmora/.
// Each can be moved, strongest first, by an explicit setter, a command-line option
// (--resources-dir, --documents-dir, --caches-dir, as "--opt DIR" or "--opt=DIR")
// or an environment variable (QM_RESOURCES_DIR, QM_DOCUMENTS_DIR, QM_CACHES_DIR),
// so tests and side-by-side installs never touch the player's own files.
// Every folder is returned with a trailing "/". The writable folders are created
// (with their parents) when first asked for. Main thread only.
#include <string>

class CCFileRoots {
public:
    static const std::string& bundleDir();
    static const std::string& documentsDir();
    static const std::string& cachesDir();
    // The documents and caches folders as documentsDir() and cachesDir() give
    // them, without making them: to look at the player's choice before
    // anything is put there.
    static std::string chosenDocumentsDir();
    static std::string chosenCachesDir();

    // Takes the folder options out of argv (argc and argv are updated so the
    // rest of the program sees only its own arguments). A missing value is
    // logged and ignored.
    static void applyCommandLine(int& argc, char** argv);

    // An empty folder removes the override. The folder is resolved again on the
    // next call of its getter.
    static void setBundleDir(const std::string& folder);
    static void setDocumentsDir(const std::string& folder);
    static void setCachesDir(const std::string& folder);

    // Forgets every override and resolved folder (tests).
    static void reset();

    // The folder name below the XDG folders.
    static constexpr const char* kGameFolderName = "quilmora";
};
