/*
 * Creates the battle layer, keeps it reachable through one file-local pointer, and builds its
 * scene graph. A layer is installed and given its session before the first scheduled tick; that
 * tick lays out the nodes, fills the board and starts the fight, so the session must be set by
 * then. Questions about the round go to the session, while the enemy row answers for its own
 * nodes. The coordinate helpers bring points from nested nodes into the root's space, where
 * effects can be placed.
 */
#include "battle/Dragon.h"

#include <climits>
#include <string>

#include "battle/DSceneInfoManager.h"
#include "battle/board/DragonBoardBattle.h"
#include "battle/enemies/DNPCTroopManager.h"
#include "battle/skills/DSkillBattleLive.h"
#include "battle/team/DPlayerTroopManager.h"
#include "common/SoundManager.h"
#include "common/pages/Navigator.h"
#include "common/pages/NavigatorViewGroup.h"
#include "common/scene/LeftArtRelease.h"
#include "common/widgets/ScreenUtilities.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/director/CCDirector.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/nodes/CCScene.h"
#include "engine/sprites/CCSprite.h"
#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCString.h"
#include "engine/support/CCUserSettings.h"
#include "engine/support/CCWorldReset.h"
#include "engine/textures/CCTextureCache.h"
#include "game/battle/BattleSession.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/RoundInfo.h"
#include "game/missions/SoldierInfo.h"
#include "net/json/ReplyNumber.h"
#include "net/resources/ResourceUpdate.h"

namespace {
// Owns one reference, taken in installShared and given back in purge or on replacement. A layer
// can outlive this pointer while its scene still holds it, which is why delayed code asks
// isCurrent.
Dragon* g_dragon = nullptr;
} // namespace

CCScene* Dragon::scene(MissionInfo* mission) {
    // A battle left standing (never left through leave) must not lend its
    // nodes to the new one.
    purge();
    CCScene* scene = CCScene::node();
    Dragon* layer = create();
    if (!scene || !layer)
        return nullptr;
    // The layer from create() is autoreleased, so this gives it a firm owner. The mission follows
    // before the build is scheduled, because buildCombatNodes hands the session to the team.
    installShared(layer);
    layer->setMission(mission);
    layer->scheduleBuild();
    scene->addChild(layer);
    return scene;
}

Dragon* Dragon::sharedDragon() {
    return g_dragon;
}

bool Dragon::noInstance() {
    return g_dragon == nullptr;
}

void Dragon::purge() {
    Dragon* old = g_dragon;
    // Cleared before the release, so anything that runs during the teardown already finds no
    // battle through sharedDragon(). A second purge returns early and leaves the sprite frames
    // alone.
    g_dragon = nullptr;
    if (!old)
        return;
    DragonViewHost::uninstall(old);
    old->release();
    CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFramesFromFile("DragonPics.plist");
}

void Dragon::installShared(Dragon* layer) {
    ccRegisterWorldPurge("Dragon", kCCPurgeScreens, &Dragon::purge);
    // Installing the same layer again must not retain it twice: purge gives back only one
    // reference.
    if (layer == g_dragon)
        return;
    if (layer)
        layer->retain();
    // The new layer is retained and in the pointer before the old one is released, so a destructor
    // running here sees the new battle. The old view host goes before the new one is installed.
    Dragon* old = g_dragon;
    g_dragon = layer;
    if (old) {
        DragonViewHost::uninstall(old);
        old->release();
    }
    if (layer)
        DragonViewHost::install(layer);
}

bool Dragon::isCurrent() const {
    return g_dragon == this && !m_left;
}

