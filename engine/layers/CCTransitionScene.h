#pragma once
// A scene that holds the outgoing and the incoming scene and animates from
// one to the other before the director switches to the incoming one. Hand it
// to CCDirector::replaceScene or pushScene like any scene.
//
// Life of a transition: made while a scene runs (it retains the running scene
// as the outgoing one and the incoming scene; made while another transition
// runs, the scene that one hands over to is the outgoing one, and the
// director holds the new one back until that hand-over); the next frame
// enters it, and through it the incoming scene; its animation ends in
// finish(), which schedules setNewScene for the next tick; setNewScene
// replaces the transition by the incoming scene (CCDirector::endTransition,
// ahead of any scene change asked for meanwhile); the frame after that exits and cleans up
// the transition, which exits the outgoing scene (and cleans it up when the
// transition came by a replace) and finishes the incoming scene's entrance.
// A transition told to let the outgoing scene leave once it is hidden exits
// it then instead (letOutgoingLeaveWhenHidden).
//
// Touches: from the moment a transition is made until it hands over, no touch
// reaches any layer. A transition that never runs (a second scene change in
// the same frame replaced it) gives the touches back when it is destroyed;
// touch input is on again once no transition holds it.
#include <functional>

#include "engine/nodes/CCScene.h"
#include "engine/touch/CCTouchHold.h"

class CCActionInterval;

class CCTransitionScene : public CCScene {
public:
    ~CCTransitionScene() override;

    // duration in seconds. False (and touches untouched) without a scene, when
    // no scene runs, or when the scene is the one running.
    virtual bool initWithDuration(float duration, CCScene* scene);
    // Which scene draws on top; the default puts the incoming one there.
    virtual void sceneOrder() { m_bIsInSceneOnTop = true; }

    bool isTransition() const override { return true; }
    CCScene* getSceneAfterTransition() override {
        return m_pInScene ? m_pInScene->getSceneAfterTransition() : this;
    }
    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void draw() override;

    // The animation is over: both scenes are put back to rest (visible
    // incoming, hidden outgoing, at the origin, unscaled, unrotated, cameras
    // restored) and the hand-over is scheduled for the next tick.
    void finish();
    // Incoming scene shown, outgoing scene hidden (the fade's midpoint).
    void hideOutShowIn();
    // The outgoing scene leaves once it is hidden (hideOutShowIn) instead of
    // when the transition ends: it exits, is cleaned up when the transition
    // replaces it, and is let go, so what only it held can go before the
    // incoming scene is filled; whenGone runs right after that (within the
    // same tick, outside the action that hid the scene). A transition with no
    // midpoint lets it leave when it finishes.
    void letOutgoingLeaveWhenHidden(std::function<void()> whenGone);

    CCScene* getInScene() const { return m_pInScene; }
    CCScene* getOutScene() const { return m_pOutScene; }
    float getDuration() const { return m_fDuration; }

protected:
    // Replaces this transition by the incoming scene; touches come back.
    void setNewScene(float dt);
    // The outgoing scene exits and goes (letOutgoingLeaveWhenHidden).
    void leaveOutgoing(float dt);

    CCScene* m_pInScene = nullptr;
    CCScene* m_pOutScene = nullptr;
    float m_fDuration = 0.f;
    bool m_bIsInSceneOnTop = true;
    bool m_bIsSendCleanupToScene = false;

private:
    // Keeps touch input off from the start until the incoming scene runs (or
    // this transition goes).
    CCTouchHold m_touchHold;
    bool m_bOutgoingLeavesWhenHidden = false;
    std::function<void()> m_whenOutgoingGone;
};

// A transition whose motion can be eased.
class CCTransitionEaseScene {
public:
    virtual ~CCTransitionEaseScene() = default;
    virtual CCActionInterval* easeActionWithAction(CCActionInterval* action) = 0;
};
