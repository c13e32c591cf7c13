#pragma once
// The popup tests' fixture: the game's 320 x 480 view at content scale 2 on a
// manual clock, the game's generated art linked into a private bundle folder, the
// test fonts, a sound recorder, fingers injected through the GL view bridge in
// GL points (origin bottom-left), and frames stepped with exact times. Each
// test ends with a reset world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/labels/CCLabelTTF.h"
#include "engine/platform/CCGLViewBridge.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCWorldReset.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "tests/engine/TestFiles.h"
#include "tests/support/GeneratedArt.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/HeadlessDirectorTest.h"
#include "tests/support/SoundRecorder.h"

namespace popuptest {

// Counts its call-backs; lets a test see whether it is still alive.
class Listener : public CCObject {
public:
    ~Listener() override {
        if (destroyed)
            *destroyed = true;
    }
    void onFirst(CCObject* sender) {
        calls.push_back("first"), senders.push_back(sender);
        if (alsoLog)
            alsoLog->push_back("first");
    }
    void onSecond(CCObject* sender) { calls.push_back("second"), senders.push_back(sender); }
    void onCall() { calls.push_back("call"); }
    void onNode(CCNode* node) { calls.push_back("node"), senders.push_back(node); }
    std::vector<std::string> calls;
    std::vector<CCObject*> senders;
    bool* destroyed = nullptr;
    std::vector<std::string>* alsoLog = nullptr; // outlives the listener
};

class PopupGLTest : public HeadlessDirectorTest {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 480;

    void SetUp() override {
        testfiles::useTestFonts();
        HeadlessDirectorTest::SetUp();
        ASSERT_TRUE(generatedart::linkInto(folders.bundle()));
        SoundManager::instance()->setOutput(&sound);
        ASSERT_TRUE(start(kWidth, kHeight, contentScale(), 0x304050FF));
        scene = CCScene::node();
        drawFrame(scene);
    }
    void TearDown() override {
        slots().reset();
        ccResetWorld();
        SoundManager::instance()->setOutput(nullptr);
        HeadlessDirectorTest::TearDown();
    }

    // The view's content scale: 2 (the game's size in pixels) unless a test
    // asks for another.
    virtual float contentScale() const { return 2.f; }

    // Frames of 1/30 s until `seconds` have passed (a last shorter frame for
    // the rest), so timed actions land exactly.
    void advance(double seconds) {
        const double frame = 1.0 / 30;
        while (seconds > 1e-9) {
            double step = seconds < frame ? seconds : frame;
            clock.advance(step);
            director->mainLoop();
            seconds -= step;
        }
    }

    // Fingers in GL points (origin bottom-left), as the window reports them.
    static CCTouchSlots& slots() { return CCGLViewBridge::sharedOpenGLView()->getTouchSlots(); }
    void down(CCPoint p, int finger = 1) { slots().touchesBegan({{finger, p.x, kHeight - p.y}}); }
    void move(CCPoint p, int finger = 1) { slots().touchesMoved({{finger, p.x, kHeight - p.y}}); }
    void up(CCPoint p, int finger = 1) { slots().touchesEnded({{finger, p.x, kHeight - p.y}}); }
    void tap(CCPoint p) {
        down(p);
        up(p);
    }
    // The centre of node on screen, GL points.
    static CCPoint centreOf(CCNode* node) {
        const CCSize& size = node->getContentSize();
        return node->convertToWorldSpace(CCPoint(size.width * 0.5f, size.height * 0.5f));
    }

    // Texts of the labels among node's children (not deeper), in child order.
    static std::vector<std::string> labelTexts(CCNode* node) {
        std::vector<std::string> texts;
        if (node && node->getChildren())
            for (CCObject* child : *node->getChildren())
                if (auto* label = dynamic_cast<CCLabelTTF*>(child))
                    texts.push_back(label->getString());
        return texts;
    }
    // The first label found under node, depth first; null when none.
    static CCLabelTTF* findLabel(CCNode* node) {
        if (!node || !node->getChildren())
            return nullptr;
        for (CCObject* child : *node->getChildren()) {
            if (auto* label = dynamic_cast<CCLabelTTF*>(child))
                return label;
            if (CCLabelTTF* deeper = findLabel(static_cast<CCNode*>(child)))
                return deeper;
        }
        return nullptr;
    }

    testfiles::GameFolders folders;
    SoundRecorder sound;
    CCScene* scene = nullptr;
};

} // namespace popuptest
