#pragma once
// The director owns the drawing surface and the frame: the GL view, the window
// size, the content scale and the projection; the stack of scenes; and one frame
// per main-loop call:
//   time step (a negative step becomes 0) -> scheduler tick (skipped while
//   paused) -> clear -> switch to a pending scene -> visit the running scene ->
//   present -> drain the frame's autorelease pool.
// Before the frame the main loop also runs the work that worker threads handed
// to the main thread (CCMainThreadQueue).
//
// Time: the director reads an injectable clock (the wall clock by default; tests
// give it a CCManualClock). A step has no upper bound: after a stall the whole
// gap arrives in one frame, so code that consumes time must never loop once per
// elapsed interval (timers fire at most once per tick, actions clamp to their
// end).
//
// Ownership: the director retains its view, the running scene and every scene
// on its stack. The clock and the frame driver are not owned and must outlive
// their use (give null to go back to the defaults).
//
// One director for the process (sharedDirector), main thread only. Ending it
// (popping the last scene, or end()) purges, at the next main-loop call, the
// action manager, the scheduler and the notification centre (and the caches and
// settings store as they exist), and releases the view.
#include <vector>

#include "engine/platform/CCClock.h"
#include "engine/support/CCGeometry.h"
#include "engine/support/CCMutableArray.h"
#include "engine/support/CCObject.h"

class CCFrameDriver;
struct CCFramePixels;
class CCGLView;
class CCNode;
class CCScene;

typedef enum {
    kCCDirectorProjection2D = 0,
    kCCDirectorProjection3D = 1,
    kCCDirectorProjectionCustom = 2,
    kCCDirectorProjectionDefault = kCCDirectorProjection3D,
} ccDirectorProjection;

typedef enum {
    kCCDeviceOrientationPortrait = 0,
} ccDeviceOrientation;

// Applies a projection of the game's own when the director's projection is custom.
class CCProjectionProtocol : public CCObject {
public:
    virtual void updateProjection() = 0;
};

class CCDirector : public CCObject {
public:
    static CCDirector* sharedDirector();

    // Start values; pushes the first autorelease pool.
    virtual bool init();
    // Display-link side; bodies in CCDisplayLinkDirector.
    virtual void setAnimationInterval(double seconds) {}
    virtual void stopAnimation() {}
    virtual void startAnimation() {}
    virtual void mainLoop() {}

    // ---- surface ----
    CCGLView* getOpenGLView() const { return m_pobOpenGLView; }
    // Takes the view (retained), reads its size, sets the GL defaults.
    void setOpenGLView(CCGLView* view);
    // Blending on, depth test on, the projection applied again, clear colour black.
    void setGLDefaultValues();
    // On: blend with one, one minus source alpha.
    void setAlphaBlending(bool on);
    // On: clear depth 1, depth test with less-or-equal.
    void setDepthTest(bool on);
    void setProjection(ccDirectorProjection projection);
    ccDirectorProjection getProjection() const { return m_eProjection; }
    // Re-reads the view size and applies the projection again (after a layout).
    void reshapeProjection();
    // Nothing draws the frame rate; kept for the application's set-up.
    void setDisplayFPS(bool display) { m_bDisplayFPS = display; }
    bool isDisplayFPS() const { return m_bDisplayFPS; }
    // Retained by the director; released when it ends.
    void setProjectionDelegate(CCProjectionProtocol* delegate);
    // On: frames still move the clock, the actions and the scenes on, but draw
    // nothing until someone reads the picture (readFrame) or the view waits to
    // capture the next frame (CCGLView::captureNextFrame), whose picture is then
    // the one every-frame drawing would show. For headless runs nobody watches:
    // a software rasteriser drawing every unseen frame is most of their time.
    // Off again at the world reset.
    void setDrawsOnDemand(bool onDemand) { m_bDrawsOnDemand = onDemand; }
    bool drawsOnDemand() const { return m_bDrawsOnDemand; }
    // Draws the running scene as it stands, without moving time on, and
    // presents it.
    void drawFrameNow();
    // The picture on the view; drawn first when frames are drawn on demand.
    bool readFrame(CCFramePixels* out);

    // ---- time ----
    // Null: the wall clock.
    void setClock(CCClock* clock);
    CCClock* getClock() const { return m_pClock; }
    // Null: none (the director then only keeps the interval).
    void setFrameDriver(CCFrameDriver* driver) { m_pFrameDriver = driver; }
    CCFrameDriver* getFrameDriver() const { return m_pFrameDriver; }
    double getAnimationInterval() const { return m_dAnimationInterval; }
    // The last frame's time step, seconds.
    float getDeltaTime() const { return m_fDeltaTime; }
    void setNextDeltaTimeZero(bool zero) { m_bNextDeltaTimeZero = zero; }
    unsigned int getTotalFrames() const { return m_uTotalFrames; }
    bool isPaused() const { return m_bPaused; }

    // ---- size, scale and coordinates ----
    // Points.
    CCSize getWinSize() const { return m_obWinSizeInPoints; }
    // Points times the content scale.
    CCSize getWinSizeInPixels() const;
    CCSize getDisplaySizeInPixels() const { return m_obWinSizeInPixels; }
    float getContentScaleFactor() const { return m_fContentScaleFactor; }
    void setContentScaleFactor(float scale);
    void updateContentScaleFactor();
    // Switches to content scale 2 (on) or 1 (off) when the screen allows it.
    bool enableRetinaDisplay(bool on);
    bool isRetinaDisplay() const { return m_bRetinaDisplay; }
    bool isContentScaleSupported() const { return m_bIsContentScaleSupported; }
    // The eye distance at which a 60-degree field of view shows the window.
    float getZEye() const;
    // View coordinates (top-left origin) to GL coordinates (bottom-left) and back.
    CCPoint convertToGL(const CCPoint& point) const;
    CCPoint convertToUI(const CCPoint& point) const;
    ccDeviceOrientation getDeviceOrientation() const { return kCCDeviceOrientationPortrait; }

