#pragma once
// The files of a world on disk: the name SQLite gives the journal files it
// keeps beside a database, and whether a world can be written at all.
//
// SQLite finds a database's journals by name, not through the open file: the
// path it was given, made absolute, with "." and ".." taken out and every link
// followed (one that points nowhere too), then "-wal", "-shm" or "-journal".
// A world renamed or deleted under its server leaves that server's journals at
// the old name, where a database opened by that name later would find them.
#include <string>

// The name the journals of a database opened by `path` begin with (from the
// working folder of the moment); `path` itself when it cannot be followed (a
// loop of links).
std::string worldJournalBase(const std::string& path);

// Why the world at `path` cannot be written, "" when it can: its file (when
// there is one) or the folder its journals go to is read-only. A file or folder
// without any write permission is read-only whoever runs the server, root too,
// whom the system would let write it anyway.
std::string worldReadOnlyReason(const std::string& path);

// Once its database is closed, the journals a world that no longer goes by
// the name `journalBase` (renamed or deleted under its server) left there:
// SQLite folds and removes them only while the name still leads to the file.
// An empty "-wal" (everything in it carried into the file) is removed, and
// the "-shm" index beside it; regular files only, never followed. A "-wal"
// that holds anything is kept, and its index with it.
void removeEmptyJournalsLeftAt(const std::string& journalBase);
