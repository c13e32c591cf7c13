/*
 * Turns a printf-style call into a record of level, module and text, and hands it to the installed
 * sink or, failing that, to standard error. ccLogAt filters by level before it formats, so a
 * dropped line costs little more than an atomic load. The level and the error count are atomics
 * readable without a lock; the sink is guarded by one mutex, held both while it is swapped and
 * while a line goes out. State lives in function-local statics, so logging works even from other
 * files' static initialisers.
 */
#include "engine/support/CCLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

CCLogLevel levelFromEnvironment() {
    CCLogLevel level = CCLogLevel::Info;
    // An unknown name leaves level untouched, so a misspelt variable still gives Info.
    if (const char* text = std::getenv("QM_LOG_LEVEL"))
        ccParseLogLevel(text, &level);
    return level;
}

std::atomic<int>& currentLevel() {
    static std::atomic<int> level{static_cast<int>(levelFromEnvironment())};
    return level;
}

// Leaked on purpose: threads may still log while the process exits.
std::mutex& sinkMutex() {
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}
CCLogSink& currentSink() {
    static CCLogSink* sink = new CCLogSink();
    return *sink;
}

// "/work/engine/platform/CCFoo.cpp" -> "platform".
std::string moduleOf(const char* file) {
    if (!file || !*file)
        return "engine";
    std::string path(file);
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return "engine";
    // For "net/CCFoo.cpp" slash is 3 and no earlier slash exists, so start is 0 and the module is
    // "net". A bare "CCFoo.cpp" or "/CCFoo.cpp" has no folder name and was answered above.
    size_t before = path.find_last_of('/', slash - 1);
    size_t start = before == std::string::npos ? 0 : before + 1;
    return path.substr(start, slash - start);
}

std::string formatArgs(const char* format, va_list args) {
    char stackBuffer[1024];
    va_list copy;
    // The first vsnprintf uses up args, so a second pass needs its own copy, taken beforehand.
    va_copy(copy, args);
    int length = std::vsnprintf(stackBuffer, sizeof stackBuffer, format, args);
    std::string text;
    // The returned length leaves out the terminator: 1023 characters still fit the buffer, 1024 do
    // not and are formatted again at full size. A negative length, a formatting error, gives an
    // empty text.
    if (length >= static_cast<int>(sizeof stackBuffer)) {
        text.assign(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, copy);
        text.resize(static_cast<size_t>(length));
    } else if (length > 0) {
        text.assign(stackBuffer, static_cast<size_t>(length));
    }
    va_end(copy);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

void emit(CCLogRecord record) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    if (currentSink()) {
        currentSink()(record);
        return;
    }
    std::string line = ccFormatLogRecord(record);
    line += '\n';
    // One write per line keeps lines from different threads whole.
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace

namespace {
std::atomic<unsigned long long>& errorLines() {
    static std::atomic<unsigned long long> count{0};
    return count;
}
} // namespace

unsigned long long ccLogErrorCount() {
    return errorLines().load();
}

void ccLogAt(CCLogLevel level, const char* file, const char* format, ...) {
    // Counted ahead of the filter, so an error hidden by the level or lacking a format still
    // counts.
    if (level == CCLogLevel::Error)
        errorLines().fetch_add(1);
    if (!format || !ccLogEnabled(level))
        return;
    va_list args;
    va_start(args, format);
    std::string message = formatArgs(format, args);
    va_end(args);
    emit({level, moduleOf(file), std::move(message)});
}

void ccSetLogLevel(CCLogLevel level) {
    currentLevel().store(static_cast<int>(level));
}

CCLogLevel ccGetLogLevel() {
    return static_cast<CCLogLevel>(currentLevel().load());
}

bool ccLogEnabled(CCLogLevel level) {
    // Smaller values are more severe: at Info (2), Warning (1) passes and Debug (3) does not.
    return static_cast<int>(level) <= currentLevel().load();
}

bool ccParseLogLevel(const std::string& text, CCLogLevel* out) {
    std::string lower;
    // Folds ASCII letters by hand, so the result does not depend on the locale.
    for (char c : text)
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    static const struct {
        const char* name;
        CCLogLevel level;
    } kNames[] = {{"error", CCLogLevel::Error},
                  {"warning", CCLogLevel::Warning},
                  {"warn", CCLogLevel::Warning},
                  {"info", CCLogLevel::Info},
                  {"debug", CCLogLevel::Debug}};
    for (const auto& entry : kNames)
        if (lower == entry.name) {
            if (out)
                *out = entry.level;
            return true;
        }
    return false;
}

const char* ccLogLevelName(CCLogLevel level) {
    switch (level) {
    case CCLogLevel::Error:
        return "error";
    case CCLogLevel::Warning:
        return "warning";
    case CCLogLevel::Info:
        return "info";
    case CCLogLevel::Debug:
        return "debug";
    }
    return "info";
}

std::string ccFormatLogRecord(const CCLogRecord& record) {
    std::string line = ccLogLevelName(record.level);
    line += ' ';
    line += record.module;
    line += ": ";
    line += record.message;
    return line;
}

CCLogSink ccSetLogSink(CCLogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    // Swapping under the emit lock means no call to the old sink is still running when this
    // returns.
    CCLogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}
