/*
 * Passes music and effect requests through the player's switches to a replaceable output. The
 * three music operations funnel into playMusic, which records the calling operation as a member
 * function pointer, so that resumeMusic can start the track again by calling it. The numbered
 * effects funnel into playEffect, which tests the sound switch and absorbs errors from the output.
 * The current track and the output are shared state and go back to their defaults when the common
 * world purge runs.
 */
#include "common/SoundManager.h"

#include <algorithm>
#include <exception>

#include "common/SettingsSettings.h"
#include "engine/audio/CCAudioPlayer.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCWorldReset.h"

namespace {

// The game's own output: the engine's audio facade.
class AudioFacadeOutput : public SoundOutput {
public:
    void playBackgroundMusic(const std::string& file, bool loop) override {
        CCAudioPlayer::sharedPlayer()->playBackgroundMusic(file.c_str(), loop);
    }
    void stopBackgroundMusic() override { CCAudioPlayer::sharedPlayer()->stopBackgroundMusic(); }
    void playEffect(const std::string& file, bool loop) override {
        CCAudioPlayer::sharedPlayer()->playEffect(file.c_str(), loop);
    }
    void stopAllEffects() override { CCAudioPlayer::sharedPlayer()->stopAllEffects(); }
};

} // namespace

// The initialiser runs once, so the purge hook is registered a single time. The hook resets the
// object instead of deleting it, so pointers that callers hold stay valid.
SoundManager* SoundManager::instance() {
    static SoundManager* s_manager = [] {
        // The hook must not run during this registration: its call to instance() would re-enter
        // the initialiser of s_manager, which is undefined behaviour.
        ccRegisterWorldPurge("SoundManager", kCCPurgeCommon, [] {
            instance()->m_output = nullptr;
            instance()->m_currentMusic = &SoundManager::playMainMusic;
        });
        return new SoundManager();
    }();
    return s_manager;
}

// Whoever sets an output must keep it alive until another one or null is set, since the raw
// pointer is used by each later request.
void SoundManager::setOutput(SoundOutput* output) {
    m_output = output;
}

SoundOutput* SoundManager::output() {
    static AudioFacadeOutput s_facade;
    return m_output ? m_output : &s_facade;
}

// The operation passed must be the method making the call, since resumeMusic calls it to get the
// same track back.
void SoundManager::playMusic(MusicOperation operation, const char* file) {
    // Remembered also while music is off, so switching it on starts this track.
    m_currentMusic = operation;
    if (!SettingsSettings::isBackgroundMusicOn())
        return;
    output()->stopBackgroundMusic();
    output()->playBackgroundMusic(file, true);
}

void SoundManager::playMainMusic() {
    playMusic(&SoundManager::playMainMusic, "1.mp3");
}
void SoundManager::playBattleMusic() {
    playMusic(&SoundManager::playBattleMusic, "2.mp3");
}
void SoundManager::playBossMusic() {
    playMusic(&SoundManager::playBossMusic, "17.mp3");
}

void SoundManager::resumeMusic() {
    // Calling through a null member pointer is undefined, hence the second test. The operation
    // called records itself again, so the remembered track does not change.
    if (SettingsSettings::isBackgroundMusicOn() && m_currentMusic)
        (this->*m_currentMusic)();
}

// Leaves m_currentMusic alone, so resumeMusic can bring the same track back.
void SoundManager::stopMusic() {
    output()->stopBackgroundMusic();
}

// There is no switch test here because the settings panel calls this just after game sound was
// turned off, and running effects must still end.
void SoundManager::stopAllEffects() {
    output()->stopAllEffects();
}

void SoundManager::playEffect(const std::string& file, bool loop) {
    if (!SettingsSettings::isGameSoundOn())
        return;
    // An error derived from std::exception is logged and dropped, so the game step that asked for
    // the sound carries on.
    try {
        output()->playEffect(file, loop);
    } catch (const std::exception& error) {
        CCLOGERROR("sound: %s could not play: %s", file.c_str(), error.what());
    }
}

