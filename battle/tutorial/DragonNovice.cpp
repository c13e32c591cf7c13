/*
 * Runs the battle's share of the tutorial, keyed on the pair (main step, single step) that Novice
 * holds. Control goes in a circle: a battle hook recognises its pair and advances the step, Novice
 * posts a notification, and onStepNotification prepares the new step with arrows, blinking, a
 * scripted board or a held battle action. Other hooks only answer whether the battle may go on, so
 * that it waits while the script pauses. The prepared board lives in m_boardConfig from
 * applyBoardConfig until an accepted move clears it, and a new step may replace it in between.
 */
#include "battle/tutorial/DragonNovice.h"

#include "services/PlatformServices.h"
#include "battle/Dragon.h"
#include "battle/DragonViewHost.h"
#include "battle/board/DBoardBattle.h"
#include "battle/board/DItemLogicManager.h"
#include "battle/board/DragonItem.h"
#include "battle/combat/DCombatManager.h"
#include "battle/enemies/DNPCTroop.h"
#include "battle/enemies/DNPCTroopManager.h"
#include "battle/team/DPlayerTroop.h"
#include "battle/team/DPlayerTroopManager.h"
#include "battle/team/DPlayerTroop_HP.h"
#include "common/widgets/DValueLabel_Atlas.h"
#include "battle/topmenu/DragonTopMenu.h"
#include "engine/menus/CCMenuItemSprite.h"
#include "battle/tutorial/DNoviceItemConfig.h"
#include "game/tutorial/Novice.h"
#include "common/popups/DAlert.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/nodes/CCProtocols.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCNotificationCenter.h"
#include "net/resources/LocalizedStrings.h"
#include "engine/support/CCWorldReset.h"

namespace {
DragonNovice* g_novice = nullptr;
} // namespace

// The reference from new belongs to g_novice, and a battle layer adds its own through addChild.
// The layer is looked up only in the call that creates the object.
DragonNovice* DragonNovice::shared() {
    if (!g_novice) {
        ccRegisterWorldPurge("DragonNovice", kCCPurgeScreens, &DragonNovice::purge);
        g_novice = new DragonNovice();
        // Nothing is registered once the tutorial is over.
        Novice::sharedNovice()->addStepObserver(g_novice,
                                                callfuncO_selector(DragonNovice::onStepNotification));
        if (Dragon* dragon = Dragon::sharedDragon())
            dragon->addChild(g_novice);
    }
    return g_novice;
}

// The global is cleared first, so nothing reached during the teardown finds the dying object
// through it. Removal from the parent drops the layer's reference, and the last release drops the
// one from new.
void DragonNovice::purge() {
    DragonNovice* old = g_novice;
    g_novice = nullptr;
    if (!old)
        return;
    // Straight to the centre: the step machine may be gone already.
    CCNotificationCenter::sharedNotificationCenter()->removeObserver(old, kNoviceNotification);
    old->removeFromParentAndCleanup(true);
    old->release();
}

DragonNovice::~DragonNovice() {
    CC_SAFE_RELEASE(m_boardConfig);
}

bool DragonNovice::active() {
    return Novice::sharedNovice()->isActive();
}

bool DragonNovice::at(int main, int single) {
    return Novice::sharedNovice()->isStep(main, single);
}

void DragonNovice::advance() {
    Novice::sharedNovice()->nextSingleStep();
}

// Each tutorial battle gets the delayed start sound, but only (0,1) returns true and holds the
// battle back. The held start comes later, when prepareMainStep0 reaches single step 3 and calls
// runBattleStart.
bool DragonNovice::onBattleStart() {
    if (!active())
        return false;
    // The round banner leaves the start sound to the tutorial.
    runAction(CCSequence::actionOneTwo(
        CCDelayTime::actionWithDuration(kStartSoundDelay),
        CCCallFunc::actionWithTarget(this, callfunc_selector(DragonNovice::playStartSound))));
    if (!at(0, 1))
        return false;
    Novice::sharedNovice()->nextSingleStepAfter(kFirstBoxDelay);
    return true;
}