Dragon* Dragon::create() {
    Dragon* layer = new Dragon();
    // A failed layer is deleted directly, since it has not been handed to the autorelease pool
    // yet. The destructor therefore has to cope with members that are still null.
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool Dragon::init() {
    if (!CCLayer::init())
        return false;
    if (isPad()) {
        // Anchored at the lower left corner, so doubling the size grows the layer up and to the
        // right instead of around its middle.
        setAnchorPoint(CCPoint(0, 0));
        setPosition(CCPoint(0, 0));
        setScale(2.0f);
    }
    // Every troop of this battle gets its skill list and skill hooks.
    DSkillBattleLive::install();
    m_absentElements = CCArray::array();
    m_absentElements->retain();
    return true;
}

Dragon::~Dragon() {
    DragonViewHost::uninstall(this);
    if (m_session)
        m_session->release();
    if (m_pauseGroup)
        m_pauseGroup->release();
    if (m_absentElements) {
        m_absentElements->removeAllObjects();
        m_absentElements->release();
    }
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
}

void Dragon::setSession(BattleSession* session) {
    if (session)
        session->retain();
    // The new session is retained first, so passing the one already held cannot destroy it in
    // between. A team that exists is told as well; before the build there is none, and it gets the
    // session when created.
    if (m_session)
        m_session->release();
    m_session = session;
    if (m_team)
        m_team->setSession(session);
}

void Dragon::setMission(MissionInfo* mission) {
    setSession(BattleSession::create(mission));
}

MissionInfo* Dragon::getMission() {
    return m_session ? m_session->getMission() : nullptr;
}

void Dragon::resetAbsentElements() {
    // Emptied first, so a repeated reset still leaves exactly five entries.
    m_absentElements->removeAllObjects();
    for (int e = 0; e < 5; ++e)
        m_absentElements->addObject(CCString::stringWithString(std::to_string(e)));
}

void Dragon::removeAbsentElement(int element) {
    const std::string name = std::to_string(element);
    for (unsigned i = 0; i < m_absentElements->count(); ++i) {
        auto* entry = static_cast<CCString*>(m_absentElements->objectAtIndex(i));
        // Compares the text, so element 3 matches the entry "3". Only the first match goes, and
        // returning at once avoids walking on with shifted indexes; an element not listed changes
        // nothing.
        if (name == entry->getCString()) {
            m_absentElements->removeObjectAtIndex(i);
            return;
        }
    }
}

void Dragon::buildCombatNodes() {
    if (m_root)
        return;
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("DragonPics.plist");
    m_root = CCNode::node();
    // Children are laid out in pixels of a 640 by 960 design. At a content scale factor of 2 the
    // root scale is 1; at 1 it is 0.5, which halves the design to 320 by 480.
    m_root->setScale(CC_CONTENT_SCALE_FACTOR() * 0.5f);
    addChild(m_root, kTagRoot, kTagRoot);

    m_teamPanel = CCNode::node();
    m_teamPanel->setPositionInPixels(CCPoint(0, kTeamPanelY));
    m_root->addChild(m_teamPanel, kTagTeamPanel, kTagTeamPanel);

    m_enemyRow = DNPCTroopManager::create();
    m_enemyRow->setPositionInPixels(CCPoint(0, 130));
    m_teamPanel->addChild(m_enemyRow, kTagEnemyRow, kTagEnemyRow);

    // Without the frame the bar's back is left out and m_hpBarBack stays null, so users of
    // getHPBarBack() must allow for that.
    if (CCSpriteFrame* frame = getSpriteFrameWithPlist("blood-bar-bg.png", "DragonPics.plist")) {
        CCSprite* back = CCSprite::spriteWithSpriteFrame(frame);
        back->setAnchorPoint(CCPoint(0, 0));
        back->setPositionInPixels(CCPoint(0, -8));
        m_teamPanel->addChild(back, kTagHPBarBack, kTagHPBarBack);
        m_hpBarBack = back;
    }

    // The size is in points, hence the division: at factor 2 it is 320 by 480. Alpha 0 keeps the
    // layer invisible until flash() fades it in.
    m_flashLayer = CCLayerColor::layerWithColorWidthHeight(
        ccc4(0, 0, 0, 0), 640.f / CC_CONTENT_SCALE_FACTOR(), 960.f / CC_CONTENT_SCALE_FACTOR());
    m_flashLayer->setAnchorPoint(CCPoint(0, 0));
    m_root->addChild(m_flashLayer, kTagFlashLayer, kTagFlashLayer);
    m_dropLayer = CCNode::node();
    m_root->addChild(m_dropLayer, kTagDropLayer, kTagDropLayer);
    m_effectLayer = CCNode::node();
    m_root->addChild(m_effectLayer, kTagEffectLayer, kTagEffectLayer);
    m_comboLayer = CCNode::node();
    m_root->addChild(m_comboLayer, kTagComboLayer, kTagComboLayer);

    // Has to come before the team's setup, as the cards strike their elements from this list; a
    // reset afterwards would bring those entries back.
    resetAbsentElements();
    m_team = DPlayerTroopManager::create(m_session);
    m_team->setPositionInPixels(CCPoint(0, 5));
    m_teamPanel->addChild(m_team, kTagTeam, kTagTeam);
    m_team->setup();
}

void Dragon::buildLayout() {
    buildCombatNodes();
    if (!m_background) {
        m_background = sceneSprite();
        if (m_background) {
            // With the sprite's centred anchor this puts the unscaled lower edge at y 509: a
            // picture 400 high gets its centre at 709. The place is kept because shake() and
            // resetShake() work from it.
            m_backgroundPlace = CCPoint(320, 509 + m_background->getContentSizeInPixels().height * 0.5f);
            m_background->setPositionInPixels(m_backgroundPlace);
            // The slight enlargement leaves a margin for the shake: a 640 wide picture reaches
            // 12.8 pixels past each side, while shake() shifts it by at most 4.5.
            m_background->setScale(1.04f);
            m_root->addChild(m_background, kTagBackground, kTagBackground);
        }
    }
    DragonBoardBattle::attach(this);
    if (!m_root->getChildByTag(kTagSpare))
        m_root->addChild(CCNode::node(), kTagSpare, kTagSpare);
    buildHud();
    if (!m_pauseContainer) {
        m_pauseContainer = CCNode::node();
        m_pauseContainer->setPositionInPixels(CCPoint(0, 0));
        m_root->addChild(m_pauseContainer, kTagPauseContainer, kTagPauseContainer);
        m_pauseGroup = NavigatorViewGroup::create(m_pauseContainer);
        // The group is not a node of the scene graph, so the layer holds its own reference until
        // the destructor.
        m_pauseGroup->retain();
        m_pauseGroup->setType(6);
        Navigator::shared()->setCurrentGroup(m_pauseGroup);
    }
    if (!m_sceneInfo) {
        m_sceneInfo = DSceneInfoManager::create();
        addChild(m_sceneInfo);
    }
}

CCSprite* Dragon::sceneSprite() {
    MissionInfo* mission = getMission();
    // Without a mission the number is 0, giving "scene_0.jpg". Each call makes a new sprite, so
    // showSceneZoom can use this for its copy.
    const int n =
        mission ? static_cast<int>(replyInt(mission->record.find("scene"), "task/all scene", 0, 0, INT_MAX))
                : 0;
    const std::string name = "scene_" + std::to_string(n) + ".jpg";
    if (CCSprite* sprite = CCSprite::spriteWithFile(getResourcePath(name).c_str()))
        return sprite;
    CCLOGWARN("the battle's scene picture %s is missing; the dark scene stands in", name.c_str());
    CCSprite* fallback = CCSprite::spriteWithFile(getResourcePath("scene_darkness.jpg").c_str());
    if (!fallback)
        CCLOGERROR("the battle has no scene picture at all (scene_darkness.jpg is missing)");
    return fallback;
}

void Dragon::scheduleBuild() {
    // Repeats each frame until buildOnce unschedules itself.
    schedule(schedule_selector(Dragon::buildOnce));
}

void Dragon::onEnterTransitionDidFinish() {
    CCLayer::onEnterTransitionDidFinish();
    schedule(schedule_selector(Dragon::afterEntrance));
}

void Dragon::afterEntrance(float) {
    unschedule(schedule_selector(Dragon::afterEntrance));
    releaseUnusedArt();
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("AttackEffect_0.plist");
}

void Dragon::buildOnce(float) {
    unschedule(schedule_selector(Dragon::buildOnce));
    if (m_built)
        return;
    // Set before the steps below, so scheduling the build again cannot run them twice. The layout
    // comes before the board and chart, and start() is last because the turn flow needs them all.
    m_built = true;
    SoundManager::instance()->stopMusic();
    buildLayout();
    fillBoard();
    buildElementChart();
    refreshTopMenu();
    start();
}

CCPoint Dragon::enemyRowToRoot(const CCPoint& p) const {
    // The row's present y is read, so a moved row still converts correctly; the fallback repeats
    // the start position from buildCombatNodes. With the row at 130, (100, 20) becomes (100, 664).
    const float rowY = m_enemyRow ? m_enemyRow->getPositionInPixels().y : 130.f;
    return CCPoint(p.x, p.y + rowY + kTeamPanelY);
}

CCPoint Dragon::teamPanelToRoot(const CCPoint& p) const {
    return CCPoint(p.x, p.y + kTeamPanelY);
}

CCPoint Dragon::teamNodeCentreToRoot(CCNode* node) const {
    if (!node)
        return CCPoint(0, 0);
    const CCPoint& pos = node->getPositionInPixels();
    const CCSize& size = node->getContentSizeInPixels();
    const CCPoint& anchor = node->getAnchorPoint();
    // The position marks the anchor, so the way from there to the middle is added, scaled. For a
    // node at y 5, 100 high, scale 1 and anchor y 0, the result is 5 + 50 + 514 = 569.
    return CCPoint(pos.x + size.width * node->getScaleX() * (0.5f - anchor.x),
                   pos.y + size.height * node->getScaleY() * (0.5f - anchor.y) + kTeamPanelY);
}

CCPoint Dragon::gemToRoot(const CCPoint& p) const {
    return CCPoint(p.x + 3.f, p.y - 2.f);
}

RoundInfo* Dragon::currentRound() {
    return m_session ? m_session->currentRound() : nullptr;
}

bool Dragon::roundHasLivingEnemy() {
    return m_session && m_session->roundHasLivingEnemy();
}

bool Dragon::roundIsOver() {
    // Also true without a session, so a true result alone does not prove that a fight was won.
    return !roundHasLivingEnemy();
}

bool Dragon::allEnemiesDead() {
    // Looks at the row's nodes, not at the session's fighters as roundIsOver() does; before the
    // row is built it is true.
    return !m_enemyRow || m_enemyRow->isAllDead();
}

int Dragon::stageCount() {
    return m_session ? m_session->stageCount() : 0;
}

int Dragon::roundIndex() {
    return m_session ? m_session->roundIndex() : 0;
}
