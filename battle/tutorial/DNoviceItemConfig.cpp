/*
 * Holds one scripted tutorial move and imposes it on the running battle's board. A config is read
 * from the plist or given directly, validated in init, and shows its arrow at once; apply then
 * sets gem types and touch flags, isTargetReached compares the result, and checkMove undoes the
 * set-up and steps the tutorial back on a miss. The board is looked up anew on each use, so
 * without a battle these steps find no gems. The arrow and the marked gem are retained state that
 * restoreBoard gives up.
 */
#include "battle/tutorial/DNoviceItemConfig.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "battle/board/BoardGrid.h"
#include "battle/board/BoardLayoutText.h"
#include "battle/board/DBoardBattle.h"
#include "battle/board/DItemLogicManager.h"
#include "battle/board/DragonItem.h"
#include "game/tutorial/Novice.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/director/CCDirector.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCFileSystem.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCMutableArray.h"
#include "engine/support/CCMutableDictionary.h"
#include "engine/support/CCString.h"
#include "net/resources/ResourceUpdate.h"

namespace {

using PlistDictionary = CCMutableDictionary<std::string, CCObject*>;

// Where the arrow stands over the middle of its two cells (board units).
const CCPoint kArrowOffset(20.f, 30.f);
constexpr float kArrowBlinkSeconds = 0.35f;
constexpr uint8_t kArrowDimOpacity = 100;

// hasInstance is asked first, so that looking for the layer does not create a board manager. Null
// means no battle.
CCNode* gemLayer() {
    if (!DItemLogicManager::hasInstance())
        return nullptr;
    DBoardBattle* battle = DItemLogicManager::sharedManager()->getBattle();
    return battle ? battle->gemLayer() : nullptr;
}

CCNode* effectLayer() {
    if (!DItemLogicManager::hasInstance())
        return nullptr;
    DBoardBattle* battle = DItemLogicManager::sharedManager()->getBattle();
    return battle ? battle->effectLayer() : nullptr;
}

// Every gem of the gem layer standing on the board.
template <class Visit> void forEachGem(Visit visit) {
    CCNode* layer = gemLayer();
    if (!layer || !layer->getChildren())
        return;
    CCArray* children = layer->getChildren();
    for (unsigned int i = 0; i < children->count(); ++i)
        if (auto* gem = dynamic_cast<DragonItem*>(children->objectAtIndex(i)))
            if (gem->cell().isValid())
                visit(gem);
}

// A number of the plist (text or number, both read as text): its leading
// integer, as the game has always read it; nothing when there is no text.
bool readInteger(CCObject* value, int* out) {
    // atoi reads leading digits, so "12abc" gives 12, and text without digits gives 0, which still
    // counts as read.
    auto* text = dynamic_cast<CCString*>(value);
    if (!text || text->empty())
        return false;
    *out = std::atoi(text->getCString());
    return true;
}

bool readLayout(PlistDictionary* entry, const char* key, std::string* out) {
    auto* text = dynamic_cast<CCString*>(entry->objectForKey(key));
    if (!text) {
        CCLOGERROR("tutorial board: \"%s\" is missing", key);
        return false;
    }
    *out = text->str();
    return true;
}

bool isBoardTag(int tag) {
    return board::cellOfTag(tag).isValid();
}

} // namespace

// The first unusable key clears usable and the checks after it are skipped, so a single cause is
// logged before the closing message.
DNoviceItemConfig* DNoviceItemConfig::createByNumber(int n) {
    const std::string path = CCFileSystem::fullPathFromRelativePath(kFileName);
    PlistDictionary* file = CCFileSystem::dictionaryWithContentsOfFile(path.c_str());
    file->autorelease();
    const std::string key = "config_" + std::to_string(n);
    auto* entry = dynamic_cast<PlistDictionary*>(file->objectForKey(key));
    if (!entry) {
        CCLOGERROR("tutorial board: %s holds no \"%s\"; the scripted move is skipped", kFileName,
                   key.c_str());
        return nullptr;
    }
    std::string initialLayout;
    std::string targetLayout;
    int initialTag = -1;
    int targetTag = -1;
    std::vector<int> enabled;
    bool usable = readLayout(entry, "initialLayout", &initialLayout) &&
                  readLayout(entry, "targetLayout", &targetLayout);
    if (usable && !readInteger(entry->objectForKey("initialItemTag"), &initialTag)) {
        CCLOGERROR("tutorial board: \"initialItemTag\" is missing");
        usable = false;
    }
    if (usable && !readInteger(entry->objectForKey("targetItemTag"), &targetTag)) {
        CCLOGERROR("tutorial board: \"targetItemTag\" is missing");
        usable = false;
    }
    auto* tags = dynamic_cast<CCMutableArray<CCObject*>*>(entry->objectForKey("enabledItemsArr"));
    if (usable && !tags) {
        CCLOGERROR("tutorial board: \"enabledItemsArr\" is missing");
        usable = false;
    }
    // usable is tested before tags, because tags may be null once a check has failed.
    for (unsigned int i = 0; usable && i < tags->count(); ++i) {
        int tag = -1;
        if (!readInteger(tags->getObjectAtIndex(i), &tag)) {
            CCLOGERROR("tutorial board: an entry of \"enabledItemsArr\" is no number");
            usable = false;
        }
        enabled.push_back(tag);
    }
    if (!usable) {
        CCLOGERROR("tutorial board: \"%s\" cannot be used; the scripted move is skipped", key.c_str());
        return nullptr;
    }
    return create(initialLayout, targetLayout, initialTag, targetTag, enabled);
}

