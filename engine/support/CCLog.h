#pragma once
// The game's log: one line per call on standard error, "<level> <module>: <text>",
// e.g. "error http: reply for login is not JSON". The module is the folder of the
// source file that logged (http, session, platform, ...).
//
// Levels, most severe first: error, warning, info, debug. Lines below the current
// level are dropped; the level starts at info, or at the environment variable
// QM_LOG_LEVEL when set ("error", "warning", "info" or "debug"); the game's
// --log-level option sets it too (ccSetLogLevel).
//
// A sink (ccSetLogSink) takes the lines in place of standard error: tests install
// one instead of capturing stderr (tests/support/LogCapture.h).
//
// Safe from any thread: lines are handed over whole, one at a time, and a sink is
// called under the log's lock (a sink must not log). Never pass secrets.
#include <functional>
#include <string>

enum class CCLogLevel { Error = 0, Warning = 1, Info = 2, Debug = 3 };

struct CCLogRecord {
    CCLogLevel level;
    std::string module;  // the logging file's folder name
    std::string message; // without a trailing newline
};

using CCLogSink = std::function<void(const CCLogRecord&)>;

// Logs at level from the source file `file` (normally __FILE__). Call it
// through the level macros at the end of this header.
void ccLogAt(CCLogLevel level, const char* file, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

void ccSetLogLevel(CCLogLevel level);
CCLogLevel ccGetLogLevel();
// Whether a line at level would be written now.
bool ccLogEnabled(CCLogLevel level);
// "error", "warning", "info", "debug" (also "warn" and upper case) into *out;
// false leaves *out as it was.
bool ccParseLogLevel(const std::string& text, CCLogLevel* out);
const char* ccLogLevelName(CCLogLevel level);
// The one line format: "<level> <module>: <message>" without a newline.
std::string ccFormatLogRecord(const CCLogRecord& record);

// How many lines were logged at error level since the process started
// (counted whatever the level and the sink): scripted runs check it.
unsigned long long ccLogErrorCount();

// Null goes back to standard error. The previous sink is returned.
CCLogSink ccSetLogSink(CCLogSink sink);

// The one way to log: a level, and the module taken from the calling file.
// Error: something failed and the player may see it; warning: something is
// missing or refused and the game goes on without it; info: a handful of lines
// in a normal session (start, login, a service used); debug: everything else.
#define CCLOGERROR(...) ccLogAt(CCLogLevel::Error, __FILE__, __VA_ARGS__)
#define CCLOGWARN(...) ccLogAt(CCLogLevel::Warning, __FILE__, __VA_ARGS__)
#define CCLOGINFO(...) ccLogAt(CCLogLevel::Info, __FILE__, __VA_ARGS__)
#define CCLOGDEBUG(...) ccLogAt(CCLogLevel::Debug, __FILE__, __VA_ARGS__)