void SoundManager::playIndexedEffect(int index) {
    static const char* const kCombo[] = {"22.mp3", "48.mp3", "49.mp3", "50.mp3", "51.mp3",
                                         "52.mp3", "53.mp3", "54.mp3", "55.mp3"};
    // Index 3 gives "50.mp3"; 12 is held to 8 and gives "55.mp3", and -1 gives "22.mp3".
    playEffect(kCombo[std::clamp(index, 0, 8)]);
}

void SoundManager::playEffect4() {
    playEffect("4.mp3");
}
void SoundManager::playEffect5() {
    playEffect("5.mp3");
}
void SoundManager::playEffect6() {
    playEffect("6.mp3");
}
void SoundManager::playEffect7() {
    playEffect("7.mp3");
}
void SoundManager::playEffect8() {
    playEffect("8.mp3");
}
void SoundManager::playEffect9() {
    playEffect("9.mp3");
}
// Callers have to end this loop with stopAllEffects, which also cuts off the other effects playing
// at that moment.
void SoundManager::playEffect10() {
    playEffect("10.mp3", true);
}
void SoundManager::playEffect11() {
    playEffect("11.mp3");
}
void SoundManager::playEffect12() {
    playEffect("12.mp3");
}
void SoundManager::playEffect13() {
    playEffect("13.mp3");
}
void SoundManager::playEffect14() {
    playEffect("14.mp3");
}
void SoundManager::playEffect15() {
    playEffect("15.mp3");
}
void SoundManager::playEffect18() {
    playEffect("18.mp3");
}
void SoundManager::playEffect19() {
    playEffect("19.mp3");
}
void SoundManager::playEffect20() {
    playEffect("20.mp3");
}
void SoundManager::playEffect21() {
    playEffect("21.mp3");
}
void SoundManager::playEffect22() {
    playEffect("22.mp3");
}
void SoundManager::playEffect23() {
    playEffect("23.mp3");
}
void SoundManager::playEffect24() {
    playEffect("24.mp3");
}
void SoundManager::playEffect25() {
    playEffect("25.mp3");
}
void SoundManager::playEffect26() {
    playEffect("26.mp3");
}
void SoundManager::playEffect27() {
    playEffect("27.mp3");
}
void SoundManager::playEffect28() {
    playEffect("28.mp3");
}
void SoundManager::playEffect29() {
    playEffect("29.mp3");
}
void SoundManager::playEffect30() {
    playEffect("30.mp3");
}
void SoundManager::playEffect32() {
    playEffect("32.mp3");
}
void SoundManager::playEffect34() {
    playEffect("34.mp3");
}
void SoundManager::playEffect35() {
    playEffect("35.mp3");
}
void SoundManager::playEffect36() {
    playEffect("36.mp3");
}
void SoundManager::playEffect37() {
    playEffect("37.mp3");
}
void SoundManager::playEffect39() {
    playEffect("39.mp3");
}
void SoundManager::playEffect40() {
    playEffect("40.mp3");
}
void SoundManager::playEffect41() {
    playEffect("41.mp3");
}
void SoundManager::playEffect42() {
    playEffect("42.mp3");
}
void SoundManager::playEffect43() {
    playEffect("43.mp3");
}
void SoundManager::playEffect46() {
    playEffect("46.mp3");
}
void SoundManager::playEffect47() {
    playEffect("47.mp3");
}
// The numbering jumps here from 47 to 56 because the files between are combo sounds, which
// playIndexedEffect picks by index.
void SoundManager::playEffect56() {
    playEffect("56.mp3");
}
void SoundManager::playEffect57() {
    playEffect("57.mp3");
}
void SoundManager::playEffect58() {
    playEffect("58.mp3");
}
void SoundManager::playEffect59() {
    playEffect("59.mp3");
}
void SoundManager::playEffect60() {
    playEffect("60.mp3");
}
void SoundManager::playEffect61() {
    playEffect("61.mp3");
}
