/*
 * Works out the bundle, documents and caches folders and remembers each in its own global Root.
 * applyCommandLine() and the setters record an override; a getter then goes through resolve(),
 * which picks a folder with choose(), stores it and creates it if it is a writable one. Overrides
 * belong before the first use of a folder, since files already opened under the old one do not
 * move.
 */
#include "engine/platform/CCFileRoots.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/platform/CCExecutablePath.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCLogText.h"
#include "engine/support/CCWorldReset.h"

namespace {

namespace fs = std::filesystem;

// An empty override means none was given. resolved counts only while isResolved is true:
// setOverride() clears just the flag and leaves the old text until the next getter call.
struct Root {
    const char* option;      // command-line option
    const char* environment; // environment variable
    std::string override;    // from a setter or the command line
    std::string resolved;
    bool isResolved = false;
};

Root g_bundle{"--resources-dir", "QM_RESOURCES_DIR", {}, {}, false};
Root g_documents{"--documents-dir", "QM_DOCUMENTS_DIR", {}, {}, false};
Root g_caches{"--caches-dir", "QM_CACHES_DIR", {}, {}, false};

std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// Relative folders are taken from the working directory at the time they are
// given, so a later chdir does not move them.
std::string absoluteFolder(const std::string& folder) {
    std::error_code error;
    // From /home/a, "data/../res" becomes /home/a/res/. The dots are removed as text, without
    // following symbolic links.
    fs::path path = fs::absolute(folder, error);
    return withSlash(error ? folder : path.lexically_normal().string());
}

std::string homeDir() {
    const char* home = std::getenv("HOME");
    // A missing or relative HOME is passed over for the password entry, and /tmp is the last
    // resort.
    if (home && home[0] == '/')
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/tmp";
}

// XDG base folders must be absolute; anything else is ignored as the XDG rules say.
std::string xdgFolder(const char* variable, const char* fallbackBelowHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return value;
    return homeDir() + "/" + fallbackBelowHome;
}

std::string executableDir() {
    const std::string folder = ccExecutableFolder();
    return folder.empty() ? absoluteFolder(".") : withSlash(folder);
}

void makeFolder(const std::string& folder) {
    std::error_code error;
    // Missing parents are created too, but the permissions below are set on the last folder only.
    fs::create_directories(folder, error);
    if (error)
        CCLOGERROR("cannot create the folder %s: %s", ccLogText(folder, 1024).c_str(),
                   error.message().c_str());
    // Our own data: nobody else on the machine needs to read it.
    else
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
}

// The folder the setter, the command line, the environment or the default
// names, strongest first.
std::string choose(const Root& root, std::string (*fallback)()) {
    const char* fromEnvironment = std::getenv(root.environment);
    // An override was made absolute when it was set, while an environment value is made absolute
    // only here. An empty variable counts as unset.
    if (!root.override.empty())
        return root.override;
    if (fromEnvironment && fromEnvironment[0])
        return absoluteFolder(fromEnvironment);
    return fallback();
}

std::string defaultDocumentsDir() {
    return withSlash(xdgFolder("XDG_DATA_HOME", ".local/share") + "/" + CCFileRoots::kGameFolderName);
}

std::string defaultCachesDir() {
    return withSlash(xdgFolder("XDG_CACHE_HOME", ".cache") + "/" + CCFileRoots::kGameFolderName);
}

// Returns a reference into root, so a caller that keeps it sees the text change after reset(), or
// after a setter and the next getter call. A folder that cannot be created is still remembered and
// returned, and is not tried again while isResolved stays true.
const std::string& resolve(Root& root, std::string (*fallback)(), bool writable) {
    if (root.isResolved)
        return root.resolved;
    root.resolved = choose(root, fallback);
    root.isResolved = true;
    if (writable && !fs::is_directory(root.resolved))
        makeFolder(root.resolved);
    return root.resolved;
}

void setOverride(Root& root, const std::string& folder) {
    // absoluteFolder() would turn an empty string into a real folder, so it is kept empty here to
    // mean no override.
    root.override = folder.empty() ? std::string() : absoluteFolder(folder);
    root.isResolved = false;
    // A folder a test chose must not outlive the test.
    ccRegisterWorldPurge("CCFileRoots", kCCPurgeEngine + 95, &CCFileRoots::reset);
}

} // namespace

const std::string& CCFileRoots::bundleDir() {
    return resolve(
        g_bundle, [] { return executableDir() + "resources/"; }, false);
}

const std::string& CCFileRoots::documentsDir() {
    return resolve(g_documents, &defaultDocumentsDir, true);
}

std::string CCFileRoots::chosenDocumentsDir() {
    return g_documents.isResolved ? g_documents.resolved : choose(g_documents, &defaultDocumentsDir);
}

const std::string& CCFileRoots::cachesDir() {
    return resolve(g_caches, &defaultCachesDir, true);
}

std::string CCFileRoots::chosenCachesDir() {
    return g_caches.isResolved ? g_caches.resolved : choose(g_caches, &defaultCachesDir);
}

void CCFileRoots::setBundleDir(const std::string& folder) {
    setOverride(g_bundle, folder);
}
void CCFileRoots::setDocumentsDir(const std::string& folder) {
    setOverride(g_documents, folder);
}
void CCFileRoots::setCachesDir(const std::string& folder) {
    setOverride(g_caches, folder);
}

void CCFileRoots::reset() {
    for (Root* root : {&g_bundle, &g_documents, &g_caches}) {
        root->override.clear();
        root->resolved.clear();
        root->isResolved = false;
    }
}

// Compacts argv in place, with kept as the next free slot. "game --caches-dir /c level1" becomes
// "game level1" with argc 2. When an option is given twice, the last folder wins.
void CCFileRoots::applyCommandLine(int& argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        Root* matched = nullptr;
        const char* value = nullptr;
        for (Root* root : {&g_bundle, &g_documents, &g_caches}) {
            size_t length = std::strlen(root->option);
            if (std::strncmp(argv[i], root->option, length) != 0)
                continue;
            // Only "=" or the end may follow the option's name, so --caches-dir-old stays in argv
            // as somebody else's argument.
            if (argv[i][length] == '=') {
                matched = root;
                value = argv[i] + length + 1;
            } else if (argv[i][length] == '\0') {
                matched = root;
                if (i + 1 < argc)
                    value = argv[++i];
            }
            // i may now stand on the option's value, which must not be compared with the remaining
            // options.
            if (matched)
                break;
        }
        if (!matched) {
            argv[kept++] = argv[i];
            continue;
        }
        // Covers an option at the end of the line and a bare "--caches-dir=" alike; both are
        // dropped from argv and an earlier override stands.
        if (!value || !value[0])
            CCLOGWARN("the option %s needs a folder; ignored", matched->option);
        else
            setOverride(*matched, value);
    }
    argc = kept;
    argv[kept] = nullptr;
}
