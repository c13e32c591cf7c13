#include "battle/Dragon.h"

#include <string>

#include "battle/combat/DCombatInfo.h"
#include "battle/enemies/DNPCTroopManager.h"
#include "battle/skills/DSkillBattleLive.h"
#include "battle/team/DPlayerTroopManager.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/director/CCDirector.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCString.h"
#include "engine/support/CCUserSettings.h"
#include "engine/support/CCWorldReset.h"
#include "missions/MissionInfo.h"
#include "missions/RoundInfo.h"
#include "missions/SoldierInfo.h"

namespace {
constexpr const char* kSavedStateKey = "kDragonState_US";
Dragon* g_dragon = nullptr;
} // namespace

int Dragon::getSavedState() {
    return CCUserSettings::sharedUserSettings()->getIntegerForKey(kSavedStateKey, 0);
}

void Dragon::setSavedState(int state) {
    CCUserSettings* settings = CCUserSettings::sharedUserSettings();
    settings->setIntegerForKey(kSavedStateKey, state);
    settings->flush();
    CCUserSettings::purgeSharedUserSettings();
}

Dragon* Dragon::sharedDragon() {
    if (!g_dragon)
        installShared(create());
    return g_dragon;
}

bool Dragon::noInstance() {
    return g_dragon == nullptr;
}

void Dragon::purge() {
    Dragon* old = g_dragon;
    g_dragon = nullptr;
    if (old)
        old->release();
}

void Dragon::installShared(Dragon* layer) {
    ccRegisterWorldPurge("Dragon", kCCPurgeScreens, &Dragon::purge);
    if (layer == g_dragon)
        return;
    if (layer)
        layer->retain();
    Dragon* old = g_dragon;
    g_dragon = layer;
    if (old)
        old->release();
}

Dragon* Dragon::create() {
    Dragon* layer = new Dragon();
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
    // Every troop of this battle gets its skill list and skill hooks.
    DSkillBattleLive::install();
    m_absentElements = CCArray::array();
    m_absentElements->retain();
    return true;
}

Dragon::~Dragon() {
    setMission(nullptr);
    if (m_absentElements) {
        m_absentElements->removeAllObjects();
        m_absentElements->release();
    }
}

void Dragon::setMission(MissionInfo* mission) {
    if (mission)
        mission->retain();
    if (m_mission)
        m_mission->release();
    m_mission = mission;
}

void Dragon::resetAbsentElements() {
    m_absentElements->removeAllObjects();
    for (int e = 0; e < 5; ++e)
        m_absentElements->addObject(CCString::stringWithString(std::to_string(e)));
}

void Dragon::removeAbsentElement(int element) {
    const std::string name = std::to_string(element);
    for (unsigned i = 0; i < m_absentElements->count(); ++i) {
        auto* entry = static_cast<CCString*>(m_absentElements->objectAtIndex(i));
        if (name == entry->getCString()) {
            m_absentElements->removeObjectAtIndex(i);
            return;
        }
    }
}

void Dragon::buildCombatNodes() {
    if (m_root)
        return;
    m_root = CCNode::node();
    m_root->setScale(CC_CONTENT_SCALE_FACTOR() * 0.5f);
    addChild(m_root, kTagRoot, kTagRoot);

    m_teamPanel = CCNode::node();
    m_teamPanel->setPositionInPixels(CCPoint(0, kTeamPanelY));
    m_root->addChild(m_teamPanel, kTagTeamPanel, kTagTeamPanel);

    m_enemyRow = DNPCTroopManager::create();
    m_enemyRow->setPositionInPixels(CCPoint(0, 130));
    m_teamPanel->addChild(m_enemyRow, kTagEnemyRow, kTagEnemyRow);

    if (CCSpriteFrame* frame = getSpriteFrameWithPlist("blood-bar-bg.png", "DragonPics.plist")) {
        CCSprite* back = CCSprite::spriteWithSpriteFrame(frame);
        back->setAnchorPoint(CCPoint(0, 0));
        back->setPositionInPixels(CCPoint(0, -8));
        m_teamPanel->addChild(back, kTagHPBarBack, kTagHPBarBack);
        m_hpBarBack = back;
    }

    m_flashLayer = CCLayerColor::layerWithColorWidthHeight(
        ccc4(0, 0, 0, 0), 640.f / CC_CONTENT_SCALE_FACTOR(), 960.f / CC_CONTENT_SCALE_FACTOR());
    m_root->addChild(m_flashLayer, kTagFlashLayer, kTagFlashLayer);
    m_dropLayer = CCNode::node();
    m_root->addChild(m_dropLayer, kTagDropLayer, kTagDropLayer);
    m_effectLayer = CCNode::node();
    m_root->addChild(m_effectLayer, kTagEffectLayer, kTagEffectLayer);
    m_comboLayer = CCNode::node();
    m_root->addChild(m_comboLayer, kTagComboLayer, kTagComboLayer);

    resetAbsentElements();
    m_team = DPlayerTroopManager::create();
    m_team->setPositionInPixels(CCPoint(0, 5));
    m_teamPanel->addChild(m_team, kTagTeam, kTagTeam);
    m_team->setup();
}

CCPoint Dragon::enemyRowToRoot(const CCPoint& p) const {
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
    return CCPoint(pos.x + size.width * node->getScaleX() * (0.5f - anchor.x),
                   pos.y + size.height * node->getScaleY() * (0.5f - anchor.y) + kTeamPanelY);
}

CCPoint Dragon::gemToRoot(const CCPoint& p) const {
    return CCPoint(p.x + 3.f, p.y - 2.f);
}

RoundInfo* Dragon::currentRound() {
    if (!m_mission)
        return nullptr;
    return m_mission->getCurrentRound();
}

bool Dragon::roundHasLivingEnemy() {
    RoundInfo* round = currentRound();
    if (!round || !round->getSoldiers())
        return false;
    CCArray* soldiers = round->getSoldiers();
    for (unsigned i = 0; i < soldiers->count(); ++i) {
        auto* soldier = static_cast<SoldierInfo*>(soldiers->objectAtIndex(i));
        if (soldier && soldier->getCurHP() > 0)
            return true;
    }
    return false;
}

bool Dragon::allEnemiesDead() {
    return !m_enemyRow || m_enemyRow->isAllDead();
}

float Dragon::attackWait(DCombatInfo* info) {
    if (!info)
        return 0.f;
    const int a = info->attackCount;
    const int b = info->enemyAttackCount;
    if (info->healing && a == 0 && b == 0)
        return 0.63327f;
    const double team = a > 0 ? (a - 1) * 0.03333 * 5 + 0.233331 + 0.63327 : 0.0;
    const double enemy = b > 0 ? (b - 1) * 0.1333 + 0.2 + 0.6 : 0.0;
    return static_cast<float>(team + enemy);
}

void Dragon::flash(float delay) {
    if (!m_flashLayer)
        return;
    m_flashLayer->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(delay),
                                                CCFadeTo::actionWithDuration(0.1f, 50),
                                                CCFadeTo::actionWithDuration(0.1f, 0), nullptr));
}
