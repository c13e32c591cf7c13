#pragma once
// The game's one entry to sound: background music (one track at a time) and
// sound effects. It holds no state and adds nothing: each call goes to the
// platform's audio engine (engine/platform/CCAudioEngine.h), which finds the
// file in the bundle and stays silent when there is no sound device.
//
// One instance, made on first use and kept for the life of the process. Main
// thread only.

class CCAudioPlayer {
public:
    static CCAudioPlayer* sharedPlayer();

    // fileName: a resource name such as "1.mp3" (UTF-8).
    void playBackgroundMusic(const char* fileName, bool loop);
    // releaseData is not used: loaded music is freed in any case.
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    // Goes on from where the pause left the same track.
    void resumeBackgroundMusic();
    // The effect's sound id (nobody uses it; 0 when it could not play).
    unsigned int playEffect(const char* fileName, bool loop = false);
    void stopAllEffects();

private:
    CCAudioPlayer() = default;
};
