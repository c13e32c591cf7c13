#pragma once
// Files that outlive a crash at any moment. A file is replaced by writing its
// bytes beside it, syncing them, renaming them over the old name and syncing
// the folder: the name always holds the old bytes or the new ones, whole.
//
// Any thread; the operations on one path must not overlap.
#include <functional>
#include <string>

class CCDurableFile {
public:
    // The system calls the operations are made of, in the order replace() takes
    // them.
    enum class Step { Create, Write, SyncFile, Rename, SyncFolder, Link, Unlink };

    // Replaces what `path` holds with `bytes` (creating it when missing). On
    // failure the old file is as it was and *failure (when given) says which
    // step failed and why.
    static bool replace(const std::string& path, const std::string& bytes, std::string* failure = nullptr);

    // Gives the file at `path` a second name, `linkPath`, without touching
    // `path`; a file already at `linkPath` is dropped first.
    static bool link(const std::string& path, const std::string& linkPath, std::string* failure = nullptr);

    // Moves the file at `from` to the first free name of `name`, `name.1`,
    // `name.2`, ... (an existing file is never replaced) and syncs the folder.
    // The name taken, or "" on failure (`from` then stays).
    static std::string moveToFreeName(const std::string& from, const std::string& name,
                                      std::string* failure = nullptr);

    // A test's look at every step: called just before the step is taken, on
    // the thread that takes it, with the path the step works on. Null stops it.
    using StepObserver = std::function<void(Step step, const std::string& path)>;
    static void setStepObserver(StepObserver observer);

    static const char* stepName(Step step);
};
