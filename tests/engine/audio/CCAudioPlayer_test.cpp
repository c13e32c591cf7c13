// Sound through the facade on SDL's dummy audio device, which plays in real
// time without a sound card.
#include "engine/audio/CCAudioPlayer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/platform/CCAudioEngine.h"
#include "engine/platform/CCClock.h"
#include "engine/platform/CCFileRoots.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedEnv.h"

namespace {

using Clock = std::chrono::steady_clock;

// Far longer than any sound here lasts on a loaded machine: only a sound that
// never ends meets it.
constexpr double kHangGuardSeconds = 120;

// Waits until the condition holds (or the hang guard passes); the seconds waited.
double waitUntil(const std::function<bool()>& condition) {
    auto start = Clock::now();
    while (!condition()) {
        if (std::chrono::duration<double>(Clock::now() - start).count() > kHangGuardSeconds)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        CCFileRoots::setBundleDir(QM_TEST_SOUND_DIR);
        ASSERT_TRUE(engine->isAvailable());
    }
    void TearDown() override {
        engine->end();
        CCFileRoots::reset();
    }
    ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    CCAudioPlayer* player = CCAudioPlayer::sharedPlayer();
    CCAudioEngine* engine = CCAudioEngine::sharedEngine();
};

TEST_F(AudioTest, LoopedMusicOutlastsTheTrackThatPlayedOnceAndPauseHoldsIt) {
    // Once: the 0.4 s track ends by itself.
    player->playBackgroundMusic("1.mp3", false);
    ASSERT_TRUE(engine->isBackgroundMusicPlaying());
    double once = waitUntil([&] { return !engine->isBackgroundMusicPlaying(); });
    ASSERT_FALSE(engine->isBackgroundMusicPlaying()) << "a track played once ends";

    // Looped: still going after three times as long.
    player->playBackgroundMusic("1.mp3", true);
    std::this_thread::sleep_for(std::chrono::duration<double>(3 * once + 0.2));
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());

    player->pauseBackgroundMusic();
    EXPECT_TRUE(engine->isBackgroundMusicPaused());
    player->resumeBackgroundMusic();
    EXPECT_FALSE(engine->isBackgroundMusicPaused());
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    player->stopBackgroundMusic(false);
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
}

TEST_F(AudioTest, ANumberedEffectPlaysOnceAndStopAllEndsLoopedOnes) {
    unsigned int id = player->playEffect("4.mp3", false);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(engine->getPlayingEffectCount(), 1);
    waitUntil([&] { return engine->getPlayingEffectCount() == 0; });
    EXPECT_EQ(engine->getPlayingEffectCount(), 0) << "an effect played once ends by itself";

    unsigned int first = player->playEffect("4.mp3", true);
    unsigned int second = player->playEffect("4.mp3", true);
    EXPECT_NE(first, second);
    EXPECT_EQ(engine->getPlayingEffectCount(), 2);
    player->stopAllEffects();
    EXPECT_EQ(engine->getPlayingEffectCount(), 0);

    // Decoded once and kept at the rate and channels of the game's sounds
    // (22.05 kHz mono, 16 bits): the 0.2 s effect and its encoder's padding
    // stay under 0.4 s of them, where a 44.1 kHz stereo mixer keeps four times
    // as much.
    EXPECT_GT(engine->decodedEffectBytes(), 0u);
    EXPECT_LT(engine->decodedEffectBytes(), static_cast<size_t>(0.4 * 22050 * 2));
}

// Effects on the game's clock (a fast run steps it far ahead of the sound):
// one that is over there gives its channel to the next, so a long run never
// runs out of channels. Where every channel still sounds (looped effects), a
// new effect is skipped quietly: a line at debug level, the others go on.
TEST_F(AudioTest, EffectsOverOnTheGamesClockGiveTheirChannelsUp) {
    CCManualClock gameClock;
    engine->setEffectClock(&gameClock);
    LogCapture log;
    int played = 0;
    for (int i = 0; i < 200; ++i) {
        played += player->playEffect("4.mp3", false) != 0 ? 1 : 0;
        gameClock.advance(0.5); // past the 0.2 s effect and its padding
    }
    EXPECT_EQ(played, 200);
    EXPECT_LE(engine->getPlayingEffectCount(), 1);
    player->stopAllEffects();

    int looped = 0;
    while (looped < 100 && player->playEffect("4.mp3", true) != 0)
        ++looped;
    EXPECT_GE(looped, 24) << "channels enough for a battle's busiest moment";
    EXPECT_LT(looped, 100);
    gameClock.advance(10);
    EXPECT_EQ(player->playEffect("4.mp3", false), 0u) << "a looped effect is never over";
    EXPECT_EQ(engine->getPlayingEffectCount(), looped);
    EXPECT_TRUE(log.contains(CCLogLevel::Debug, "the effect '4.mp3' is skipped")) << log.text();
    EXPECT_EQ(log.count(CCLogLevel::Warning) + log.count(CCLogLevel::Error), 0u) << log.text();
    player->stopAllEffects();
}

TEST_F(AudioTest, MissingFilesAreLoggedAndSkipped) {
    LogCapture capture;
    player->playBackgroundMusic("no-such.mp3", true);
    EXPECT_EQ(player->playEffect("no-such.mp3", false), 0u);
    EXPECT_EQ(player->playEffect(nullptr, false), 0u);
    player->playBackgroundMusic("", false);
    std::string log = capture.text();
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    EXPECT_NE(log.find("cannot play the music 'no-such.mp3'"), std::string::npos) << log;
    EXPECT_NE(log.find("cannot play the effect 'no-such.mp3'"), std::string::npos) << log;
}

TEST(AudioWithoutDeviceTest, EverythingIsSilentAfterOneLogLine) {
    CCAudioEngine* engine = CCAudioEngine::sharedEngine();
    engine->end();
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    LogCapture capture;
    CCAudioPlayer* player = CCAudioPlayer::sharedPlayer();
    player->playBackgroundMusic("1.mp3", true);
    player->pauseBackgroundMusic();
    player->resumeBackgroundMusic();
    EXPECT_EQ(player->playEffect("4.mp3", false), 0u);
    player->stopAllEffects();
    player->stopBackgroundMusic();
    std::string log = capture.text();
    EXPECT_FALSE(engine->isAvailable());
    EXPECT_NE(log.find("the game stays silent"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    engine->end();
}

} // namespace