    // ---- scenes ----
    // While a transition runs, a push, replace, pop or stack replace waits for
    // its hand-over and is then made in the order asked, in the frame the
    // transition's incoming scene comes: a scene change asked for during a
    // fade always reaches the screen, and the fade's end never puts its own
    // incoming scene back over it.
    // The first scene; starts the animation.
    void runWithScene(CCScene* scene);
    // Covers the running scene, which stays on the stack (exited, not cleaned up).
    void pushScene(CCScene* scene);
    // Replaces the top of the stack; the old scene is exited and cleaned up at
    // the switch. The stack must not be empty.
    void replaceScene(CCScene* scene);
    // Replaces the whole stack with the scene: the scenes beneath the top are
    // cleaned up and let go at once, the top is replaced as by replaceScene.
    // For leaving a chain of pushed screens for good.
    void replaceSceneStack(CCScene* scene);
    // Drops the top; with the stack empty the director ends at the next frame.
    void popScene();
    // For the running transition alone: puts its incoming scene in its place
    // at once, ahead of any scene change waiting for it.
    void endTransition(CCScene* incoming);
    // Ends the director at the next main-loop call.
    void end() { m_bPurgeDirectorInNextLoop = true; }
    CCScene* getRunningScene() const { return m_pRunningScene; }
    bool isSendCleanupToScene() const { return m_bSendCleanupToScene; }
    unsigned int getSceneCount() const { return m_pobScenesStack->count(); }
    // A node drawn over every scene; retained by the director.
    CCNode* getNotificationNode() const { return m_pNotificationNode; }
    void setNotificationNode(CCNode* node);

    // ---- frame ----
    // One frame (steps 1 to 12 of the frame order above, without the drain).
    void drawScene();
    void calculateDeltaTime();
    // Frames every 0.25 s and no timers, updates or actions until resume.
    void pause();
    // The interval from before the pause; the next step counts from now.
    void resume();
    // Textures only the cache holds are dropped (on a memory warning).
    void purgeCachedData();
    // Ends the director: scenes exited, cleaned up and released, singletons
    // purged, the view released.
    void purgeDirector();

    // The world reset (engine/support/CCWorldReset.h), in two steps: first the
    // scenes, the notification node and the view go (as purgeDirector, at
    // once); last the director's settings go back to their start values
    // (clock, frame driver, interval, content scale, projection).
    static void purgeSharedDirectorScenes();
    static void purgeSharedDirectorSettings();

protected:
    CCDirector() = default;
    void setNextScene();
    // A scene change waiting for the running transition's hand-over.
    enum class SceneChange { Push, Replace, ReplaceStack, Pop };
    // True (and the change kept, its scene retained) while a transition runs.
    bool waitsForTransition(SceneChange change, CCScene* scene);
    // The waiting changes, made now that no transition runs.
    void makeWaitingChanges();
    void dropWaitingChanges();
    // Reads the clock into *out; false when it cannot be read.
    bool readClock(cc_timeval* out);
    void applyProjectionKind(ccDirectorProjection projection);
    virtual void restartAnimationState() {}
    // After a frame drawn on demand was presented or read: an empty frame
    // begun, so the GL driver frees the textures the drawn one held.
    void releaseDrawnFrame();

    bool m_bPurgeDirectorInNextLoop = false;
    CCGLView* m_pobOpenGLView = nullptr;
    double m_dAnimationInterval = 1.0 / 60;
    double m_dOldAnimationInterval = 1.0 / 60;
    bool m_bDisplayFPS = false;
    bool m_bPaused = false;
    bool m_bDrawsOnDemand = false;
    unsigned int m_uTotalFrames = 0;
    unsigned int m_uFrames = 0;
    CCScene* m_pRunningScene = nullptr;
    CCScene* m_pNextScene = nullptr; // held by the stack, not by this field
    bool m_bSendCleanupToScene = false;
    CCMutableArray<CCScene*>* m_pobScenesStack = nullptr;
    std::vector<std::pair<SceneChange, CCScene*>> m_waitingChanges; // scenes retained
    cc_timeval m_tLastUpdate;
    float m_fDeltaTime = 0.f;
    bool m_bNextDeltaTimeZero = false;
    ccDirectorProjection m_eProjection = kCCDirectorProjectionDefault;
    CCSize m_obWinSizeInPoints;
    CCSize m_obWinSizeInPixels;
    float m_fContentScaleFactor = 1.f;
    CCNode* m_pNotificationNode = nullptr;
    CCProjectionProtocol* m_pProjectionDelegate = nullptr;
    bool m_bIsContentScaleSupported = false;
    bool m_bRetinaDisplay = false;
    CCClock* m_pClock = nullptr;
    CCFrameDriver* m_pFrameDriver = nullptr;
};

// The director of the game: its main loop is driven at the animation interval
// by a frame driver. While the animation is stopped main-loop calls draw nothing.
class CCDisplayLinkDirector : public CCDirector {
public:
    CCDisplayLinkDirector() = default;

    void setAnimationInterval(double seconds) override;
    void stopAnimation() override;
    void startAnimation() override;
    // Purge (when ended), else: main-thread work, then a frame and the pool
    // drain unless the animation is stopped.
    void mainLoop() override;
    bool isAnimationStopped() const { return m_bInvalid; }

protected:
    void restartAnimationState() override;

private:
    bool m_bInvalid = false;
};

// The director's content scale, for code that converts points and pixels.
#define CC_CONTENT_SCALE_FACTOR() CCDirector::sharedDirector()->getContentScaleFactor()
