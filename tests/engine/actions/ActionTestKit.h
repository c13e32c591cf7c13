#pragma once
// Shared pieces of the action tests: a frame clock that ticks the scheduler
// (and with it the action manager) with exact time steps, an action that
// writes every start, update and stop into a journal, a node with the colour
// protocol, and a call-back receiver.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/actions/CCAction.h"
#include "engine/actions/CCActionManager.h"
#include "engine/director/CCScheduler.h"
#include "engine/nodes/CCNode.h"
#include "engine/nodes/CCProtocols.h"
#include "engine/support/CCAutoreleasePool.h"

namespace actiontest {

// "<name>:start", "<name>:<t>" (printed with %g) and "<name>:stop", in order.
inline std::vector<std::string>& journal() {
    static std::vector<std::string> entries;
    return entries;
}

// An interval action that only writes its calls into the journal. Its copy
// and its reverse (named "<name>~") write under their own names.
class Recorder : public CCActionInterval {
public:
    Recorder(std::string name, float duration) : m_name(std::move(name)) { initWithDuration(duration); }
    static Recorder* make(const std::string& name, float duration) {
        auto* recorder = new Recorder(name, duration);
        recorder->autorelease();
        return recorder;
    }
    CCObject* copyWithZone(CCZone*) override {
        auto* copy = new Recorder(m_name, m_fDuration);
        CCZone base(copy);
        CCActionInterval::copyWithZone(&base);
        return copy;
    }
    void startWithTarget(CCObject* target) override {
        journal().push_back(m_name + ":start");
        CCActionInterval::startWithTarget(target);
    }
    void update(float t) override {
        char text[32];
        std::snprintf(text, sizeof(text), ":%g", t);
        journal().push_back(m_name + text);
    }
    void stop() override {
        journal().push_back(m_name + ":stop");
        CCActionInterval::stop();
    }
    CCActionInterval* reverse() override { return make(m_name + "~", m_fDuration); }

private:
    std::string m_name;
};

// A node with a colour and an opacity, as sprites and labels have.
class ColorNode : public CCNode, public CCRGBAProtocol {
public:
    static ColorNode* make(ccColor3B color, unsigned char opacity) {
        auto* node = new ColorNode();
        node->m_color = color;
        node->m_opacity = opacity;
        node->autorelease();
        return node;
    }
    void setColor(const ccColor3B& color) override { m_color = color; }
    const ccColor3B& getColor() override { return m_color; }
    unsigned char getOpacity() override { return m_opacity; }
    void setOpacity(unsigned char opacity) override { m_opacity = opacity; }
    void setIsOpacityModifyRGB(bool) override {}
    bool getIsOpacityModifyRGB() override { return false; }

private:
    ccColor3B m_color = ccWHITE;
    unsigned char m_opacity = 255;
};

// Receives call-backs and writes them into the journal.
class Receiver : public CCObject {
public:
    void call() { journal().push_back("call"); }
    void callNode(CCNode* node) {
        journal().push_back("callNode");
        nodes.push_back(node);
    }
    void callObject(CCObject* object) {
        journal().push_back("callObject");
        objects.push_back(object);
    }
    void callData(void* data) {
        journal().push_back("callData");
        datas.push_back(data);
    }
    std::vector<CCNode*> nodes;
    std::vector<CCObject*> objects;
    std::vector<void*> datas;
};

// One row of a stepping table: an action run on a ColorNode prepared by
// `prepare`, the frame times, what the test observes after each frame, and
// the frame after which the action is done (0: not within the frames).
struct StepCase {
    const char* name;
    std::function<CCAction*()> make;
    std::function<void(ColorNode*)> prepare;
    std::vector<float> frames;
    std::vector<std::vector<float>> expected;
    size_t doneAfter;
};
inline void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}
inline std::string caseName(const ::testing::TestParamInfo<StepCase>& info) {
    return info.param.name;
}

// Runs actions on running nodes and moves time in exact steps.
class ActionTest : public ::testing::Test {
protected:
    void SetUp() override { journal().clear(); }
    void TearDown() override {
        for (CCNode* node : m_running)
            node->onExit();
        CCActionManager::purgeSharedManager();
        CCScheduler::purgeSharedScheduler();
        CCPoolManager::sharedPoolManager()->pop();
    }

    // One frame of dt seconds: the scheduler ticks, the action manager steps.
    void frame(float dt) { CCScheduler::sharedScheduler()->tick(dt); }

    // A node in a running tree (its actions are not paused), at a position.
    template <class N = CCNode> N* running(N* node, CCPoint position = CCPoint()) {
        node->setPosition(position);
        node->onEnter();
        m_running.push_back(node);
        return node;
    }
    CCNode* runningNode(CCPoint position = CCPoint()) { return running(CCNode::node(), position); }

    // Runs the row's action through CCNode::runAction and compares what
    // `observe` reads from the node after every frame.
    void runStepCase(const StepCase& c, const std::function<std::vector<float>(ColorNode*)>& observe) {
        ColorNode* node = running(ColorNode::make(ccWHITE, 255));
        if (c.prepare)
            c.prepare(node);
        CCAction* action = c.make();
        action->retain();
        node->runAction(action);
        size_t doneAt = 0;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            frame(c.frames[i]);
            if (!doneAt && action->isDone())
                doneAt = i + 1;
            std::vector<float> seen = observe(node);
            ASSERT_LT(i, c.expected.size()) << c.name;
            ASSERT_EQ(seen.size(), c.expected[i].size()) << c.name;
            for (size_t k = 0; k < seen.size(); ++k)
                EXPECT_NEAR(seen[k], c.expected[i][k], 1e-4f * std::fmax(1.f, std::fabs(c.expected[i][k])))
                    << c.name << ": frame " << i + 1 << ", value " << k;
        }
        EXPECT_EQ(doneAt, c.doneAfter) << c.name;
        action->release();
    }

    CCActionManager* manager = CCActionManager::sharedManager();

private:
    std::vector<CCNode*> m_running;
};

} // namespace actiontest
