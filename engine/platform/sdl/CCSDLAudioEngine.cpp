#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/CCAudioEngine.h"
#include "engine/platform/CCClock.h"
#include "engine/support/CCFileSystem.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCWorldReset.h"

namespace {
// Effects are short and few (the game's numbered sounds): each file is decoded
// once and kept until the engine ends.
std::map<std::string, Mix_Chunk*> s_effects;
// Enough channels that the game's busiest moments (a battle's combo, its hits
// and the enemies' strikes, each a short effect) never cut one off.
constexpr int kEffectChannels = 32;
// With an effect clock: when each channel's effect is over on that clock
// (never for a looped one or one started without the clock).
constexpr double kNever = std::numeric_limits<double>::infinity();
std::vector<double> s_channelEnds;
// The mixer keeps every decoded effect in its own output format, so it runs
// at the game's sounds' own: 22.05 kHz mono (tools/artgen/sounds.py). A 44.1 kHz
// stereo mixer would keep each effect four times as large for nothing. The
// buffer of 1024 frames waits as long as 2048 did at 44.1 kHz.
constexpr int kMixerRate = 22050;
constexpr int kMixerChannels = 1;
constexpr int kMixerFrames = 1024;

bool secondsOn(CCClock* clock, double* out) {
    cc_timeval now;
    if (!clock || !clock->now(&now))
        return false;
    *out = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) * 1e-6;
    return true;
}

// How long the effect sounds, from its decoded bytes at the mixer's format.
double playingSeconds(const Mix_Chunk* chunk) {
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    if (!Mix_QuerySpec(&rate, &format, &channels) || rate <= 0 || channels <= 0)
        return 0;
    const double frameBytes = static_cast<double>(SDL_AUDIO_BITSIZE(format) / 8 * channels);
    return frameBytes > 0 ? static_cast<double>(chunk->alen) / (rate * frameBytes) : 0;
}

std::string resolve(const char* fileName) {
    return CCFileSystem::fullPathFromRelativePath(fileName);
}

bool validName(const char* fileName, const char* what) {
    if (fileName && *fileName)
        return true;
    CCLOGERROR("audio: %s without a file name", what);
    return false;
}

// alsa-lib's error handler (snd_lib_error_handler_t), named here so that the
// engine neither builds nor links against alsa: SDL loads the library itself.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt,
                                  ...);

void alsaMessage(const char* file, int line, const char* function, int, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt ? fmt : "", args);
    va_end(args);
    CCLOGDEBUG("audio: alsa: %s (%s:%d, %s)", text, file ? file : "?", line, function ? function : "?");
}

// alsa-lib writes its errors straight to stderr ("ALSA lib ...", eight lines
// while SDL looks for a device on a machine without a sound card): they go to
// the game's log at debug level instead, so the one warning of a silent game
// is all a player sees. The library stays loaded, its handler with it.
void routeAlsaMessagesToTheLog() {
    static bool routed = false;
    if (routed)
        return;
    routed = true;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa)
        return; // no alsa, nothing of it to hear
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto setHandler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        setHandler(&alsaMessage);
}
} // namespace

CCAudioEngine* CCAudioEngine::sharedEngine() {
    static CCAudioEngine* s_engine = [] {
        ccRegisterWorldPurge("CCAudioEngine", kCCPurgeEngine + 40, [] { sharedEngine()->end(); });
        return new CCAudioEngine();
    }();
    return s_engine;
}

bool CCAudioEngine::open() {
    if (m_state == State::Open)
        return true;
    if (m_state == State::Silent)
        return false;
    routeAlsaMessagesToTheLog();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        CCLOGWARN("audio: no sound device (%s); the game stays silent", SDL_GetError());
        m_state = State::Silent;
        return false;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(kMixerRate, MIX_DEFAULT_FORMAT, kMixerChannels, kMixerFrames) != 0) {
        CCLOGWARN("audio: no sound device (%s); the game stays silent", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_state = State::Silent;
        return false;
    }
    Mix_AllocateChannels(kEffectChannels);
    s_channelEnds.assign(kEffectChannels, kNever);
    m_state = State::Open;
    return true;
}