std::string DNoviceItemConfig::initialLayoutOfConfig(int n) {
    // Made without a battle around it, the config shows no arrow.
    DNoviceItemConfig* config = createByNumber(n);
    if (!config)
        return "";
    // With a battle running, creation may already have put an arrow on the effect layer; it is
    // taken out again, as only the text is wanted.
    config->restoreArrowOnly();
    return config->m_initialLayout;
}

DNoviceItemConfig* DNoviceItemConfig::create(const std::string& initialLayout,
                                             const std::string& targetLayout, int initialItemTag,
                                             int targetItemTag, const std::vector<int>& enabledTags) {
    auto* config = new DNoviceItemConfig();
    if (!config->init(initialLayout, targetLayout, initialItemTag, targetItemTag, enabledTags)) {
        delete config;
        return nullptr;
    }
    config->autorelease();
    return config;
}

// Everything is checked before any field is set, and the fields must be filled before showArrow,
// which reads both tags. The enabled tags are not checked: one that matches no gem simply has no
// effect.
bool DNoviceItemConfig::init(const std::string& initialLayout, const std::string& targetLayout,
                             int initialItemTag, int targetItemTag, const std::vector<int>& enabledTags) {
    if (!board::readLayoutText(initialLayout) || !board::readLayoutText(targetLayout))
        return false; // logged by the reader
    if (!isBoardTag(initialItemTag) || !isBoardTag(targetItemTag)) {
        CCLOGERROR("tutorial board: tags %d and %d must both name cells", initialItemTag, targetItemTag);
        return false;
    }
    m_initialLayout = initialLayout;
    m_targetLayout = targetLayout;
    m_initialItemTag = initialItemTag;
    m_targetItemTag = targetItemTag;
    m_enabledTags = enabledTags;
    showArrow();
    return true;
}

DNoviceItemConfig::~DNoviceItemConfig() {
    CC_SAFE_RELEASE(m_arrow);
    CC_SAFE_RELEASE(m_markedGem);
}

// Tag 203 is cell x 3, y 2, so its digit is at index 2 + 5 * 3 = 17.
int DNoviceItemConfig::layoutTypeAt(int tag, const std::string& layout) {
    const board::Cell cell = board::cellOfTag(tag);
    if (!cell.isValid())
        return -1;
    const std::size_t index = static_cast<std::size_t>(board::indexOf(cell.x, cell.y));
    if (index >= layout.size())
        return -1;
    const char digit[2] = {layout[index], '\0'};
    return std::atoi(digit);
}

bool DNoviceItemConfig::isTagEnabled(int tag) const {
    return std::find(m_enabledTags.begin(), m_enabledTags.end(), tag) != m_enabledTags.end();
}

CCSprite* DNoviceItemConfig::buildArrow() const {
    // Within a row the tag difference is the column distance, so both tags should share a row;
    // between rows it also holds 100 per row. From 201 to 204 the distance is -3 and the span 3:
    // the long picture is scaled to 4/6 for the four cells covered and is not flipped. Neighbours
    // have span 1 and take the short picture unscaled.
    const int distance = m_initialItemTag - m_targetItemTag;
    const int span = std::abs(distance);
    CCSprite* arrow = nullptr;
    if (span > 1) {
        arrow = CCSprite::spriteWithFile(getResourcePath("NoviceArrow.png").c_str());
        if (arrow)
            arrow->setScaleX(static_cast<float>(span + 1) / 6.f);
    } else {
        arrow = CCSprite::spriteWithFile("NoviceArrowShort.png");
    }
    if (!arrow) {
        CCLOGERROR("tutorial board: no arrow picture");
        return nullptr;
    }
    // The picture points right; a target on the left turns it round.
    arrow->setFlipX(distance > 0);
    return arrow;
}

