#pragma once
// Files that outlive a crash at any moment. A file is replaced by writing its
// bytes beside it, syncing them, renaming them over the old name and syncing
// the folder: the name always holds the old bytes or the new ones, whole.
// The file beside (`.tmp`, `.copying`) is always made afresh, exclusively and
// without following a link: a file a killed write left at its name is
// removed; anything else there (a folder, a link, a FIFO, a device) is moved
// aside once as `<name>.bad` (or the first free `.N` after it) with one error
// line. Nothing at the name is ever opened or written through.
//
// Any thread; the operations on one path must not overlap.
#include <cstdint>
#include <functional>
#include <string>

class CCDurableFile {
public:
    // The system calls the operations are made of, in the order replace() and
    // copyToFreeName() take them.
    enum class Step { Create, Write, SyncFile, Rename, SyncFolder, Link, Unlink };

    // Replaces what `path` holds with `bytes` (creating it when missing). On
    // failure the old file is as it was and *failure (when given) says which
    // step failed and why; errno is the system's error.
    static bool replace(const std::string& path, const std::string& bytes, std::string* failure = nullptr);

    // Copies the file at `from`, untouched, to the first free name of `name`,
    // `name.1`, `name.2`, ... (from `name.firstNumber` when it is above 0; an
    // existing file is never replaced): written beside as `name.copying`,
    // synced, given the free name without replacing anything (a link and an
    // unlink where the file system cannot rename so), the folder synced. A
    // name already holding the same bytes in a file of its own (a copy made
    // before a kill) is taken instead of a new one. `from` is opened as
    // CCRegularFile opens the game's files: a link, a FIFO or a device there,
    // or a file of more than maxBytes (however long it grows while copied),
    // is not copied. The name taken, or "" on failure (*failure says why;
    // nothing else changed).
    static std::string copyToFreeName(const std::string& from, const std::string& name, uint64_t maxBytes,
                                      std::string* failure = nullptr, int firstNumber = 0);

    // Moves the file at `from` to the first free name of `name`, `name.1`,
    // `name.2`, ... (from `name.firstNumber` when it is above 0; an existing
    // file is never replaced) and syncs the folder: for a file that cannot be
    // read, or a copy that finds no room. The name taken, or "" on failure
    // (`from` then stays).
    static std::string moveToFreeName(const std::string& from, const std::string& name,
                                      std::string* failure = nullptr, int firstNumber = 0);

    // True when errno, after a failure, says the disk (or the user's share of
    // it) is full.
    static bool isNoSpace(int error);

    // A test's look at every step: called just before the step is taken, on
    // the thread that takes it, with the path the step works on. Null stops it.
    using StepObserver = std::function<void(Step step, const std::string& path)>;
    static void setStepObserver(StepObserver observer);

    // A test's disk trouble: asked just before each step (after the observer);
    // a nonzero errno makes the step fail with that error as the system's call
    // would. Null stops it.
    using StepFault = std::function<int(Step step, const std::string& path)>;
    static void setStepFault(StepFault fault);

    static const char* stepName(Step step);
};
