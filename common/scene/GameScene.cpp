#include "common/scene/GameScene.h"

#include <GLES/gl.h>

#include "common/GameLayerHooks.h"
#include "common/header/Userinfo.h"
#include "common/scene/AutoNotice.h"
#include "common/scene/LeftArtRelease.h"
#include "common/pages/Navigator.h"
#include "common/pages/NavigatorDetailView.h"
#include "common/pages/NavigatorMenu.h"
#include "common/pages/NavigatorViewGroup.h"
#include "common/pages/SwallowTouchesLayer.h"
#include "common/widgets/ScreenUtilities.h"
#include "common/widgets/ZTMarquee.h"
#include "engine/director/CCDirector.h"
#include "engine/layers/CCTransitionFade.h"
#include "engine/nodes/CCScene.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "net/resources/ResourceUpdate.h"

namespace {

constexpr int kSavedBattleInProgress = 3;
constexpr int kSavedBattleCleared = 1;

CCSprite* pictureSprite(const char* name) {
    const std::string path = getResourcePath(name);
    CCSprite* sprite = CCSprite::spriteWithFile(path.c_str());
    if (!sprite)
        CCLOGERROR("GameScene: the picture %s cannot be loaded; the menus show without it", name);
    return sprite;
}

// A frame piece of the menu side: anchor and position in pixels.
void addFramePiece(CCNode* root, const char* name, bool flipped, const CCPoint& anchor, const CCPoint& at) {
    CCSprite* piece = pictureSprite(name);
    if (!piece)
        return;
    piece->setFlipX(flipped);
    piece->setAnchorPoint(anchor);
    piece->setPositionInPixels(at);
    root->addChild(piece, 1);
}

void fadeTo(CCScene* scene) {
    if (!scene)
        return;
    CCDirector* director = CCDirector::sharedDirector();
    CCScene* next =
        CCTransitionFade::transitionWithDuration(GameScene::kFadeSeconds, scene, ccColor3B{0, 0, 0});
    if (!next)
        next = scene;
    if (director->getRunningScene())
        director->replaceScene(next);
    else
        director->runWithScene(next);
}

// A battle was in progress when the game stopped, and no tutorial runs (the
// tutorial never resumes its battles).
bool battleWaitsToResume() {
    return gameSavedBattleState() == kSavedBattleInProgress && !gameTutorialActive();
}

} // namespace

