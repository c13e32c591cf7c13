/*
 * Tests which calls SoundManager makes on its output, and in what order, with a recorder that
 * writes each call down as a line of text. The fixture plugs the recorder into the shared manager
 * before a test and unplugs it afterwards. A test calls the manager, takes the recorded lines and
 * compares them. The player's switches go through the user settings, so they have to be stored and
 * reloaded before the manager is asked to play.
 */
#include "common/SoundManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "common/SettingsSettings.h"
#include "engine/support/CCUserSettings.h"
#include "tests/engine/TestFiles.h"

namespace {

class RecordingOutput : public SoundOutput {
public:
    void playBackgroundMusic(const std::string& file, bool loop) override {
        calls.push_back(std::string("music ") + file + (loop ? " loop" : ""));
    }
    void stopBackgroundMusic() override { calls.push_back("stop music"); }
    void playEffect(const std::string& file, bool loop) override {
        // Throws before anything is recorded, so a failed effect leaves no line behind.
        if (file == "broken.mp3")
            throw std::runtime_error("cannot decode");
        calls.push_back(std::string("effect ") + file + (loop ? " loop" : ""));
    }
    void stopAllEffects() override { calls.push_back("stop effects"); }
    // The swap empties the record, so each comparison sees only the calls made since the last
    // take.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
    std::vector<std::string> calls;
};

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        sound->setOutput(&output);
        switches(true, true);
    }
    void TearDown() override {
        sound->playMainMusic(); // the next test starts from the main track
        // The manager outlives the fixture while the recorder is a member of it, so the pointer is
        // withdrawn before the recorder is destroyed.
        sound->setOutput(nullptr);
        SettingsSettings::resetLoadedSettings();
    }
    // The player's switches as the settings file holds them at start-up.
    void switches(bool music, bool effects) {
        CCUserSettings* store = CCUserSettings::sharedUserSettings();
        store->setBoolForKey("kkUDSettingsBackgroundMusic", music);
        store->setBoolForKey("kkUDSettingsGameSound", effects);
        // The order matters: the values are written first, then the store and the loaded switches
        // are dropped, so that the next question reads the new values and not those in memory.
        CCUserSettings::purgeSharedUserSettings();
        SettingsSettings::resetLoadedSettings();
    }

    testfiles::GameFolders folders;
    RecordingOutput output;
    SoundManager* sound = SoundManager::instance();
};

TEST_F(SoundManagerTest, EffectsPlayTheirFiles) {
    const struct {
        void (*play)(SoundManager*);
        const char* call;
    } cases[] = {
        {[](SoundManager* s) { s->playEffect4(); }, "effect 4.mp3"},
        {[](SoundManager* s) { s->playEffect10(); }, "effect 10.mp3 loop"},
        {[](SoundManager* s) { s->playEffect28(); }, "effect 28.mp3"},
        {[](SoundManager* s) { s->playEffect43(); }, "effect 43.mp3"},
        {[](SoundManager* s) { s->playEffect61(); }, "effect 61.mp3"},
    };
    for (const auto& c : cases) {
        c.play(sound);
        EXPECT_EQ(output.take(), std::vector<std::string>{c.call});
    }
}

TEST_F(SoundManagerTest, IndexedEffectsAreClamped) {
    // From 1 to 8 the file number is the index plus 47, so 5 plays 52.mp3. Zero and below fall
    // back to 22.mp3, and 12 is held at 8, which plays 55.mp3.
    const struct {
        int index;
        const char* call;
    } cases[] = {{-3, "effect 22.mp3"}, {0, "effect 22.mp3"}, {1, "effect 48.mp3"},
                 {5, "effect 52.mp3"},  {8, "effect 55.mp3"}, {12, "effect 55.mp3"}};
    for (const auto& c : cases) {
        sound->playIndexedEffect(c.index);
        EXPECT_EQ(output.take(), std::vector<std::string>{c.call}) << c.index;
    }
}

TEST_F(SoundManagerTest, MusicRestartsItsTrack) {
    sound->playBattleMusic();
    sound->playBattleMusic();
    // Every start is preceded by a stop, even when the same track is already playing, so two calls
    // leave four lines.
    EXPECT_EQ(output.take(),
              (std::vector<std::string>{"stop music", "music 2.mp3 loop", "stop music", "music 2.mp3 loop"}));
    sound->stopMusic();
    sound->resumeMusic();
    EXPECT_EQ(output.take(), (std::vector<std::string>{"stop music", "stop music", "music 2.mp3 loop"}));
}

TEST_F(SoundManagerTest, SwitchesSilenceMusicAndEffects) {
    switches(false, false);
    // Nothing is heard with the music off, but the request still changes the remembered track,
    // which the second half of the test relies on.
    sound->playBossMusic();
    sound->resumeMusic();
    sound->playEffect10();
    sound->playIndexedEffect(2);
    sound->stopAllEffects(); // stopping works whatever the switches
    sound->stopMusic();
    EXPECT_EQ(output.take(), (std::vector<std::string>{"stop effects", "stop music"}));

    // Music switched on again: the remembered track is the boss music.
    switches(true, false);
    sound->resumeMusic();
    EXPECT_EQ(output.take(), (std::vector<std::string>{"stop music", "music 17.mp3 loop"}));
}

TEST_F(SoundManagerTest, FailingEffectNeverReachesTheCaller) {
    // The recorder throws for this name. The exception has to end inside the manager, and the next
    // effect must play as usual.
    sound->playEffect("broken.mp3");
    sound->playEffect5();
    EXPECT_EQ(output.take(), std::vector<std::string>{"effect 5.mp3"});
}

} // namespace
