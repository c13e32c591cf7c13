#pragma once
// The game's side of the page-drawing program: a page is drawn in a process
// of its own, so that no page can freeze the game or fill its memory, however
// long the layout library takes over it. The process is started on the first
// page, kept for the next pages, and ended when a page passes its deadline or
// memory bound, when it dies, or when it answers what is not an answer; that
// page fails (one warning) and the next one gets a fresh process. A kept
// process is looked at before each page: one that died or was stopped while
// idle is ended and a fresh one draws the page.
//
// The process holds nothing of the game's but its two pipes. It finds its
// fonts as the game's labels find theirs, through the same fontconfig
// configuration (the player's font folders and fonts.conf included): of the
// game's environment it has HOME, the XDG folders, FONTCONFIG_*,
// LD_LIBRARY_PATH, PATH, the locale (LANG, LANGUAGE, LC_*) and a sanitizer's
// options, nothing else, each as the game has it, and it runs in the game's
// working folder, so its libraries read each (an empty value, a relative
// folder, an empty entry of a list) as the game's read it, and a font folder
// a fonts.conf names relative to the working folder is the game's too. Only
// where the game's working folder cannot be had does it run in its own
// folder, without what would then be read from there. The files it
// makes go in a folder of its own that the game makes for the run
// (CCHtmlPainterFolder, in Settings::folder: mode 0700), its TMPDIR, which
// nothing it reads names: nothing in the caches can configure it.
//
// Nothing here ever waits: poll() writes and reads what the pipes take now,
// from the main loop's scheduler, and an ended process is killed and reaped
// off the main thread (stop() returns at once). The process is ended with
// this object, and ends by itself when the game's end of its pipes closes
// (the game exits or dies).
//
// Main thread only.
#include <sys/types.h>

#include <string>

#include "engine/platform/CCHtmlPaintWire.h"

class CCHtmlPainter {
public:
    struct Settings {
        // The program; "" for notice-painter beside the running executable.
        std::string program;
        // The folder in which the process's own folder, its TMPDIR and its
        // working folder when the game's cannot be had, is made
        // (CCHtmlPainterFolder); "" for "notice-painter" in the game's caches
        // folder. A page fails when no such folder can be had there.
        std::string folder;
        // Scheduler seconds a page may take to be drawn, and again for its
        // answer to be read. Sanitizer builds run the program several times
        // slower, so they allow more. The game takes it from its configuration's
        // notice_page_deadline_ms where that names one.
        float deadline = kDefaultDeadline;
        // The process's resident size past which it is ended (bytes). The same
        // in every build: under AddressSanitizer the process keeps a small
        // quarantine (kSanitizerQuarantineMB), so that what is resident is what
        // it holds rather than what it has freed.
        size_t maxResident = 256u * 1024 * 1024;
        // Its address space (RLIMIT_AS), set only where no sanitizer runs: a
        // sanitizer reserves terabytes of address space it never touches. A
        // backstop above the resident bound: the libraries, font files and
        // malloc's reserves are mapped without being resident.
        size_t maxAddressSpace = 2048ull * 1024 * 1024;
    };
    // The freed memory AddressSanitizer holds back in the drawing process, in
    // MB (its own default is 256, as much as the whole resident bound: a font
    // scan that frees much would end the process for memory it no longer
    // holds). Given after the game's own ASAN_OPTIONS, so it wins.
    static constexpr int kSanitizerQuarantineMB = 16;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    static constexpr float kDefaultDeadline = 20;
    static constexpr bool kSanitized = true;
#else
    static constexpr float kDefaultDeadline = 2;
    static constexpr bool kSanitized = false;
#endif
    // What new pages are drawn under (changed before a page starts).
    static Settings& settings();

    enum class State { Idle, Drawing, Done, Failed };

    CCHtmlPainter() = default;
    ~CCHtmlPainter();
    CCHtmlPainter(const CCHtmlPainter&) = delete;
    CCHtmlPainter& operator=(const CCHtmlPainter&) = delete;

    // Starts drawing the page; a page still being drawn is dropped, and its
    // process with it (no warning: nothing went wrong). A page over the
    // request's bound fails at once. The process starts here when none runs.
    void start(const CCHtmlPaintRequest& request);
    // Moves the page on by dt scheduler seconds: sends what the pipe takes,
    // reads what has come, checks the deadline, the memory and the process.
    State poll(float dt);
    State state() const {
        return m_state;
    }
    // The answer once Done (the program drew the page or refused it).
    const CCHtmlPaintAnswer& answer() const {
        return m_answer;
    }
    // Why the page failed, once Failed.
    const std::string& failure() const {
        return m_failure;
    }
    // Whether the failure was told already, once Failed: the process had no
    // folder of its own, which is told in one error line a run
    // (CCHtmlPainterFolder), not again for each page.
    bool failureTold() const {
        return m_noFolder;
    }
    // The running process, or -1.
    pid_t pid() const {
        return m_pid;
    }
    // Ends the process now (it starts again on the next page): killed at once
    // and reaped off the main thread, never waited for here.
    void stop();
    // How many pages every painter is drawing now: what waits for the game to
    // be still (a test's settle) waits on as well.
    static int drawingCount();

private:
    bool spawn();
    // Whether the kept process can draw the next page: not ended, not stopped.
    bool idleProcessAlive();
    void fail(const std::string& why);
    void setState(State state); // keeps drawingCount
    bool pump();                // false once the process failed
    bool residentTooLarge() const;
    size_t mostAnswerBytes() const;
    size_t answerLength() const; // the length word of the answer read so far (4 bytes at least)

    pid_t m_pid = -1;
    int m_toChild = -1, m_fromChild = -1;
    State m_state = State::Idle;
    std::string m_out; // the request's bytes not yet written
    size_t m_written = 0;
    std::string m_in; // the answer's bytes read so far
    size_t m_maxPixels = 0;
    float m_elapsed = 0;
    bool m_closed = false;   // its end of the pipe closed
    bool m_noFolder = false; // the page failed for want of the process's folder
    CCHtmlPaintAnswer m_answer;
    std::string m_failure;
};
