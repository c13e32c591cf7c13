#pragma once
// SIGTERM and SIGINT as a request to end the run. A window's system turns
// them into a close of the window; without a window nothing would, and the
// process would die in the middle of whatever it did (a settings write among
// it). Installed, they only set a flag (and wake a sleep) that the headless
// run loop reads at its next turn, so the game ends through its normal exit.
// A second signal while the game is already ending ends it at once, as the
// signal's default does.
//
// One set of handlers for the process. install, uninstall and clear on the
// main thread; requested and sleep on any.
class CCStopSignals {
public:
    // Takes over SIGTERM and SIGINT, but for one the process was started
    // ignoring (a shell's background job ignores SIGINT); installing again
    // does nothing.
    static void install();
    // Gives the signals back the handlers found at install.
    static void uninstall();
    static bool isInstalled();

    // Whether a signal came since install (or the last clear).
    static bool requested();
    // Forgets a signal that came.
    static void clear();

    // Sleeps for `seconds`, or less when a signal comes (none: at once).
    static void sleep(double seconds);
};
