#pragma once
// The one recorder of the sound manager's output for tests: every request as a
// line in `calls` ("music 1.mp3 loop", "stop music", "effect 4.mp3",
// "effect 10.mp3 loop", "stop effects") and the effects' file names alone in
// `effects`, the part most tests check.
//
//   SoundRecorder sound;
//   SoundManager::instance()->setOutput(&sound);   // and nullptr before it goes
#include <string>
#include <vector>

#include "common/SoundManager.h"

class SoundRecorder : public SoundOutput {
public:
    void playBackgroundMusic(const std::string& file, bool loop) override {
        calls.push_back("music " + file + (loop ? " loop" : ""));
    }
    void stopBackgroundMusic() override { calls.push_back("stop music"); }
    void playEffect(const std::string& file, bool loop) override {
        calls.push_back("effect " + file + (loop ? " loop" : ""));
        effects.push_back(file);
    }
    void stopAllEffects() override { calls.push_back("stop effects"); }

    // The effects played since the last take, forgotten after.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(effects);
        return out;
    }

    std::vector<std::string> calls;
    std::vector<std::string> effects;
};
