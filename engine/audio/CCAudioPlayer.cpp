/*
 * Passes music and effect calls straight on to the shared audio engine, which is looked up anew on
 * every call.
 */
#include "engine/audio/CCAudioPlayer.h"

#include "engine/platform/CCAudioEngine.h"

CCAudioPlayer* CCAudioPlayer::sharedPlayer() {
    // Built on the first call and then reused; C++ guarantees that this initialisation runs once
    // even with several threads.
    static CCAudioPlayer* s_player = new CCAudioPlayer();
    return s_player;
}

void CCAudioPlayer::playBackgroundMusic(const char* fileName, bool loop) {
    CCAudioEngine::sharedEngine()->playBackgroundMusic(fileName, loop);
}

void CCAudioPlayer::stopBackgroundMusic(bool releaseData) {
    CCAudioEngine::sharedEngine()->stopBackgroundMusic();
}

void CCAudioPlayer::pauseBackgroundMusic() {
    CCAudioEngine::sharedEngine()->pauseBackgroundMusic();
}

void CCAudioPlayer::resumeBackgroundMusic() {
    CCAudioEngine::sharedEngine()->resumeBackgroundMusic();
}

unsigned int CCAudioPlayer::playEffect(const char* fileName, bool loop) {
    // The engine's own return value is handed back unchanged.
    return CCAudioEngine::sharedEngine()->playEffect(fileName, loop);
}

void CCAudioPlayer::stopAllEffects() {
    CCAudioEngine::sharedEngine()->stopAllEffects();
}
