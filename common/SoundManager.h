#pragma once
// SoundManager: the one place through which the game plays music and sound
// effects. It knows three background tracks and the numbered effect files
// ("35.mp3"), each effect behind an operation of its own so callers say what
// happened rather than which file to play. It obeys the player's two switches
// (SettingsSettings: background music, game sound) and remembers which music
// should be playing, so the music can be restarted after it was stopped or
// switched off.
//
// Sound goes out through a SoundOutput: the engine's audio facade in the game,
// a recorder in tests. Main thread only.
#include <string>

// Where the sound manager's requests go.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void playEffect(const std::string& file, bool loop) = 0;
    virtual void stopAllEffects() = 0;
};

class SoundManager {
public:
    // The one sound manager, made on first use and kept for the process.
    static SoundManager* instance();

    // Sound goes to output (not owned); null goes back to the game's own
    // output, the engine's audio facade.
    void setOutput(SoundOutput* output);

    // Make the track the current music ("1.mp3" main, "2.mp3" battle, "17.mp3"
    // boss, each looped) and start it from its beginning when music is on.
    void playMainMusic();
    void playBattleMusic();
    void playBossMusic();
    // Restarts the current music when music is on.
    void resumeMusic();
    // Stop the music / every effect, whatever the switches.
    void stopMusic();
    void stopAllEffects();
    // Before a movie plays: nothing to do.
    void willPlayMovie() {}

    // Plays an effect file, once or looped, when game sound is on. A failing
    // audio call never reaches the caller.
    void playEffect(const std::string& file, bool loop = false);
    // The combo effects: index 0 to 8 (clamped) plays "22.mp3", "48.mp3" ... "55.mp3".
    void playIndexedEffect(int index);

    // Each plays "<n>.mp3" once ("10.mp3" loops until stopAllEffects).
    void playEffect4();
    void playEffect5();
    void playEffect6();
    void playEffect7();
    void playEffect8();
    void playEffect9();
    void playEffect10();
    void playEffect11();
    void playEffect12();
    void playEffect13();
    void playEffect14();
    void playEffect15();
    void playEffect18();
    void playEffect19();
    void playEffect20();
    void playEffect21();
    void playEffect22();
    void playEffect23();
    void playEffect24();
    void playEffect25();
    void playEffect26();
    void playEffect27();
    void playEffect28();
    void playEffect29();
    void playEffect30();
    void playEffect32();
    void playEffect34();
    void playEffect35();
    void playEffect36();
    void playEffect37();
    void playEffect39();
    void playEffect40();
    void playEffect41();
    void playEffect42();
    void playEffect43();
    void playEffect46();
    void playEffect47();
    void playEffect56();
    void playEffect57();
    void playEffect58();
    void playEffect59();
    void playEffect60();
    void playEffect61();

private:
    SoundManager() = default;
    SoundOutput* output();

    typedef void (SoundManager::*MusicOperation)();
    MusicOperation m_currentMusic = &SoundManager::playMainMusic;
    SoundOutput* m_output = nullptr;
    void playMusic(MusicOperation operation, const char* file);
};
