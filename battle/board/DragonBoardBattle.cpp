/*
 * Connects the board's rules to the running battle. attach builds the board's nodes under the
 * battle's root, once for each root, and hands this link to the board manager. After that the
 * manager's calls come back through the virtual methods, which fetch the battle again each time
 * and pass the work to its layers, team, enemies or combat manager. The link stores no battle
 * pointer, and without a battle the layer getters answer null and the team and enemy calls do
 * nothing.
 */
#include "battle/board/DragonBoardBattle.h"

#include "battle/Dragon.h"
#include "battle/board/BoardGrid.h"
#include "battle/board/DItemLogicManager.h"
#include "battle/combat/DCombatManager.h"
#include "battle/effects/DClock.h"
#include "battle/enemies/DFlyDot.h"
#include "battle/enemies/DNPCTroop.h"
#include "battle/enemies/DNPCTroopManager.h"
#include "battle/team/DPlayerTroop.h"
#include "battle/team/DPlayerTroopManager.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCArray.h"

namespace {

constexpr float kDotSeconds = 0.31f;

Dragon* battleLayer() {
    return Dragon::sharedDragon();
}

// A null parent or an empty child list is simply skipped. f must not remove children: the rest
// would move down one place and the next one would be missed.
template <class T, class F> void eachChild(CCNode* parent, F f) {
    CCArray* children = parent ? parent->getChildren() : nullptr;
    for (unsigned i = 0; children && i < children->count(); ++i)
        if (auto* child = dynamic_cast<T*>(children->objectAtIndex(i)))
            f(child);
}

} // namespace

DragonBoardBattle* DragonBoardBattle::shared() {
    static DragonBoardBattle link;
    return &link;
}

// Can be called again for the same battle, since the nodes are built only when the root has no
// board yet. The link is set on every call because a manager made after a purge starts with no
// battle.
void DragonBoardBattle::attach(Dragon* dragon) {
    CCNode* root = dragon ? dragon->getRootNode() : nullptr;
    if (root && !root->getChildByTag(kTagBoard)) {
        CCNode* boardNode = CCNode::node();
        root->addChild(boardNode, kTagBoard, kTagBoard);
        CCNode* tiles = CCNode::node();
        boardNode->addChild(tiles, kTagTiles, kTagTiles);
        for (int x = 0; x < board::kColumns; ++x)
            for (int y = 0; y < board::kRows; ++y) {
                // Alternates like a chessboard: (0, 0) takes block_0, while (1, 0) and (0, 1) take
                // block_1.
                const char* name = (x + y) % 2 ? "block_1.png" : "block_0.png";
                if (CCSprite* tile =
                        CCSprite::spriteWithSpriteFrame(getSpriteFrameWithPlist(name, "DragonPics.plist"))) {
                    tile->setAnchorPoint(CCPoint(0, 0));
                    // Tiles are placed by their lower left corner and step 106.66, while gem cells
                    // step 106 from an offset of 3. By column 5 the two meet: 533.3 against 533.
                    tile->setPositionInPixels(CCPoint(106.66f * x, 102.f * y));
                    tiles->addChild(tile);
                }
            }
        CCNode* gems = CCNode::node();
        // DItemLogicManager adds the same (3, -2) to a gem's position to get battle coordinates,
        // so both places must change together.
        gems->setPositionInPixels(CCPoint(3, -2));
        boardNode->addChild(gems, kTagGemLayer, kTagGemLayer);
    }
    DItemLogicManager::sharedManager()->setBattle(shared());
    // Looks the manager up when the freeze starts rather than keeping a pointer, so the handler
    // outlives a purged manager.
    setFreezeHandler([](float seconds, CCNode* layer) {
        DItemLogicManager::sharedManager()->startFreeMove(seconds, layer);
    });
}

CCNode* DragonBoardBattle::gemLayer() {
    Dragon* dragon = battleLayer();
    CCNode* root = dragon ? dragon->getRootNode() : nullptr;
    // The gem layer is found by tag through the board node, so the tags set in attach are the only
    // link to it.
    CCNode* boardNode = root ? root->getChildByTag(kTagBoard) : nullptr;
    return boardNode ? boardNode->getChildByTag(kTagGemLayer) : nullptr;
}

CCNode* DragonBoardBattle::comboLayer() {
    Dragon* dragon = battleLayer();
    return dragon ? dragon->getComboLayer() : nullptr;
}

CCNode* DragonBoardBattle::effectLayer() {
    Dragon* dragon = battleLayer();
    return dragon ? dragon->getEffectLayer() : nullptr;
}

CCArray* DragonBoardBattle::absentElements() {
    Dragon* dragon = battleLayer();
    return dragon ? dragon->getAbsentElements() : nullptr;
}

void DragonBoardBattle::reportGroup(int type, int size, float delay, const CCPoint& from) {
    Dragon* dragon = battleLayer();
    DPlayerTroopManager* team = dragon ? dragon->getTeam() : nullptr;
    if (!team)
        return;
    CCArray* troops = team->getTroops();
    for (unsigned i = 0; troops && i < troops->count(); ++i) {
        auto* troop = dynamic_cast<DPlayerTroop*>(troops->objectAtIndex(i));
        if (!troop || troop->element != type)
            continue;
        // The dot leaves after delay and flies 0.31 s, so the attack lands as it arrives: a delay
        // of 0.11 s gives 0.42 s.
        troop->addGroupAttack(size, delay + kDotSeconds);
        DFlyDot::launch(from, dragon->teamNodeCentreToRoot(troop), ccc3(255, 255, 255), kDotSeconds, delay,
                        dragon->getEffectLayer(), nullptr, nullptr);
    }
}

void DragonBoardBattle::addComboBonus() {
    Dragon* dragon = battleLayer();
    DPlayerTroopManager* team = dragon ? dragon->getTeam() : nullptr;
    CCArray* troops = team ? team->getTroops() : nullptr;
    // Unlike a group's attack, the combo bonus goes to every troop, whatever its element.
    for (unsigned i = 0; troops && i < troops->count(); ++i)
        if (auto* troop = dynamic_cast<DPlayerTroop*>(troops->objectAtIndex(i)))
            troop->addComboBonus();
}

bool DragonBoardBattle::applyClassElementBonus() {
    Dragon* dragon = battleLayer();
    // A missing battle or team counts as no bonus, so the board resolves the turn without the
    // extra wait.
    return dragon && dragon->getTeam() && dragon->getTeam()->applyClassElementBonus();
}

void DragonBoardBattle::resolveTurn() {
    DCombatManager::sharedManager()->resolveTurn();
}

void DragonBoardBattle::showElementHints(int type) {
    Dragon* dragon = battleLayer();
    eachChild<DNPCTroop>(dragon ? dragon->getEnemyRow() : nullptr,
                         [type](DNPCTroop* enemy) { enemy->showRestrain(type); });
}

// The type is ignored: hints are hidden on every enemy, whichever gem was dragged.
void DragonBoardBattle::hideElementHints(int) {
    Dragon* dragon = battleLayer();
    eachChild<DNPCTroop>(dragon ? dragon->getEnemyRow() : nullptr,
                         [](DNPCTroop* enemy) { enemy->hideRestrain(); });
}

void DragonBoardBattle::showFreezeClock(float seconds, CCNode* node) {
    if (DClock* clock = DClock::create(seconds, node))
        clock->start();
}
