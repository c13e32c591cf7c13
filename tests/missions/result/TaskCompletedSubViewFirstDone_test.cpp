// The first-completion state on its own, on the manual clock: when it shows,
// how long it stays locked, and the tutorial step it moves on at 3.48 s even
// when a tap ended it before.
#include "game/tutorial/Novice.h"
#include "engine/layers/CCLayer.h"
#include "engine/nodes/CCScene.h"
#include "game/missions/MissionResultInfo.h"
#include "missions/result/TaskCompletedSubViewFirstDone.h"
#include "missions/result/TaskCompletedSubViewStateDelegate.h"
#include "net/session/TelCom.h"
#include "tests/support/ScreenTest.h"

namespace {

struct Delegate : TaskCompletedSubViewStateDelegate {
    void onStateViewFinished() override { ++finished; }
    void showNewCard(int, int) override {}
    int finished = 0;
};

class FirstDoneGLTest : public ScreenTest {
protected:
    // A state on an empty scene for a result record; started.
    TaskCompletedSubViewFirstDone* startState(const char* record) {
        CCScene* scene = CCScene::node();
        m_content = CCLayer::node();
        scene->addChild(m_content);
        show(scene);
        MissionResultInfo* result = MissionResultInfo::create(*JSONNode::parse(record));
        m_state = new TaskCompletedSubViewFirstDone(result, m_content, &m_delegate);
        m_state->start();
        return m_state;
    }
    void TearDown() override {
        if (m_state)
            m_state->release();
        ScreenTest::TearDown();
    }
    void tutorialAt(int mainStep, int singleStep) {
        JSONNode record = JSONNode::object();
        record.push_back("userInfo_missionIdx", JSONNode(mainStep));
        TelCom::shared()->setUserInfo(record);
        Novice::purge();
        Novice::sharedNovice()->setSingleStep(singleStep);
    }

    CCLayer* m_content = nullptr;
    TaskCompletedSubViewFirstDone* m_state = nullptr;
    Delegate m_delegate;
};

TEST_F(FirstDoneGLTest, WithoutASeriesRewardItEndsInsideStartAndDrawsNothing) {
    for (const char* record : {R"({"tasks":[],"cards":[],"otherReward":{"helppt":3}})",
                               R"({"tasks":[],"cards":[],"helper":{}})", R"({"otherReward":5})"}) {
        m_delegate.finished = 0;
        if (m_state)
            m_state->release();
        startState(record);
        EXPECT_EQ(m_delegate.finished, 1) << record;
        EXPECT_EQ(m_content->getChildrenCount(), 0u) << record;
    }
}

TEST_F(FirstDoneGLTest, LockedUntilItsUnlockAndTheTutorialMovesOnAtItsTime) {
    tutorialAt(6, 8);
    startState(R"({"tasks":[],"cards":[],"otherReward":{"series":0,"helppt":0}})");
    advance(2.3);
    EXPECT_NE(findLabel("+0"), nullptr) << "a reward of 0 still shows";
    m_state->onTouch();
    advance(0.7);
    m_state->onTouch();
    EXPECT_EQ(m_delegate.finished, 0) << "locked until 3.08 s";
    advance(0.2);
    m_state->onTouch();
    EXPECT_EQ(m_delegate.finished, 1);
    EXPECT_EQ(m_content->getChildrenCount(), 0u) << "banner, texts and icon leave at once";
    EXPECT_TRUE(Novice::sharedNovice()->isStep(6, 8));
    // Five chained timers, each a frame late on the manual clock.
    advance(0.5);
    EXPECT_TRUE(Novice::sharedNovice()->isStep(6, 9)) << "moved on at 3.48 s";
    EXPECT_EQ(sounds().back(), "effect 60.mp3");
}

} // namespace
