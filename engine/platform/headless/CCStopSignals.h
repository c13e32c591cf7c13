#pragma once
// SIGTERM, SIGINT and SIGHUP (a closed terminal) as a request to end the run.
// Left to their defaults they would end the process in the middle of whatever
// it did (a settings write among it). Installed, they only set a flag (and
// wake a sleep) that the run loop reads at its next turn, headless or in a
// window, so the game ends through its normal exit. The game installs them
// first thing, so a signal during its set-up ends the run at the first turn.
// A second signal while the game is already ending ends it at once, as the
// signal's default does.
//
// One set of handlers for the process. install, uninstall and clear on the
// main thread; requested and sleep on any.
class CCStopSignals {
public:
    // Takes over the three signals, but for one the process was started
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