void DragonNovice::playStartSound() {
    if (DragonViewHost* host = DragonViewHost::current())
        host->playStartSound();
}

bool DragonNovice::isScriptedBoard() {
    if (!active())
        return false;
    Novice* novice = Novice::sharedNovice();
    return novice->isMainStep(0) || novice->isMainStep(1) || novice->isMainStep(3);
}

// The number picked is that of the first board the lesson will apply, as listed in
// boardConfigOfStep: lesson 0 takes config 0, lesson 1 config 2, lesson 3 config 5. A change there
// must be matched here. Other lessons give an empty string.
std::string DragonNovice::getInitialLayout() const {
    if (!active())
        return "";
    Novice* novice = Novice::sharedNovice();
    const int config = novice->isMainStep(0) ? 0 : novice->isMainStep(1) ? 2 : novice->isMainStep(3) ? 5 : -1;
    return config < 0 ? std::string() : DNoviceItemConfig::initialLayoutOfConfig(config);
}

// A true result leaves the config in place, so the player can try the move again. A false result
// means the move counts, either because it matched or because no scripted board is waiting.
bool DragonNovice::checkBoardTarget() {
    // Taken before anything advances, because advance() changes the pair these tests look at.
    const bool scriptedMoveStep = at(0, 11) || at(1, 5) || at(1, 10);
    if (!m_boardConfig) {
        if (!m_scriptedMoveSkipped)
            return false;
        // The config was unreadable: the move the player made stands for it.
        m_scriptedMoveSkipped = false;
        if (active() && scriptedMoveStep)
            advance();
        return false;
    }
    if (m_boardConfig->checkMove())
        return true;
    // Must come before advance(), which runs the next step's preparation inside the call. At (1,5)
    // the advance leads to (1,6), which applies config 3; clearing afterwards would throw that new
    // board away.
    clearBoardConfig();
    if (active() && scriptedMoveStep)
        advance();
    return false;
}

// Each row is main step, single step, config number, so (1,6) gives 3. A pair without a row gives
// -1.
int DragonNovice::boardConfigOfStep(int main, int single) {
    static const int kSteps[][3] = {{0, 10, 0}, {0, 13, 1}, {1, 4, 2}, {1, 6, 3}, {1, 9, 4}, {3, 2, 5}};
    for (const auto& step : kSteps)
        if (step[0] == main && step[1] == single)
            return step[2];
    return -1;
}

void DragonNovice::applyBoardConfig(int n) {
    CC_SAFE_RELEASE_NULL(m_boardConfig);
    m_boardConfig = DNoviceItemConfig::createByNumber(n);
    // Remembers a failed load so that checkBoardTarget can let the next finished drag stand for
    // the scripted move. Without it the lesson would wait at (0,11), (1,5) or (1,10) for a config
    // that does not exist.
    m_scriptedMoveSkipped = m_boardConfig == nullptr;
    if (!m_boardConfig)
        return; // logged; the battle goes on without the scripted move
    m_boardConfig->retain();
    m_boardConfig->apply();
}

void DragonNovice::clearBoardConfig() {
    if (!m_boardConfig)
        return;
    DNoviceItemConfig* config = m_boardConfig;
    // The field is emptied before restoreBoard runs, so code called from there sees no active
    // config. The local pointer keeps the reference until the release below.
    m_boardConfig = nullptr;
    config->restoreBoard();
    config->release();
}

namespace {

// Every gem standing on the board.
template <class Visit> void forEachBoardGem(Visit visit) {
    // Asking first keeps sharedManager() from being called when there is no board, for example
    // when a step changes outside a battle.
    if (!DItemLogicManager::hasInstance())
        return;
    DBoardBattle* battle = DItemLogicManager::sharedManager()->getBattle();
    CCNode* layer = battle ? battle->gemLayer() : nullptr;
    CCArray* children = layer ? layer->getChildren() : nullptr;
    if (!children)
        return;
    // The layer may hold nodes other than gems; the cast passes over them.
    for (unsigned int i = 0; i < children->count(); ++i)
        if (auto* gem = dynamic_cast<DragonItem*>(children->objectAtIndex(i)))
            visit(gem);
}

} // namespace