bool CCAudioEngine::isAvailable() {
    return open();
}

void CCAudioEngine::playBackgroundMusic(const char* fileName, bool loop) {
    if (!validName(fileName, "background music") || !open())
        return;
    stopBackgroundMusic();
    std::string path = resolve(fileName);
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music) {
        CCLOGERROR("audio: cannot play the music '%s' (%s)", fileName, Mix_GetError());
        return;
    }
    if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
        CCLOGERROR("audio: cannot play the music '%s' (%s)", fileName, Mix_GetError());
        Mix_FreeMusic(music);
        return;
    }
    m_pMusic = music;
}

void CCAudioEngine::stopBackgroundMusic() {
    if (m_state != State::Open)
        return;
    Mix_HaltMusic();
    if (m_pMusic) {
        Mix_FreeMusic(static_cast<Mix_Music*>(m_pMusic));
        m_pMusic = nullptr;
    }
}

void CCAudioEngine::pauseBackgroundMusic() {
    if (m_state == State::Open)
        Mix_PauseMusic();
}

void CCAudioEngine::resumeBackgroundMusic() {
    if (m_state == State::Open)
        Mix_ResumeMusic();
}

unsigned int CCAudioEngine::playEffect(const char* fileName, bool loop) {
    if (!validName(fileName, "an effect") || !open())
        return 0;
    std::string path = resolve(fileName);
    Mix_Chunk*& chunk = s_effects[path];
    if (!chunk) {
        chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) {
            CCLOGERROR("audio: cannot play the effect '%s' (%s)", fileName, Mix_GetError());
            s_effects.erase(path);
            return 0;
        }
    }
    double now = 0;
    const bool timed = secondsOn(m_pEffectClock, &now);
    if (timed)
        freeChannelsOverAt(now);
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {
        // Every channel is busy: this effect is skipped, the others go on.
        CCLOGDEBUG("audio: the effect '%s' is skipped (%s)", fileName, Mix_GetError());
        return 0;
    }
    if (channel < static_cast<int>(s_channelEnds.size()))
        s_channelEnds[channel] = timed && !loop ? now + playingSeconds(chunk) : kNever;
    return ++m_uLastEffectId;
}

void CCAudioEngine::setEffectClock(CCClock* clock) {
    m_pEffectClock = clock;
}

void CCAudioEngine::freeChannelsOverAt(double now) {
    for (int channel = 0; channel < static_cast<int>(s_channelEnds.size()); ++channel) {
        if (s_channelEnds[channel] <= now && Mix_Playing(channel)) {
            Mix_HaltChannel(channel);
            s_channelEnds[channel] = kNever;
        }
    }
}

void CCAudioEngine::stopAllEffects() {
    if (m_state == State::Open)
        Mix_HaltChannel(-1);
}

size_t CCAudioEngine::decodedEffectBytes() const {
    size_t bytes = 0;
    for (const auto& entry : s_effects)
        bytes += entry.second->alen;
    return bytes;
}

bool CCAudioEngine::isBackgroundMusicPlaying() const {
    return m_state == State::Open && Mix_PlayingMusic() != 0;
}

bool CCAudioEngine::isBackgroundMusicPaused() const {
    return m_state == State::Open && Mix_PausedMusic() != 0;
}

int CCAudioEngine::getPlayingEffectCount() const {
    return m_state == State::Open ? Mix_Playing(-1) : 0;
}

void CCAudioEngine::end() {
    if (m_state == State::Open) {
        stopBackgroundMusic();
        Mix_HaltChannel(-1);
        for (auto& entry : s_effects)
            Mix_FreeChunk(entry.second);
        s_effects.clear();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    s_channelEnds.clear();
    m_pEffectClock = nullptr;
    m_state = State::Closed;
}