void DNoviceItemConfig::showArrow() {
    CCNode* effects = effectLayer();
    CCNode* gems = gemLayer();
    if (!effects || !gems)
        return; // no battle: a config only read for its layouts
    CCSprite* arrow = buildArrow();
    if (!arrow)
        return;
    const board::Cell from = board::cellOfTag(m_initialItemTag);
    const board::Cell to = board::cellOfTag(m_targetItemTag);
    const CCPoint a = DragonItem::cellToPosition(static_cast<float>(from.x), static_cast<float>(from.y));
    const CCPoint b = DragonItem::cellToPosition(static_cast<float>(to.x), static_cast<float>(to.y));
    // Board units are pixels of the gem layer; the arrow stands in the effect
    // layer, wherever that lies.
    const float scale = CC_CONTENT_SCALE_FACTOR();
    const CCPoint middle((a.x + b.x) / 2.f + kArrowOffset.x, (a.y + b.y) / 2.f + kArrowOffset.y);
    // The two layers may have different origins, so the point goes through world space; the
    // division turns pixels into the points that the conversion works in.
    const CCPoint world = gems->convertToWorldSpace(CCPoint(middle.x / scale, middle.y / scale));
    arrow->setPosition(effects->convertToNodeSpace(world));
    // One blink takes 0.7 s: 0.35 s down to opacity 100 and 0.35 s back to 255.
    arrow->runAction(CCRepeatForever::actionWithAction(
        CCSequence::actionOneTwo(CCFadeTo::actionWithDuration(kArrowBlinkSeconds, kArrowDimOpacity),
                                 CCFadeTo::actionWithDuration(kArrowBlinkSeconds, 255))));
    effects->addChild(arrow);
    // A reference besides the layer's own, so m_arrow stays valid if the layer is torn down first;
    // restoreArrowOnly or the destructor releases it.
    arrow->retain();
    m_arrow = arrow;
}

// A digit that is not a gem type leaves the gem's type alone, and an equal type is not set again.
// The touch flag is written for every gem on the board, which also replaces what an earlier config
// left.
void DNoviceItemConfig::apply() {
    forEachGem([this](DragonItem* gem) {
        const int type = layoutTypeAt(gem->getTag(), m_initialLayout);
        if (board::isGemType(type) && gem->type() != type)
            gem->setType(type);
        gem->setEnabled(isTagEnabled(gem->getTag()));
    });
    setMarkSparkle(true);
}

void DNoviceItemConfig::applyEnabledGems() {
    forEachGem([this](DragonItem* gem) { gem->setEnabled(isTagEnabled(gem->getTag())); });
}

// True as well when no enabled gem is found, for instance without a battle, so checkMove then
// reports no miss.
bool DNoviceItemConfig::isTargetReached() const {
    bool reached = true;
    forEachGem([&](DragonItem* gem) {
        if (gem->isEnabled() && gem->type() != layoutTypeAt(gem->getTag(), m_targetLayout))
            reached = false;
    });
    return reached;
}

bool DNoviceItemConfig::checkMove() {
    if (isTargetReached())
        return false;
    // The announcement below replaces this config in the battle tutorial.
    retain();
    // Must come before the step is announced again: run later, it would enable every gem and undo
    // the limits of the config that takes over.
    restoreBoard();
    Novice* novice = Novice::sharedNovice();
    novice->previousSingleStep();
    novice->onAdvanceTimer();
    // May delete this object, so no member is touched after it.
    release();
    return true;
}

// Gem types are not put back here; the initial layout returns with the next apply. The arrow and
// mark are null afterwards, so a second call only enables the gems again.
void DNoviceItemConfig::restoreBoard() {
    forEachGem([](DragonItem* gem) { gem->setEnabled(true); });
    restoreArrowOnly();
    setMarkSparkle(false);
}

void DNoviceItemConfig::restoreArrowOnly() {
    if (!m_arrow)
        return;
    // Removing with cleanup also stops the endless blink. Clearing the pointer below keeps the
    // destructor from releasing the arrow twice.
    m_arrow->removeFromParentAndCleanup(true);
    m_arrow->release();
    m_arrow = nullptr;
}

void DNoviceItemConfig::setMarkSparkle(bool on) {
    if (on) {
        CCNode* layer = gemLayer();
        auto* gem = layer ? dynamic_cast<DragonItem*>(layer->getChildByTag(m_initialItemTag)) : nullptr;
        if (!gem)
            return;
        // Retained before the old one is released, because apply may mark the same gem again.
        CC_SAFE_RETAIN(gem);
        CC_SAFE_RELEASE(m_markedGem);
        m_markedGem = gem;
        gem->sparkleForever();
        return;
    }
    if (!m_markedGem)
        return;
    // Uses the stored gem, not the tag, so the sparkle stops on the right one even after it has
    // moved.
    m_markedGem->stopSparkle();
    m_markedGem->release();
    m_markedGem = nullptr;
}
