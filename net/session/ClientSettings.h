#pragma once
// The few values the server client and the store login keep between runs: the
// player id ("uid") and the local platform account id. The game installs an
// adapter over its user-settings store; until then, and in tests, the values
// live in memory for the run. Main thread.
#include <string>

class ClientSettings {
public:
    virtual ~ClientSettings() = default;

    virtual std::string getStringForKey(const char* key, const std::string& defaultValue) = 0;
    virtual void setStringForKey(const char* key, const std::string& value) = 0;
    // Writes the values out and drops the store so that it is read again on next use.
    virtual void flushAndPurge() = 0;

    // The installed store, else the in-memory one.
    static ClientSettings* shared();
    // Installs a store (not owned; it must outlive its use); null goes back to memory.
    static void install(ClientSettings* store);
};
