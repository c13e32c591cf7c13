#pragma once
// One reset for every shared instance of the game. A singleton registers its
// purge when it is first created (registering the same name again does
// nothing); resetWorld() calls every registered purge once, lowest order
// first, so screens and game managers go before the layers they stand on and
// the director's settings go last. The director's scenes go first of all,
// since their exits still call into the schedulers and caches purged after. Tests call resetWorld() between
// cases; the game calls it at exit. Main thread only, except registering,
// which any thread may do (an instance may be made first on a worker).

// Suggested orders: higher layers purge first.
enum CCWorldPurgeOrder {
    kCCPurgeScenes = 50, // open message boxes, pending main-thread work, the director's scenes and view, then
                         // what waits in the autorelease pools
    kCCPurgeScreens = 100,  // screen singletons, battle singletons
    kCCPurgeGame = 200,     // mission manager, tutorial, lottery and other game managers
    kCCPurgeCommon = 300,   // header, navigator, popups, card collection, sound player
    kCCPurgeServices = 400, // platform shell and services
    kCCPurgeNet = 500,      // session registry, request registry
    kCCPurgeEngine = 600,   // caches, dispatchers, settings store, notification centre
    kCCPurgeDirector = 700, // the director itself
};

using CCWorldPurgeFunction = void (*)();

// Registers `purge` under `name` (a string literal). A second registration of
// the same name keeps the first.
void ccRegisterWorldPurge(const char* name, int order, CCWorldPurgeFunction purge);

// Purges every registered instance in ascending order; equal orders purge in
// the reverse order of registration. Purges may create or register nothing new.
void ccResetWorld();

// The names registered so far, in purge order (for tests and diagnostics).
int ccWorldPurgeCount();
const char* ccWorldPurgeName(int index);
