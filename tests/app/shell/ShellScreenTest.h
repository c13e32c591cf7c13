#pragma once
// The start screen's tests: the screen harness with a content folder of the
// test's own (the fixture server's content plus resource files), waits that
// do not need every action to end (the tap-to-start button pulses for ever),
// and the modal boxes of the game (CPAlert) read and closed like a player.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/ScreenTest.h"
#include <chrono>
#include <fstream>
#include <thread>

#include "app/shell/UpdateSourceLayer.h"
#include "common/popups/HLModelViewDisplayManager.h"
#include "engine/director/CCDirector.h"
#include "engine/menus/CCMenuItem.h"
#include "engine/sprites/CCSprite.h"
#include "engine/nodes/CCScene.h"
#include "engine/support/CCMainThreadQueue.h"
#include "net/session/TelCom.h"

class ShellScreenTest : public ScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string contentDir() const override { return m_contentDir; }

    // Resource files the server publishes, name -> bytes (before SetUp).
    virtual std::map<std::string, std::string> resourceFiles() const { return {}; }

    // Frames on the game clock (and waits on the wall clock for replies) until
    // `done` holds; false after maxWallSeconds.
    bool waitUntil(const std::function<bool()>& done, double maxWallSeconds = kHangGuardSeconds);
    // No request running and no reply waiting for the main thread, then the
    // frames of any scene change.
    bool waitQuiet(double maxWallSeconds = kHangGuardSeconds);

    // Shows the start screen and waits for its tap-to-start button.
    UpdateSourceLayer* showStartScreen(int clearUid = 0);
    // The start screen of the running scene, or null.
    UpdateSourceLayer* startScreen() const { return sceneLayer<UpdateSourceLayer>(); }
    // The running scene's first child as a T, or null.
    template <class T> T* sceneLayer() const {
        CCScene* scene = runningScene();
        if (!scene || !scene->getChildren() || scene->getChildren()->count() == 0)
            return nullptr;
        return dynamic_cast<T*>(static_cast<CCNode*>(scene->getChildren()->objectAtIndex(0)));
    }
    // Taps the start screen's tap-to-start button.
    void tapStart();

    // The texts of the game's modal box on screen; empty when none.
    std::vector<std::string> modalTexts() const;
    // Taps the "OK" of the game's modal box on screen.
    void closeModal();

public:
    // The login reply of the fixture content, as a document to change.
    static JSONNode loginReply();

private:
    std::string m_contentDir;
};

namespace shell_test_fs = std::filesystem;

inline void ShellScreenTest::SetUp() {
    std::string pattern = (shell_test_fs::temp_directory_path() / "qm-shell-content-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_contentDir = pattern;
    shell_test_fs::copy(FixtureServer::defaultContentDir(), m_contentDir,
                        shell_test_fs::copy_options::recursive);
    for (const shell_test_fs::directory_entry& entry :
         shell_test_fs::directory_iterator(shell_test_fs::path(m_contentDir) / "res"))
        shell_test_fs::remove(entry.path());
    for (const auto& [name, bytes] : resourceFiles())
        std::ofstream(shell_test_fs::path(m_contentDir) / "res" / name, std::ios::binary) << bytes;
    ScreenTest::SetUp();
}

inline void ShellScreenTest::TearDown() {
    ScreenTest::TearDown();
    std::error_code ignored;
    shell_test_fs::remove_all(m_contentDir, ignored);
}

inline bool ShellScreenTest::waitUntil(const std::function<bool()>& done, double maxWallSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxWallSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        advance(kFrameSeconds);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline bool ShellScreenTest::waitQuiet(double maxWallSeconds) {
    bool quiet = waitUntil(
        [] { return TelCom::shared()->getRequestCount() == 0 && CCMainThreadQueue::sharedQueue()->empty(); },
        maxWallSeconds);
    advance(1.5); // a scene change (at most a 0.8 s fade) and the indicator's close
    return quiet;
}

inline UpdateSourceLayer* ShellScreenTest::showStartScreen(int clearUid) {
    show(UpdateSourceLayer::scene(clearUid));
    UpdateSourceLayer* layer = startScreen();
    EXPECT_TRUE(layer && waitUntil([layer] { return layer->getStartItem() != nullptr; }))
        << "no tap-to-start button";
    waitQuiet();
    return layer;
}

inline void ShellScreenTest::tapStart() {
    UpdateSourceLayer* layer = startScreen();
    ASSERT_TRUE(layer && layer->getStartItem());
    tap(layer->getStartItem());
}

inline std::vector<std::string> ShellScreenTest::modalTexts() const {
    CCNode* view = HLModelViewDisplayManager::sharedManager()->getCurrentModelView();
    if (!view || !view->getParent())
        return {};
    return labelTexts(view);
}

inline void ShellScreenTest::closeModal() {
    CCNode* view = HLModelViewDisplayManager::sharedManager()->getCurrentModelView();
    ASSERT_TRUE(view && view->getParent()) << "no modal box is open";
    CCNode* ok = findLabel("OK");
    ASSERT_NE(ok, nullptr) << "the box has no OK";
    tap(ok);
    advance(0.2);
}

inline JSONNode ShellScreenTest::loginReply() {
    std::ifstream in(shell_test_fs::path(FixtureServer::defaultContentDir()) / "acts" / "user" /
                     "login.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<JSONNode> reply = JSONNode::parse(text);
    EXPECT_TRUE(reply.has_value());
    return reply ? reply->duplicate() : JSONNode::object();
}
