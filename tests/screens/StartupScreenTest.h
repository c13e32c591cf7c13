#pragma once
// The start-up screens' tests: the card screens' fixture (headless view on a
// manual clock, the local game server in-process on a fresh world), a player
// made on the server as far as a test needs, the game's entry recorded
// instead of run, and the game's modal box read and closed like a player.
#include <string>
#include <vector>

#include "common/popups/HLModelViewDisplayManager.h"
#include "engine/labels/CCLabelTTF.h"
#include "net/session/TelCom.h"
#include "tests/cards/CardsFixture.h"

namespace startupscreen {

class StartupScreenTest : public cardscreen::CardsScreenTest {
protected:
    void SetUp() override {
        CardsScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        // Goldens show every reply's effect from the first frame on.
        setReplyLatency(0);
        TelCom::shared()->setEnterGameHandler([this] { ++entered; });
        service->setActObserver([this](const std::string& act, const JSONNode& params) {
            std::lock_guard<std::mutex> lock(actsLock);
            acts.push_back(act);
            sentParams.push_back(params.duplicate());
        });
    }
    void TearDown() override {
        service->setActObserver(nullptr);
        CardsScreenTest::TearDown();
    }

    // A player logged in on the server with a nickname and no element yet,
    // its record in the session registry.
    void makeNamedPlayer() {
        ASSERT_EQ(act("user/login").retCode, 0);
        ASSERT_EQ(act("user/setNick", R"({"nick":"测试者"})").retData.find("status").asInt(), 0);
        TelCom::shared()->setUserInfo(act("user/login").retData.find("userData"));
    }

    std::vector<std::string> seenActs() {
        std::lock_guard<std::mutex> lock(actsLock);
        return acts;
    }

    // ---- the modal box ----
    CCNode* modalView() const {
        CCNode* view = HLModelViewDisplayManager::sharedManager()->getCurrentModelView();
        return view && view->getParent() ? view : nullptr;
    }
    std::vector<std::string> modalTexts() const {
        CCNode* view = modalView();
        return view ? labelTexts(view) : std::vector<std::string>();
    }
    static CCNode* labelUnder(CCNode* node, const std::string& text) {
        if (!node)
            return nullptr;
        if (auto* label = dynamic_cast<CCLabelTTF*>(node); label && label->getString() == text)
            return label;
        if (CCArray* children = node->getChildren())
            for (CCObject* child : *children)
                if (CCNode* found = labelUnder(static_cast<CCNode*>(child), text))
                    return found;
        return nullptr;
    }
    // Taps the box's "OK" (not a screen's own OK) and lets it close.
    void closeModal() {
        CCNode* ok = labelUnder(modalView(), "OK");
        ASSERT_NE(ok, nullptr) << "no modal box with an OK is open";
        tap(ok);
        advance(0.5);
    }

    int entered = 0;
    std::mutex actsLock;
    std::vector<std::string> acts;
    std::vector<JSONNode> sentParams;
};

} // namespace startupscreen
