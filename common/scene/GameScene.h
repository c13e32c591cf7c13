#pragma once
// GameScene: the root layer of every menu screen. It draws the menu side's
// fixed frame (background, frame pieces, the player header, the system-notice
// marquee), holds the node the six tabs' pages live in, the layer of
// full-screen detail views and the tab bar, and sets up the Navigator.
//
// It also decides, right after login, whether the game resumes an interrupted
// battle instead of showing the menus (startScene, and once on screen
// onStartCheck), and it makes the scene changes between the menus and the
// battle: into the battle (enterBattle), back to the menus (returnToMenus),
// and the clean-up before the menus are left (leave), which ends the header
// and the navigator; the next GameScene makes both again. Around every such
// change the art of the screen left is let go: what nothing shows before the
// next scene is made, what its sprites showed once the next scene is in.
//
// The battle scene, the mission to resume and the task result view belong to
// the game layer above: they come through GameLayerHooks.
//
// Node tree (tags): the layer > root node (1) > background (-2), view
// container (0), tab-bar layer (1: marquee and tab bar), top layer (2: detail
// views), the header (z 4) and four frame pieces. Positions are pixels of the
// 640 x 960 design. Main thread only.
#include "engine/layers/CCLayer.h"

class CCScene;
class MissionInfo;
class NavigatorMenu;
class SwallowTouchesLayer;
class ZTMarquee;

class GameScene : public CCLayer {
public:
    enum {
        kRootNodeTag = 1,
        kBackgroundTag = -2,
        kViewContainerTag = 0,
        kTabBarLayerTag = 1,
        kTopLayerTag = 2,
    };
    // The blocker that leave() puts over everything during the fade.
    static constexpr int kLeaveBlockerPriority = -9999;
    static constexpr float kFadeSeconds = 1.0f;
    // How long the menus show before an interrupted battle resumes.
    static constexpr float kResumeDelay = 0.2f;

    // A new autoreleased layer, built; null when the layer cannot initialise.
    static GameScene* create();
    // A new scene holding a new GameScene (null when it cannot be made).
    static CCScene* scene();
    // The first scene after login: the battle of the saved mission when a
    // battle was in progress, no tutorial runs and the mission can be resumed;
    // else the menus.
    static CCScene* startScene();
    // Replaces the running scene with new menus through a 1 s fade; the menus
    // are made at its midpoint, once the scene left has gone.
    static void returnToMenus();
    // leave(), then the battle of the mission through a 1 s fade. False (and
    // nothing left or changed, logged) when no battle scene can be made.
    static bool enterBattle(MissionInfo* mission);
    // Before every scene change away from the menus: a blocker that swallows
    // every touch on the running scene, the header's marquee cleared, the
    // header and the navigator purged, and the art nothing shows let go
    // (releaseUnusedArt, LeftArtRelease.h).
    static void leave();
    // An autoreleased blocker of size zero at priority -9999.
    static SwallowTouchesLayer* createTouchBlocker();

    ~GameScene() override;
    bool init() override;

    CCNode* getRootNode() const { return m_rootNode; }
    CCNode* getViewContainer() const { return m_viewContainer; }
    CCNode* getTopLayer() const { return m_topLayer; }
    CCNode* getTabBarLayer() const { return m_tabBarLayer; }
    NavigatorMenu* getTabBar() const { return m_tabBar; }
    ZTMarquee* getMarquee() const { return m_marquee; }

    // Once the menus are in, the art of the screen that was left goes.
    void onEnterTransitionDidFinish() override;

    // Runs once, on the first tick after the layer is on screen.
    void onStartCheck(float dt);
    void onResumeBattleTimer(float dt);

private:
    GameScene() = default;
    void buildBackground();
    void buildNavigator();

    NavigatorMenu* m_tabBar = nullptr;
    CCNode* m_tabBarLayer = nullptr;
    CCNode* m_viewContainer = nullptr;
    CCNode* m_topLayer = nullptr;
    CCNode* m_rootNode = nullptr;
    ZTMarquee* m_marquee = nullptr;
};
