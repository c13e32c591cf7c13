#pragma once
// The result screen's state views as the player meets them: the menu scene on
// the missions tab (header, tab bar and its new-card badge), the result view's
// frame over the page (its background, dimmer and 640 x 730 content layer) and
// one state view on that content layer, against the game server in-process.
//
// ResultFrame stands in for the result view's touch handling: it takes every
// touch at the view's priority and, on release, activates the state's button
// under the finger, else hands the tap to the state's onTouch. Taps are
// injected through the application loop, so the waiting indicator holds them
// as it holds the player's.
#include <GLES/gl.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/pages/NavigatorView.h"
#include "common/scene/GameScene.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/menus/CCMenuItem.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCArray.h"
#include "engine/touch/CCTouch.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "engine/touch/CCTouchTargets.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/MissionResultInfo.h"
#include "game/missions/RoundInfo.h"
#include "game/missions/SoldierInfo.h"
#include "missions/result/TaskCompletedSubViewState.h"
#include "missions/result/TaskCompletedSubViewStateDelegate.h"
#include "net/resources/ResourceUpdate.h"
#include "tests/missions/pages/MissionPagesFixture.h"
#include "tools/game-server/CardRecords.h"

namespace resultstates {

// Counts the ends and, like the result view, lets the state go at its end
// (within finish), so a state that touches itself afterwards is caught.
struct StateRecorder : TaskCompletedSubViewStateDelegate {
    void onStateViewFinished() override {
        ++finished;
        if (release)
            release();
    }
    void showNewCard(int cardId, int index) override { newCards.push_back({cardId, index}); }
    int finished = 0;
    std::vector<std::pair<int, int>> newCards;
    std::function<void()> release;
};

class ResultFrame : public CCLayer, public CCTouchTargets {
public:
    static constexpr int kTouchPriority = -2134;

    static ResultFrame* create() {
        auto* frame = new ResultFrame();
        frame->init();
        frame->autorelease();
        return frame;
    }
    void onEnter() override {
        CCLayer::onEnter();
        CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
    }
    void onExit() override {
        CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
        CCLayer::onExit();
    }
    bool ccTouchBegan(CCTouch*, CCEvent*) override { return true; }
    void ccTouchEnded(CCTouch* touch, CCEvent*) override {
        if (!state)
            return;
        CCMenuItem* button = state->buttonFor(touch);
        state->setTouchedButton(button);
        if (!button) {
            state->onTouch();
            return;
        }
        button->selected();
        button->activate();
    }
    std::vector<CCNode*> touchTargets() override {
        return state ? state->shownButtons() : std::vector<CCNode*>();
    }
    CCNode* touchTargetFor(CCTouch* touch) override { return state ? state->buttonFor(touch) : nullptr; }

    TaskCompletedSubViewState* state = nullptr; // not retained: the test holds it
};

class ResultStatesTest : public missionpages::MissionPagesTest {
protected:
    void SetUp() override {
        MissionPagesTest::SetUp();
        m_recorder.release = [this] {
            if (m_frame)
                m_frame->state = nullptr;
            CC_SAFE_RELEASE_NULL(m_state);
        };
    }
    void TearDown() override {
        if (m_frame)
            m_frame->state = nullptr;
        CC_SAFE_RELEASE_NULL(m_state);
        CC_SAFE_RELEASE_NULL(m_result);
        CC_SAFE_RELEASE_NULL(m_mission);
        MissionPagesTest::TearDown();
    }

    // The menu scene with the result view's frame over the missions page.
    void showResultFrame() {
        showMissionsTab();
        GameScene* game = findNodeOfType<GameScene>(runningScene());
        ASSERT_NE(game, nullptr);
        m_frame = ResultFrame::create();
        game->getTopLayer()->addChild(m_frame);
        if (CCSprite* background =
                CCSprite::spriteWithFile(getResourcePath("public_main_bg_big.jpg").c_str())) {
            background->setBlendFunc(ccBlendFunc{GL_ONE, GL_ZERO});
            background->setAnchorPoint(CCPointZero);
            m_frame->addChild(background, -1);
        }
        const float scale = kContentScale;
        m_frame->addChild(
            CCLayerColor::layerWithColorWidthHeight(ccc4(0, 0, 0, 100), 640 / scale, 960 / scale), 0);
        m_content = CCLayerColor::layerWithColorWidthHeight(ccc4(0, 0, 0, 0), 640 / scale, 730 / scale);
        m_frame->addChild(m_content, 100);
    }

