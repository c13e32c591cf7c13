#pragma once
// The server program's game mode:
//   fixture-server --game [--port N] [--db FILE] [--documents-dir DIR] [--caches-dir DIR] [--content DIR]
//                         [--seed N] [--clock-offset SECONDS] [--past-tutorial ELEMENT] [--reset] [--help]
// --db defaults to the player's own database, game-server.db in the game's
// documents folder, chosen as the game chooses it (CCFileRoots): --documents-dir DIR, else the
// environment's QM_DOCUMENTS_DIR, else $XDG_DATA_HOME/quilmora/ (by default
// ~/.local/share/quilmora/), so the world moves with the documents; the
// folder is made as the game makes it (mode 0700), and the world in it for
// the player only as the settings are (mode 0600, its journals too). A
// documents folder the game refuses, in one of the caches' download folders
// or the notice drawing process's (CCCacheFolder::holding, the caches folder
// named by --caches-dir, QM_CACHES_DIR or the default), is refused the same
// way before anything is made (exit code 2).
// --reset starts that world afresh; --clock-offset runs the world's clock that
// far from the system's (a day ahead, 86400, brings the next day's login
// reward); --past-tutorial makes every player created from then on start past
// the tutorial with that element's cards (1 fire, 2 water, 3 thunder). Prints "game-server listening on
// HOST", serves until SIGINT or SIGTERM. Broken content stops it at start with a message naming the file and
// entry (exit code 1); so does a database it cannot use (damaged, read-only whoever runs the server,
// locked by another process), named with what its check found and left untouched, and one another game
// server runs on (it holds a lock on the database file and one on the name its journals go by for its
// life: see WorldLock.h), which is neither reset nor opened; so does a reset that cannot remove the
// world's journals, and, without --reset, a missing or empty world with a world's journals left at its
// name. --help prints the options and exits 0.
#include <string>

// True when the arguments ask for game mode.
bool wantsGameMode(int argc, char** argv);
int runGameMode(int argc, char** argv);
// The default database path: game-server.db in the game's documents folder
// as CCFileRoots chooses it (its folder options applied), not made.
std::string defaultGameDatabasePath();
