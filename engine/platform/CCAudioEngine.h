#pragma once
// The platform's audio engine behind the game's sound facade (CCAudioPlayer):
// one background-music track and any number of sound effects, over SDL2_mixer.
//
// File names are resource names ("1.mp3"), looked up in the bundle. The device
// opens on the first call; when there is none the engine logs one line and
// stays silent for the rest of the process: every call then does nothing, and
// nothing ever fails the game. A file that cannot be read is logged and skipped.
//
// One engine for the process (sharedEngine, never destroyed; end() closes the
// device). Main thread only.
#include <cstddef>

class CCClock;

class CCAudioEngine {
public:
    static CCAudioEngine* sharedEngine();

    void playBackgroundMusic(const char* fileName, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // The id of the effect's playing (counted from 1), or 0 when it could not play.
    unsigned int playEffect(const char* fileName, bool loop);
    void stopAllEffects();

    // The clock the game runs on when it is not the wall clock (a fast run
    // steps it far ahead of the sound): an effect that is over by this clock
    // gives its channel up to the next one, so effects the game has long left
    // behind never crowd out a new one. Null (the default, and after end()):
    // the sound's own time decides. Not owned.
    void setEffectClock(CCClock* clock);

    // Whether sound can be heard at all (the device opened).
    bool isAvailable();
    // For tests: music playing (paused counts), music paused, effects sounding.
    bool isBackgroundMusicPlaying() const;
    bool isBackgroundMusicPaused() const;
    int getPlayingEffectCount() const;
    // What the effects decoded so far take in memory: each is decoded once and
    // kept until end().
    size_t decodedEffectBytes() const;

    // Stops everything, frees what was loaded and closes the device; the next
    // call opens it again.
    void end();

private:
    CCAudioEngine() = default;
    bool open();
    void freeChannelsOverAt(double now);

    enum class State { Closed, Open, Silent };
    State m_state = State::Closed;
    void* m_pMusic = nullptr; // Mix_Music
    unsigned int m_uLastEffectId = 0;
    CCClock* m_pEffectClock = nullptr;
};
