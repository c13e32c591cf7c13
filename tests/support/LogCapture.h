#pragma once
// Records the game's log for one test instead of capturing standard error.
//
//   LogCapture log;                       // from here on lines go to `log`
//   loadSomething("missing.png");
//   EXPECT_TRUE(log.contains("missing.png"));
//   EXPECT_TRUE(log.contains(CCLogLevel::Error, "missing.png"));
//   EXPECT_EQ(log.count(CCLogLevel::Error), 1u);
//   EXPECT_EQ(log.count(CCLogLevel::Error, "missing.png"), 1u);
//   EXPECT_EQ(log.countFrom(CCLogLevel::Error, "resources"), 1u);
//
// While it lives every level down to debug is recorded; the destructor puts the
// previous sink and level back. Lines may come from worker threads.
#include <mutex>
#include <string>
#include <vector>

#include "engine/support/CCLog.h"

class LogCapture {
public:
    LogCapture() : m_previousLevel(ccGetLogLevel()) {
        m_previousSink = ccSetLogSink([this](const CCLogRecord& record) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_records.push_back(record);
        });
        ccSetLogLevel(CCLogLevel::Debug);
    }
    ~LogCapture() {
        ccSetLogSink(std::move(m_previousSink));
        ccSetLogLevel(m_previousLevel);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<CCLogRecord> records() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_records;
    }
    // Every line as written to stderr, each ending in a newline.
    std::string text() const {
        std::string all;
        for (const CCLogRecord& record : records())
            all += ccFormatLogRecord(record) + "\n";
        return all;
    }
    // Whether a message contains `part` (at `level`, for the second form).
    bool contains(const std::string& part) const { return find(nullptr, part); }
    bool contains(CCLogLevel level, const std::string& part) const { return find(&level, part); }
    size_t count(CCLogLevel level) const {
        size_t n = 0;
        for (const CCLogRecord& record : records())
            n += record.level == level;
        return n;
    }
    // The lines at `level` whose message contains `part`.
    size_t count(CCLogLevel level, const std::string& part) const {
        size_t n = 0;
        for (const CCLogRecord& record : records())
            n += record.level == level && record.message.find(part) != std::string::npos;
        return n;
    }
    // The lines at `level` logged by `module` (the folder of the file that logs them).
    size_t countFrom(CCLogLevel level, const std::string& module) const {
        size_t n = 0;
        for (const CCLogRecord& record : records())
            n += record.level == level && record.module == module;
        return n;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_records.clear();
    }

private:
    bool find(const CCLogLevel* level, const std::string& part) const {
        for (const CCLogRecord& record : records())
            if ((!level || record.level == *level) && record.message.find(part) != std::string::npos)
                return true;
        return false;
    }

    mutable std::mutex m_mutex;
    std::vector<CCLogRecord> m_records;
    CCLogSink m_previousSink;
    CCLogLevel m_previousLevel;
};