    // A mission whose defeated enemies dropped these cards (kind, level), in
    // order, as many rounds as a wave's enemies need.
    void setDrops(const std::vector<std::pair<int, int>>& drops) {
        std::vector<JSONNode> rounds;
        for (size_t first = 0; first < drops.size() || rounds.empty(); first += RoundInfo::kMostEnemies) {
            JSONNode round = JSONNode::object();
            JSONNode enemies = JSONNode::array(), eggs = JSONNode::array(), exps = JSONNode::array(),
                     coins = JSONNode::array();
            for (size_t i = first; i < std::min(drops.size(), first + RoundInfo::kMostEnemies); ++i) {
                const auto& [cardId, level] = drops[i];
                enemies.push_back(looseCardRecord(missionpages::shippedContent(), 1, 1));
                eggs.push_back(looseCardRecord(missionpages::shippedContent(), cardId, level));
                exps.push_back(JSONNode(10));
                coins.push_back(JSONNode(10));
            }
            round.push_back("card", enemies);
            round.push_back("egg", eggs);
            round.push_back("exp", exps);
            round.push_back("coin", coins);
            rounds.push_back(round);
        }
        setRounds(rounds);
    }
    // The mission's one round, every enemy defeated.
    void setRound(const JSONNode& round) { setRounds({round}); }
    // The mission's rounds, every enemy defeated.
    void setRounds(const std::vector<JSONNode>& rounds) {
        CCArray* infos = CCArray::array();
        for (const JSONNode& round : rounds) {
            if (RoundInfo* info = RoundInfo::createWithJson(round)) {
                for (CCObject* soldier : *info->getSoldiers())
                    static_cast<SoldierInfo*>(soldier)->curHP = 0;
                infos->addObject(info);
            }
        }
        mission()->setRounds(infos);
    }
    MissionInfo* mission() {
        if (!m_mission) {
            m_mission =
                MissionInfo::createWithJson(*JSONNode::parse(R"({"codenum":10001,"type":0,"ports":1})"));
            m_mission->retain();
        }
        return m_mission;
    }
    // The result: the record given ("return" of task/portend), the new user
    // data and level table, and the mission.
    MissionResultInfo* makeResult(const JSONNode& record, const JSONNode& userData = JSONNode::object()) {
        CC_SAFE_RELEASE_NULL(m_result);
        m_result = MissionResultInfo::create(record);
        m_result->retain();
        m_result->setCards(record.find("cards"));
        m_result->setUserData(userData);
        m_result->setHasLevelUp(userData.find("haslvup"));
        m_result->setMission(mission());
        return m_result;
    }
    // The state made as the result view makes it, handed the frame's taps.
    template <class State> State* makeState() {
        auto* state = new State(m_result, m_content, &m_recorder);
        CC_SAFE_RELEASE(m_state);
        m_state = state;
        m_frame->state = state;
        return state;
    }

    // A tap on the state's button with that text; a failure when there is none.
    void tapButton(const std::string& text) {
        ASSERT_NE(m_state, nullptr);
        for (CCObject* object : *m_state->getButtons()) {
            auto* button = static_cast<CCNode*>(object);
            std::vector<std::string> texts = labelTexts(button);
            if (std::find(texts.begin(), texts.end(), text) != texts.end()) {
                tap(button);
                return;
            }
        }
        FAIL() << "no button " << text;
    }
    // A tap on the empty bottom of the screen (over the tab bar, where no
    // state draws).
    void tapAway() { tap(CCPoint(160, 30)); }

    StateRecorder m_recorder;
    ResultFrame* m_frame = nullptr; // a child of the scene
    CCLayerColor* m_content = nullptr;
    TaskCompletedSubViewState* m_state = nullptr;
    MissionResultInfo* m_result = nullptr;
    MissionInfo* m_mission = nullptr;
};

} // namespace resultstates
