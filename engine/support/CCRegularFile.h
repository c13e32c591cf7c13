#pragma once
// The one way the game opens a file of its own folders (the documents and the
// caches) to read it or to copy it aside: only a regular file is ever read.
//
// The file's last name is opened without following a link (O_NOFOLLOW) and
// without waiting (O_NONBLOCK: the open of a FIFO would wait for a writer,
// a device's could do anything). The open descriptor is then asked what it
// is: only a regular file is kept, made blocking again for its reads; a link,
// a FIFO, a device or a folder at the name is refused unread. The size the
// open file gives is checked against the caller's bound, and every read stops
// at that bound all the same: a file that grows while it is read, or one that
// does not know its size, never gives more.
//
// The folders above the last name are the caller's to trust: openAt() opens a
// name in a folder the caller opened (without following a link itself).
//
// Any thread.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

class CCRegularFile {
public:
    enum class Refusal {
        None,       // open (or a read failed for a reason of the caller's own)
        Missing,    // nothing at the name
        Link,       // a link, never followed
        NotRegular, // a FIFO, a device, a socket or a folder
        TooLarge,   // more bytes than the bound, said by the file or found reading
        Unreadable  // it could not be opened or read
    };

    // No bound on the size: for readers that map the file and check what
    // they read themselves.
    static constexpr uint64_t kAnySize = std::numeric_limits<uint64_t>::max();

    // What a thing that is no regular file is, by its stat mode, for a log
    // line: "a folder", "a link", "a FIFO", "a device", else "no regular file".
    static const char* kindOf(mode_t mode);

    // The file at path; maxBytes: the most it may hold.
    static CCRegularFile open(const std::string& path, uint64_t maxBytes);
    // The file `name` (one name, no "/") in the open folder.
    static CCRegularFile openAt(int folder, const std::string& name, uint64_t maxBytes);
    // A file the game was installed with (its resources folder, read only): a
    // link there is followed, as an install may link its art in; everything
    // else as above.
    static CCRegularFile openInstalled(const std::string& path, uint64_t maxBytes);

    CCRegularFile(CCRegularFile&& other) noexcept;
    CCRegularFile& operator=(CCRegularFile&& other) noexcept;
    ~CCRegularFile();
    CCRegularFile(const CCRegularFile&) = delete;
    CCRegularFile& operator=(const CCRegularFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    Refusal refusal() const { return m_refusal; }
    // What is wrong with the file, completing a log line ("<file> is a link,
    // which is never followed"); "" while nothing is.
    const char* why() const;
    // The open file, owned here (closed with this object); -1 when refused.
    int descriptor() const { return m_fd; }
    // The size the open file gave (also when it was refused as too large).
    uint64_t size() const { return m_size; }

    // The whole file from its first byte into *bytes. False when it holds
    // more than the bound or a read failed (refusal() says which).
    bool readAll(std::string* bytes);
    // The file from its first byte, in pieces of at most 64 KiB handed to
    // `piece` in order. Stops at the bound as readAll() does; false also when
    // `piece` answers false.
    bool readPieces(const std::function<bool(const char* data, size_t size)>& piece);

private:
    CCRegularFile() = default;
    static CCRegularFile opened(int descriptor, int openError, uint64_t maxBytes);

    int m_fd = -1;
    uint64_t m_size = 0;
    uint64_t m_bound = 0;
    Refusal m_refusal = Refusal::None;
};