void DragonNovice::setBoardSparkle(bool on) {
    forEachBoardGem([on](DragonItem* gem) {
        if (on)
            gem->startSparkle();
        else
            gem->stopSparkle();
    });
}

// With touchToo the gems change through setEnabled; without it only setEnabledLook is called, so
// their look changes and their touch state is left as it was.
void DragonNovice::setGemsEnabled(bool on, bool touchToo) {
    forEachBoardGem([on, touchToo](DragonItem* gem) {
        if (touchToo)
            gem->setEnabled(on);
        else
            gem->setEnabledLook(on);
    });
}

// Runs after the step has changed, so the pair read here is the step to prepare, not the one just
// finished. A preparation may itself advance, as (6,8) does, and this method is then entered again
// before the first call returns.
void DragonNovice::onStepNotification(CCObject*) {
    if (!active())
        return;
    // The preparation may replace this object's board; hold it meanwhile.
    retain();
    Novice* novice = Novice::sharedNovice();
    const int single = novice->getSingleStep();
    switch (novice->getMainStep()) {
    case 0:
        prepareMainStep0(single);
        break;
    case 1:
        prepareMainStep1(single);
        break;
    case 3:
        prepareMainStep3(single);
        break;
    case 6:
        prepareMainStep6(single);
        break;
    default:
        break; // the other lessons are not fought in a battle
    }
    release();
}

namespace {

Dragon* battleLayer() {
    return Dragon::sharedDragon();
}

} // namespace

void DragonNovice::setHPBarBlink(bool on) {
    Dragon* battle = battleLayer();
    if (DPlayerTroop_HP* bar = battle && battle->getTeam() ? battle->getTeam()->getHPBar() : nullptr)
        bar->setTutorialHighlight(on);
}

// The index counts troop cards only, not other entries of the row. The first card starts at once,
// the third waits 2 * kTeamBlinkStagger.
void DragonNovice::setTeamBlink(bool on) {
    Dragon* battle = battleLayer();
    CCArray* row = battle && battle->getTeam() ? battle->getTeam()->getTroops() : nullptr;
    int index = 0;
    for (unsigned int i = 0; row && i < row->count(); ++i) {
        auto* troop = dynamic_cast<DPlayerTroop*>(row->objectAtIndex(i));
        if (!troop)
            continue; // the HP bar closes the row
        if (!on) {
            troop->stopSparkleSweep();
        } else if (index == 0) {
            troop->startSparkleSweep();
        } else {
            // One card after another, so the flash travels along the row.
            troop->runAction(CCSequence::actionOneTwo(
                CCDelayTime::actionWithDuration(index * kTeamBlinkStagger),
                CCCallFunc::actionWithTarget(troop, callfunc_selector(DPlayerTroop::startSparkleSweep))));
        }
        ++index;
    }
}

// Only the last enemy of the list blinks, to go with the single arrow shown at (0,7).
void DragonNovice::setEnemyBlink(bool on) {
    Dragon* battle = battleLayer();
    CCArray* enemies = battle && battle->getEnemyRow() ? battle->getEnemyRow()->getEnemies() : nullptr;
    if (!enemies || enemies->count() == 0)
        return;
    if (auto* last = dynamic_cast<DNPCTroop*>(enemies->objectAtIndex(enemies->count() - 1))) {
        if (on)
            last->startSparkle();
        else
            last->stopSparkle();
    }
}

// One cycle lasts 0.6 seconds: 0.3 down to opacity 50 and 0.3 back to 255. The tag is what lets
// setCoinCounterBlink find and stop the action later.
CCAction* DragonNovice::makeBlinkAction() {
    CCAction* blink = CCRepeatForever::actionWithAction(CCSequence::actionOneTwo(
        CCFadeTo::actionWithDuration(0.3f, 50), CCFadeTo::actionWithDuration(0.3f, 255)));
    blink->setTag(kCoinBlinkActionTag);
    return blink;
}