GameScene* GameScene::create() {
    GameScene* layer = new GameScene();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

CCScene* GameScene::scene() {
    CCScene* scene = CCScene::node();
    GameScene* layer = create();
    if (!scene || !layer)
        return nullptr;
    scene->addChild(layer);
    return scene;
}

GameScene::~GameScene() {
    // Menus replaced without leave() must not leave the header pointing at
    // their marquee.
    if (Userinfo::hasSharedUserinfo() && Userinfo::sharedUserinfo()->getTipMarquee() == m_marquee)
        Userinfo::sharedUserinfo()->setTipMarquee(nullptr);
}

bool GameScene::init() {
    if (!CCLayer::init())
        return false;
    setAnchorPoint(CCPoint(0, 0));
    setPositionInPixels(0, 0);
    const float scale = CC_CONTENT_SCALE_FACTOR();
    setScale(isPad() ? scale : scale * 0.5f);
    Navigator::shared()->setGameScene(this);
    buildBackground();
    buildNavigator();
    schedule(schedule_selector(GameScene::onStartCheck));
    return true;
}

void GameScene::buildBackground() {
    m_rootNode = CCNode::node();
    addChild(m_rootNode, 1, kRootNodeTag);

    if (CCSprite* background = pictureSprite("public_main_bg_big.jpg")) {
        background->setAnchorPoint(CCPoint(0, 0));
        background->setPositionInPixels(0, 0);
        background->setBlendFunc(ccBlendFunc{GL_ONE, GL_ZERO}); // opaque: no blending
        m_rootNode->addChild(background, -2, kBackgroundTag);
    }

    Userinfo* header = Userinfo::sharedUserinfo();
    header->attachTo(m_rootNode);

    addFramePiece(m_rootNode, "public_frame1.png", false, CCPoint(0, 1), CCPoint(0, 892));
    addFramePiece(m_rootNode, "public_frame1.png", true, CCPoint(1, 1), CCPoint(640, 892));
    addFramePiece(m_rootNode, "public_frame2.png", false, CCPoint(0, 0), CCPoint(0, 96));
    addFramePiece(m_rootNode, "public_frame2.png", true, CCPoint(1, 0), CCPoint(640, 96));

    m_tabBarLayer = CCNode::node();
    m_tabBarLayer->setAnchorPoint(CCPoint(0, 0));
    m_rootNode->addChild(m_tabBarLayer, 1, kTabBarLayerTag);
    m_topLayer = CCNode::node();
    m_rootNode->addChild(m_topLayer, 2, kTopLayerTag);
    m_viewContainer = CCNode::node();
    m_rootNode->addChild(m_viewContainer, 0, kViewContainerTag);

    const std::string marqueeBackground = getResourcePath("pubic_input_systembox.png");
    m_marquee = ZTMarquee::create(marqueeBackground.c_str());
    if (m_marquee) {
        m_marquee->setAnchorPoint(CCPoint(0.5f, 1));
        m_marquee->setPositionInPixels(320, 172);
        m_tabBarLayer->addChild(m_marquee, 1);
    } else {
        CCLOGERROR("GameScene: the notice marquee cannot be made; tips are not shown");
    }
    header->setTipMarquee(m_marquee);
}

void GameScene::buildNavigator() {
    Navigator* navigator = Navigator::shared();
    navigator->setViewContainer(m_viewContainer);
    navigator->setup();
    m_tabBar = NavigatorMenu::create(this);
    if (m_tabBar) {
        m_tabBarLayer->addChild(m_tabBar);
        // The tip marquee lies over the bar's top edge; a tap on it is no tab.
        m_tabBar->setCoveringNode(m_marquee);
    } else
        CCLOGERROR("GameScene: the tab bar cannot be made");
}

CCScene* GameScene::startScene() {
    if (battleWaitsToResume()) {
        // A saved battle that cannot be played has been dropped by now, and
        // its reader has said why.
        if (MissionInfo* mission = gameResumeSavedMission()) {
            if (CCScene* battle = gameBattleScene(mission)) {
                setAutoNoticeAllowed(false);
                return battle;
            }
            CCLOGERROR("GameScene: the saved battle cannot be made; the menus come instead");
        }
    }
    return scene();
}

void GameScene::onStartCheck(float) {
    unschedule(schedule_selector(GameScene::onStartCheck));
    gameResumeSavedMission();
    MissionInfo* current = gameCurrentMission();
    if (battleWaitsToResume() && current) {
        schedule(schedule_selector(GameScene::onResumeBattleTimer), kResumeDelay);
        return;
    }
    // No battle on disk, but a begin the server may have charged for: its
    // battle is asked for again.
    const int saved = gameSavedBattleState();
    if (saved != kSavedBattleInProgress && saved != kSavedBattleCleared && !gameTutorialActive() &&
        gameBeginSentTaskAgain())
        return;
    if (gameSavedBattleState() == kSavedBattleInProgress && gameTutorialActive()) {
        // A tutorial battle is never resumed; the lesson begins it anew. What
        // it left must not come back: not its board in the next battle, not
        // the battle itself at a later start.
        gameDiscardSavedBattle();
        return;
    }
    if (gameSavedBattleState() != kSavedBattleCleared || !current)
        return;
    // The battle was won but its result was never shown: show it now, with
    // the tutorial back at the steps it had when the battle ended.
    gameRestoreTutorialSteps();
    NavigatorViewGroup* group = Navigator::exists() ? Navigator::shared()->currentGroup() : nullptr;
    NavigatorView* page = group ? group->topView() : nullptr;
    if (!page) {
        CCLOGERROR("GameScene: no page to show the saved task result over");
        return;
    }
    if (NavigatorDetailView* view = gameTaskResultView(current, page))
        view->show();
}

void GameScene::onResumeBattleTimer(float) {
    unschedule(schedule_selector(GameScene::onResumeBattleTimer));
    enterBattle(gameResumeSavedMission());
}

void GameScene::returnToMenus() {
    releaseUnusedArt();
    CCDirector* director = CCDirector::sharedDirector();
    CCScene* menus = CCScene::node();
    CCTransitionFade* fade =
        director->getRunningScene()
            ? CCTransitionFade::transitionWithDuration(kFadeSeconds, menus, ccColor3B{0, 0, 0})
            : nullptr;
    if (!fade) {
        fadeTo(scene());
        return;
    }
    // The menus are made once the scene left has gone, hidden at the fade's
    // midpoint: the two never stand in memory together.
    fade->letOutgoingLeaveWhenHidden([menus] {
        releaseUnusedArt();
        if (GameScene* layer = create())
            menus->addChild(layer);
        else
            CCLOGERROR("GameScene: the menus cannot be made");
    });
    director->replaceScene(fade);
}

bool GameScene::enterBattle(MissionInfo* mission) {
    // What the menus no longer show goes before the battle's art comes.
    releaseUnusedArt();
    CCScene* battle = gameBattleScene(mission);
    if (!battle)
        return false;
    // The battle scene is made before the menus go, so a battle that cannot
    // be made leaves the player on working menus.
    battle->retain();
    leave();
    fadeTo(battle);
    battle->release();
    return true;
}

SwallowTouchesLayer* GameScene::createTouchBlocker() {
    SwallowTouchesLayer* blocker = SwallowTouchesLayer::create();
    if (blocker) {
        blocker->setPriority(kLeaveBlockerPriority);
        blocker->setContentSize(CCSize(0, 0));
    }
    return blocker;
}

void GameScene::leave() {
    if (CCScene* running = CCDirector::sharedDirector()->getRunningScene()) {
        if (SwallowTouchesLayer* blocker = createTouchBlocker())
            running->addChild(blocker);
    }
    if (Userinfo::hasSharedUserinfo())
        Userinfo::sharedUserinfo()->setTipMarquee(nullptr);
    Userinfo::purgeUserinfo();
    Navigator::purge();
    releaseUnusedArt();
}

void GameScene::onEnterTransitionDidFinish() {
    CCLayer::onEnterTransitionDidFinish();
    releaseUnusedArtOnNextTick();
}
