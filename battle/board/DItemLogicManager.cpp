/*
 * Runs the board as a loop of timed steps. It keeps no array of gems: each scan rebuilds a view
 * from the gem layer's children, so a gem's tag decides its cell. A scan that finds groups starts
 * their fades, reports them and schedules the refill, and the last gem to land starts the next
 * scan. A scan without groups pops the combo labels, and the last pop resolves the turn. Start
 * times come from the turn's group and label counts, so resetTurn must run between turns.
 */
#include "battle/board/DItemLogicManager.h"

#include "battle/board/BoardLayoutText.h"
#include "battle/board/DBoardBattle.h"
#include "battle/board/DragonComboSprite.h"
#include "battle/board/DragonFingerItem.h"
#include "battle/board/DragonItem.h"
#include "battle/tutorial/DragonNovice.h"
#include "common/SoundManager.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionManager.h"
#include "engine/director/CCDirector.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCNotificationCenter.h"
#include "engine/support/CCWorldReset.h"
#include "engine/textures/CCTexture2D.h"

namespace {

DItemLogicManager* s_manager = nullptr;

// Observers are matched by this exact text, so the spelling must stay as it is.
constexpr const char* kPlayerControl = "PlayerControll";
constexpr const char* kFightState = "FightState";
// One group's slot in the turn: its fade starts 0.11 s into the slot and lasts 0.31 s.
constexpr float kGroupStep = 0.46f;
constexpr float kGroupLead = 0.11f;
constexpr float kFadeSeconds = 0.31f;
// The gem layer sits at (3, -2) in the battle's root node.
const CCPoint kGemLayerOffset(3, -2);

} // namespace

DItemLogicManager* DItemLogicManager::sharedManager() {
    // The reference made by new is the one purge releases; nothing else here retains the manager.
    if (!s_manager) {
        s_manager = new DItemLogicManager();
        s_manager->init();
        ccRegisterWorldPurge("DItemLogicManager", kCCPurgeScreens, &DItemLogicManager::purge);
    }
    return s_manager;
}

bool DItemLogicManager::hasInstance() {
    return s_manager != nullptr;
}

void DItemLogicManager::purge() {
    if (!s_manager)
        return;
    // The pointer is cleared first, so hasInstance already answers false during the teardown.
    // cleanup then stops the manager's waiting actions, so a delayed refill or turn end cannot
    // fire for a finished battle.
    DItemLogicManager* manager = s_manager;
    s_manager = nullptr;
    manager->cleanup();
    manager->release();
}

DItemLogicManager::~DItemLogicManager() {
    CC_SAFE_RELEASE(m_comboDigits);
    // A drag still running here has not reached endDrag, so the reference taken in beginDrag is
    // given back here.
    if (m_display) {
        m_display->removeFromParentAndCleanup(true);
        m_display->release();
    }
}

CCNode* DItemLogicManager::gemLayer() const {
    return m_battle ? m_battle->gemLayer() : nullptr;
}
CCNode* DItemLogicManager::comboLayer() const {
    return m_battle ? m_battle->comboLayer() : nullptr;
}

void DItemLogicManager::runAfter(float seconds, SEL_CallFunc call) {
    // The manager is in no scene: its actions run unpaused through the action manager.
    CCAction* wait = CCSequence::actionOneTwo(CCDelayTime::actionWithDuration(seconds),
                                              CCCallFunc::actionWithTarget(this, call));
    CCActionManager::sharedManager()->addAction(wait, this, false);
}

// ---- the board ----

DragonItem* DItemLogicManager::gemAt(int x, int y) const {
    CCNode* layer = gemLayer();
    if (!layer || !board::isOnBoard(x, y))
        return nullptr;
    return dynamic_cast<DragonItem*>(layer->getChildByTag(board::tagOfCell(x, y)));
}