void DragonNovice::setCoinCounterBlink(bool on) {
    Dragon* battle = battleLayer();
    CCNode* coins = battle && battle->getTopMenu() ? battle->getTopMenu()->getCoinLabel() : nullptr;
    if (!coins)
        return;
    auto* faded = dynamic_cast<CCRGBAProtocol*>(coins);
    if (on) {
        // Stopping an earlier blink first keeps two fades from running on the label together.
        coins->stopActionByTag(kCoinBlinkActionTag);
        coins->runAction(makeBlinkAction());
        return;
    }
    // The fade can be stopped halfway, say at opacity 120, so full opacity has to be set again by
    // hand.
    coins->stopActionByTag(kCoinBlinkActionTag);
    if (faded)
        faded->setOpacity(255);
}

// Without a button the arrow is hidden, since it would otherwise stay on the coin counter from
// step (0,8).
void DragonNovice::pointAtPauseButton() {
    Dragon* battle = battleLayer();
    CCNode* stop = battle && battle->getTopMenu() ? battle->getTopMenu()->getStopItem() : nullptr;
    if (stop)
        showGuideArrowAtNode(stop);
    else
        hideGuideArrow();
}

void DragonNovice::runBattleStart() {
    if (Dragon* battle = battleLayer())
        battle->start();
}

// Carries out the attack that holdCombatStep kept back at (0,14). Its hits then land at (0,16),
// where onEnemyHitsLanded moves the script on.
void DragonNovice::runHeldAttack() {
    DCombatManager::sharedManager()->resolveTurn();
}

void DragonNovice::nextRoundWhenAllDown() {
    Dragon* battle = battleLayer();
    if (battle && battle->allEnemiesDead())
        battle->nextRound();
}

// Steps 4 to 9 form a chain in which each case switches off the highlight of the one before and
// then starts its own. A step inserted or moved here must keep these pairs together, or a
// highlight goes on blinking.
void DragonNovice::prepareMainStep0(int single) {
    switch (single) {
    case 3:
        runBattleStart();
        break;
    case 4:
        setBoardSparkle(true);
        break;
    case 5:
        showGuideArrowAtPoint(250, 285);
        setBoardSparkle(false);
        setHPBarBlink(true);
        break;
    case 6:
        setHPBarBlink(false);
        setTeamBlink(true);
        showGuideArrowAtPoint(81, 343);
        break;
    case 7:
        setTeamBlink(false);
        setEnemyBlink(true);
        showGuideArrowAtPoint(173, 395);
        break;
    case 8:
        setEnemyBlink(false);
        setCoinCounterBlink(true);
        showGuideArrowAtPoint(50, 455);
        break;
    case 9:
        setCoinCounterBlink(false);
        pointAtPauseButton();
        break;
    case 10:
    case 13:
        hideGuideArrow();
        applyBoardConfig(boardConfigOfStep(0, single));
        break;
    case 16:
        runHeldAttack();
        break;
    default:
        hideGuideArrow();
        break;
    }
}

void DragonNovice::prepareMainStep1(int single) {
    switch (single) {
    case 3:
        showGuideArrowAtPoint(170, 438);
        break;
    case 4:
    case 6:
    case 9:
        hideGuideArrow();
        applyBoardConfig(boardConfigOfStep(1, single));
        break;
    default:
        hideGuideArrow();
        break;
    }
}

// After the attack at (3,3) the move to the next round is held through (3,4). Step 5 makes up for
// it here, provided all enemies are down.
void DragonNovice::prepareMainStep3(int single) {
    if (single == 2) {
        hideGuideArrow();
        applyBoardConfig(5);
    } else if (single == 5) {
        nextRoundWhenAllDown();
    }
}

void DragonNovice::prepareMainStep6(int single) {
    switch (single) {
    case 4:
        setGemsEnabled(false);
        showGuideArrowAtPoint(42, 318);
        break;
    case 5:
        showGuideArrowAtPoint(42, 318);
        break;
    case 7: {
        // With an enemy still standing the player's turn goes on and the gems
        // take touches again; with the round won they only look enabled, and
        // the next round's turn gives the touches back.
        Dragon* battle = battleLayer();
        setGemsEnabled(true, battle && battle->roundHasLivingEnemy());
        hideGuideArrow();
        break;
    }
    case 8:
        // The step becomes 9 and its preparation, which hides the arrow, runs inside this call,
        // before the round moves on.
        Novice::sharedNovice()->nextSingleStep();
        nextRoundWhenAllDown();
        break;
    default:
        hideGuideArrow();
        break;
    }
}

