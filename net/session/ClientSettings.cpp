/*
 * Chooses which settings store callers get: the one last installed, or a map in process memory
 * that keeps its values while another store is in use.
 */
#include "net/session/ClientSettings.h"

#include <map>

namespace {
class MemorySettings : public ClientSettings {
public:
    std::string getStringForKey(const char* key, const std::string& defaultValue) override {
        auto it = m_values.find(key);
        // A key never set gives the caller's default, and the default is not stored.
        return it == m_values.end() ? defaultValue : it->second;
    }
    void setStringForKey(const char* key, const std::string& value) override { m_values[key] = value; }
    void flushAndPurge() override {}

private:
    std::map<std::string, std::string> m_values;
};

MemorySettings g_memory;
ClientSettings* g_installed = nullptr;
}  // namespace

ClientSettings* ClientSettings::shared() { return g_installed ? g_installed : &g_memory; }

void ClientSettings::install(ClientSettings* store) { g_installed = store; }