board::BoardView DItemLogicManager::readBoard(DragonItem** gems) const {
    board::BoardView view;
    view.clear();
    if (gems)
        for (int i = 0; i < board::kCells; ++i)
            gems[i] = nullptr;
    CCNode* layer = gemLayer();
    CCArray* children = layer ? layer->getChildren() : nullptr;
    bool seen[board::kCells] = {};
    for (unsigned c = 0; children && c < children->count(); ++c) {
        auto* gem = dynamic_cast<DragonItem*>(children->objectAtIndex(c));
        if (!gem)
            continue;
        // Tag 203 is column 3, row 2, which is index 3 * 5 + 2 = 17. A gem tagged above the top
        // row, such as 503, names no valid cell and is skipped.
        const board::Cell cell = board::cellOfTag(gem->getTag());
        if (!cell.isValid() || seen[board::indexOf(cell.x, cell.y)])
            continue; // the first gem with a tag stands on its cell
        const int i = board::indexOf(cell.x, cell.y);
        seen[i] = true;
        view.type[i] = static_cast<int8_t>(board::isGemType(gem->type()) ? gem->type() : -1);
        view.removing[i] = gem->isRemoving();
        view.marked[i] = gem->isMarked();
        if (gems)
            gems[i] = gem;
    }
    return view;
}

void DItemLogicManager::fillBoard(const std::string& savedLayout) {
    CCNode* layer = gemLayer();
    if (!layer) {
        CCLOGERROR("no gem layer to fill");
        return;
    }
    DragonNovice* novice = DragonNovice::shared();
    // Stays empty when a layout is refused, which leads to the random fill below. A refused
    // scripted layout goes straight there too, without trying savedLayout.
    std::optional<board::BoardTypes> layout;
    if (novice->isScriptedBoard())
        layout = board::readLayoutText(novice->getInitialLayout());
    else if (!savedLayout.empty())
        layout = board::readLayoutText(savedLayout);
    if (!layout) {
        CCArray* absent = m_battle ? m_battle->absentElements() : nullptr;
        layout = board::fillWithoutLines(DragonItem::allowedTypes(absent), GameRandom::shared()->logic());
    }
    for (int x = 0; x < board::kColumns; ++x)
        for (int y = 0; y < board::kRows; ++y)
            DragonItem::createAt((*layout)[board::indexOf(x, y)], static_cast<float>(x),
                                 static_cast<float>(y), layer);
}

std::string DItemLogicManager::layoutText() const {
    DragonItem* gems[board::kCells];
    readBoard(gems);
    board::BoardTypes types{};
    for (int i = 0; i < board::kCells; ++i) {
        // One cell without a gem gives up the whole text, because the format has no digit for a
        // hole.
        if (!gems[i])
            return "";
        types[i] = gems[i]->type();
    }
    return board::writeLayoutText(types);
}

// ---- the drag ----

bool DItemLogicManager::beginDrag(DragonItem* gem, CCTouch* touch) {
    if (m_display) {
        CCLOGDEBUG("a second finger is refused while a gem is dragged");
        return false;
    }
    CCNode* parent = m_battle ? m_battle->effectLayer() : nullptr;
    m_display = DragonFingerItem::create(this, parent, gem, m_moveTime, kBarTime);
    if (!m_display)
        return false;
    // Keeps the display alive until endDrag, whatever happens to its parent.
    m_display->retain();
    m_display->followTouch(touch);
    return true;
}

void DItemLogicManager::moveDrag(CCTouch* touch) {
    if (m_display)
        m_display->followTouch(touch);
}

void DItemLogicManager::endDrag() {
    if (!m_display)
        return;
    // m_display is cleared before dismiss, so a nested endDrag returns at once and a new drag is
    // no longer refused. hasMoved must be read before the display is dismissed.
    DragonFingerItem* display = m_display;
    m_display = nullptr;
    const bool moved = display->hasMoved();
    display->dismiss();
    // The end may come from the display's own time-up action: it goes with the frame's pool.
    display->autorelease();
    // During a free move a finished drag neither scans nor counts as a turn; endFreeMove scans
    // once for all of them.
    if (m_freeMove)
        return;
    // A true answer from the tutorial ends the drag here, with no scan and no turn counted.
    if (DragonNovice::shared()->checkBoardTarget())
        return;
    if (findMatches()) {
        ++m_turnsTaken;
        CCNotificationCenter::sharedNotificationCenter()->postNotification(kPlayerControl);
        return;
    }
    if (!moved)
        return;
    // With no groups there are no fades or labels to wait for, so the turn resolves directly,
    // without the class-element bonus that onComboPopped would apply.
    ++m_turnsTaken;
    CCNotificationCenter::sharedNotificationCenter()->postNotification(kPlayerControl);
    resolveTurn();
}

// ---- matches and removal ----