// Advancing to (0,15) also makes isWaveAdvanceAllowed answer false, so the round stays put until
// the attack is released at (0,16).
bool DragonNovice::holdCombatStep() {
    if (!active() || !at(0, 14))
        return false;
    advance();
    return true;
}

// At (3,3) the advance leads to (3,4), where isWaveAdvanceAllowed still holds the round. At (6,6)
// it leads to (6,7), which gives the gems back.
void DragonNovice::onEnemyHitsLanded() {
    if (active() && (at(0, 16) || at(3, 3) || at(6, 6)))
        advance();
}

bool DragonNovice::isAttackFollowUpAllowed() {
    return !(active() && at(3, 3));
}

bool DragonNovice::isWaveAdvanceAllowed() {
    return !(active() && (at(0, 15) || at(3, 4)));
}

// One entered wave advances one step at most. The return matters because advance() changes the
// pair that the remaining rows would be compared with.
void DragonNovice::onWaveEntered() {
    if (!active())
        return;
    static const int steps[][2] = {{0, 3}, {0, 17}, {1, 2}, {3, 0}, {3, 5}, {5, 0}, {6, 2}, {6, 8}};
    for (const auto& step : steps) {
        if (at(step[0], step[1])) {
            advance();
            return;
        }
    }
}

void DragonNovice::onPlayerTurn() {
    if (!active())
        return;
    // A player quick to close the box has the scripted board before the turn
    // begins, and the turn's start would lock the gems the board opened.
    if (m_boardConfig)
        m_boardConfig->applyEnabledGems();
    if (at(1, 7))
        advance();
}

// Step (1,11) is reached from checkBoardTarget, when the scripted move at (1,10) is accepted.
void DragonNovice::onTeamHealed() {
    if (active() && at(1, 11))
        advance();
}

// Setting the counter equal to the period makes the skill ready at once, so the lesson need not
// wait for turns to pass.
void DragonNovice::prepareLeaderSkill(DPlayerTroop* troop, int index) {
    if (troop && index == 0 && active() && Novice::sharedNovice()->isMainStep(6))
        troop->turnCounter = troop->turnPeriod;
}

// The advance to (6,6) makes isSkillFollowUpAllowed false, which lasts until the skill's hits land
// and onEnemyHitsLanded moves to (6,7).
void DragonNovice::onSkillApplied() {
    if (active() && at(6, 5))
        advance();
}

bool DragonNovice::isSkillFollowUpAllowed() {
    return !(active() && at(6, 6));
}

// If the player cancels the box, Novice announces (6,5) again, and prepareMainStep6 brings the
// arrow back.
void DragonNovice::onSkillConfirmShown() {
    if (active() && at(6, 5))
        hideGuideArrow();
}

bool DragonNovice::isPauseAllowed() {
    return !active();
}

bool DragonNovice::offerFreeRevive() {
    if (!active())
        return true;
    DAlert::show(getLocalizedString("继续游戏？").c_str(),
                 getLocalizedString("由于这次是任务练习中,所以特别免费的为你恢复HP! "
                                    "\n注意：当HP值很少时，要及时消除【红色桃心】方块用以恢复HP！")
                     .c_str(),
                 CCCallFunc::actionWithTarget(this, callfunc_selector(DragonNovice::onFreeReviveOk)), nullptr,
                 false, DAlert::kMiddle);
    return false;
}

// The battle layer is looked up again here, because it may have gone while the box was open.
void DragonNovice::onFreeReviveOk() {
    if (Dragon* dragon = Dragon::sharedDragon())
        dragon->revive();
}

// Reports the lesson without changing the step. Lesson 0 sends id 1, and lesson 7 sends 99.
void DragonNovice::onBattleLeft() {
    if (active())
        Novice::sharedNovice()->reportProgress();
}