bool DItemLogicManager::findMatches() {
    DragonItem* gems[board::kCells];
    const board::BoardView view = readBoard(gems);
    board::MatchResult result;
    board::findMatchGroups(view, &result);
    // m_groupCount rises only after removeGroup, because reportGroup reads it as the zero-based
    // combo index of the current group. It runs on through the cascade, while g restarts at 0 with
    // each scan.
    for (int g = 0; g < result.groupCount; ++g) {
        removeGroup(result, g, g);
        ++m_groupCount;
    }
    if (result.groupCount == 0)
        return false;
    // The last fade ends at (n - 1) * 0.46 + 0.11 + 0.31, and this adds another 0.4 * 0.46 = 0.184
    // s. One group ends at 0.42 s and refills at about 0.604 s.
    const float wait =
        (static_cast<float>(result.groupCount) - 0.6f) * kGroupStep + kFadeSeconds + kGroupLead;
    runAfter(wait, callfunc_selector(DItemLogicManager::refill));
    return true;
}

void DItemLogicManager::removeGroup(const board::MatchResult& result, int group, int scanIndex) {
    const int size = result.groups[group].size;
    const uint8_t* cells = result.begin(group);
    CCNode* layer = gemLayer();
    for (int k = 0; k < size; ++k) {
        const int i = cells[k];
        auto* gem = dynamic_cast<DragonItem*>(
            layer->getChildByTag(board::tagOfCell(board::columnOf(i), board::rowOf(i))));
        if (!gem)
            continue;
        gem->setMarked(true);
        // Gems of one group share a start time, and groups follow each other: 0.11 s, 0.57 s, 1.03
        // s.
        gem->startRemoval(static_cast<float>(scanIndex) * kGroupStep + kGroupLead);
        // Picks one gem near the middle to speak for the group, so it is reported once: index 0
        // for 3 gems, 1 for 4 or 5.
        if (k == size / 2 - 1)
            reportGroup(gem, result.groups[group].type, size);
    }
}

void DItemLogicManager::reportGroup(DragonItem* gem, int type, int size) {
    const int comboIndex = m_groupCount;
    // Taking off the labels present at the last refill restarts the delay for each scan. After 3
    // labelled groups, the next scan's first group has combo index 3 and delay (3 - 3) * 0.46 +
    // 0.11 = 0.11 s, matching its fade.
    const float delay = static_cast<float>(comboIndex - m_labelsAtLastRefill) * kGroupStep + kGroupLead;
    const CCPoint at(gem->getPositionInPixels().x + kGemLayerOffset.x,
                     gem->getPositionInPixels().y + kGemLayerOffset.y);
    if (CCNode* labels = comboLayer()) {
        if (DragonComboSprite* label = DragonComboSprite::create(comboIndex, delay, m_comboDigits)) {
            if (!m_comboDigits && (m_comboDigits = label->digits()))
                m_comboDigits->retain();
            label->setPositionInPixels(at);
            // The negative z-order draws earlier labels over later ones; the tag is what
            // cascadeOver looks them up by.
            labels->addChild(label, -comboIndex, comboIndex);
        }
    }
    if (m_battle)
        m_battle->reportGroup(type, size, delay, at);
}

// ---- refill and cascade ----

int DItemLogicManager::nextRefillType() {
    GameRandomStream& random = GameRandom::shared()->logic();
    // An odd number takes the random rule, which is given the absent elements. An even one takes
    // the bag, which holds all six types, so absent elements can still come from there.
    if (random.next() & 1u)
        return DragonItem::randomType(m_battle ? m_battle->absentElements() : nullptr);
    return m_bag.draw(random);
}

void DItemLogicManager::refill() {
    CCNode* layer = gemLayer();
    if (!layer)
        return;
    DragonItem* gems[board::kCells];
    readBoard(gems);
    CCArray* absent = m_battle ? m_battle->absentElements() : nullptr;
    for (int x = 0; x < board::kColumns; ++x) {
        int holes = 0;
        // Going upwards, holes is the number of gaps below the current gem and so the rows it must
        // fall. With rows 1 and 2 cleared, the gems at 3 and 4 each fall 2 rows.
        for (int y = 0; y < board::kRows; ++y) {
            DragonItem* gem = gems[board::indexOf(x, y)];
            if (!gem || gem->isRemoving())
                ++holes;
            else
                gem->setFallRows(holes);
        }
        // New gems stack above the board and fall by the column's full hole count: with 2 holes
        // they start at rows 5 and 6 and land on 3 and 4. Falls must be reported through
        // onGemFallStarted before this method ends, or the check at its end scans too early.
        for (int j = 0; j < holes; ++j) {
            const int type = m_revivalRefillRounds > 0 ? DragonItem::randomType(absent) : nextRefillType();
            if (DragonItem* gem = DragonItem::createAt(type, static_cast<float>(x),
                                                       static_cast<float>(board::kRows + j), layer))
                gem->setFallRows(holes);
        }
    }
    // Falls by one for each refill, not for each gem, and goes on below 0; only values above 0
    // select the revival rule.
    --m_revivalRefillRounds;
    CCNode* labels = comboLayer();
    m_labelsAtLastRefill = labels ? static_cast<int>(labels->getChildrenCount()) : 0;
    // Nothing fell (a refill with no hole): the board is still, scan it now.
    if (m_fallingCount <= 0)
        onGemLanded();
}

void DItemLogicManager::onGemLanded() {
    // When refill calls this with nothing falling, the count drops to -1, passes the test and is
    // set back to 0, so the next falls count correctly.
    if (--m_fallingCount > 0)
        return;
    m_fallingCount = 0;
    if (findMatches())
        return;
    cascadeOver();
}

void DItemLogicManager::cascadeOver() {
    CCNotificationCenter::sharedNotificationCenter()->postNotification(kFightState);
    CCNode* labels = comboLayer();
    const int count = labels ? static_cast<int>(labels->getChildrenCount()) : 0;
    // Labels carry tags 0, 1, 2 and so on in combo order. Each pop must report onComboPopStarted
    // before it returns, or the check below ends the turn while labels are still popping.
    for (int t = 0; t < count; ++t)
        if (auto* label = dynamic_cast<DragonComboSprite*>(labels->getChildByTag(t)))
            label->pop();
    if (m_labelsPending <= 0)
        onComboPopped(); // no label to wait for
}

void DItemLogicManager::onComboPopped() {
    // Only the last pending label goes past this line, so the bonus and the turn's end happen
    // once.
    if (--m_labelsPending > 0)
        return;
    m_labelsPending = 0;
    const bool bonus = m_battle && m_battle->applyClassElementBonus();
    if (bonus)
        runAfter(kGroupStep, callfunc_selector(DItemLogicManager::resolveTurn));
    else
        resolveTurn();
}

void DItemLogicManager::resolveTurn() {
    if (m_battle)
        m_battle->resolveTurn();
}

// Clears only what belongs to one turn. The refill bag, the revival rounds, the move time and the
// number of turns taken carry on.
void DItemLogicManager::resetTurn() {
    m_fallingCount = 0;
    m_labelsPending = 0;
    m_labelsAtLastRefill = 0;
    m_groupCount = 0;
}

// ---- board skills ----

bool DItemLogicManager::hasGemOfType(int type) const {
    if (type > board::kHeart)
        return true;
    const board::BoardView view = readBoard();
    for (int i = 0; i < board::kCells; ++i)
        if (view.type[i] == type)
            return true;
    return false;
}

void DItemLogicManager::changeGemType(int from, int to) {
    CCNode* layer = gemLayer();
    CCArray* children = layer ? layer->getChildren() : nullptr;
    // Walks the children rather than the cells, so gems whose tags lie off the board are offered
    // the change too.
    for (unsigned c = 0; children && c < children->count(); ++c)
        if (auto* gem = dynamic_cast<DragonItem*>(children->objectAtIndex(c)))
            gem->changeTypeFrom(from, to);
}

void DItemLogicManager::startFreeMove(float seconds, CCNode* node) {
    if (m_battle)
        m_battle->showFreezeClock(seconds, node);
    runAfter(seconds, callfunc_selector(DItemLogicManager::endFreeMove));
    m_freeMove = true;
    SoundManager::instance()->playEffect34();
}

void DItemLogicManager::endFreeMove() {
    // m_freeMove is still true here, so a drag ended by the time-up leaves endDrag early and the
    // board is scanned once, below. Clearing the flag before this call would let endDrag scan and
    // resolve as well.
    if (m_display)
        m_display->onTimeUp();
    CCNotificationCenter::sharedNotificationCenter()->postNotification(kPlayerControl);
    if (!findMatches())
        resolveTurn();
    m_freeMove = false;
}
