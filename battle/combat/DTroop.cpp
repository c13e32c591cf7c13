/*
 * Builds a battle sprite from a fighter record and its card attributes, and writes battle changes
 * back into that record. initTroop reads the picture and numbers first and then creates the skill
 * list and buff node, so `soldier` must be set before it runs. Card values pass through the cached
 * attributes() and the integer helpers, which turn missing or malformed text into usable numbers.
 * During the battle, hit points, added skills and passed rounds are written to the record as well,
 * and resumeSkills reads the running skills back from there.
 */
#include "battle/combat/DTroop.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "battle/Dragon.h"
#include "battle/combat/DSkillHooks.h"
#include "battle/combat/DTroopSkillList.h"
#include "battle/combat/ElementRules.h"
#include "battle/skills/SkillIds.h"
#include "battle/team/DPlayerTroopManager.h"
#include "engine/director/CCDirector.h"
#include "common/CardPictureFile.h"
#include "engine/support/CCLog.h"
#include "game/missions/SoldierCardAttributes.h"
#include "game/missions/SoldierInfo.h"
#include "net/resources/ResourceUpdate.h"

namespace {
// Leading decimal digits (with a sign) as an int, saturated; 0 when none.
int parseSaturated(const char* text, bool* numeric) {
    if (numeric)
        *numeric = false;
    if (!text)
        return 0;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so a stale ERANGE would saturate a
    // perfectly good value.
    errno = 0;
    // Parsing stops at the first non-digit: "12abc" gives 12. "3000000000" fits long long but not
    // int, and becomes INT_MAX below.
    const long long value = std::strtoll(text, &end, 10);
    if (end == text)
        return 0;
    if (numeric)
        *numeric = true;
    // On ERANGE strtoll returns the lowest or highest long long, so the sign still tells which end
    // to saturate to.
    if (errno == ERANGE || value > INT_MAX)
        return value < 0 ? INT_MIN : INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}
} // namespace

DTroop::~DTroop() {
    if (m_attributes)
        m_attributes->release();
    if (skillList)
        skillList->release();
    skillList = nullptr;
    buffNode = nullptr;
    soldier = nullptr;
}

// Looked up on first use and then kept for the troop's life, so changing `soldier` later does not
// change the numbers read. A failed lookup is not remembered and is tried again on the next call.
CardAttributes* DTroop::attributes() const {
    if (!m_attributes && soldier) {
        m_attributes = getCardAttributeDictionary(soldier);
        if (m_attributes)
            m_attributes->retain();
    }
    return m_attributes;
}

int DTroop::attributeInt(const char* key) const {
    CCString* value = cardAttribute(attributes(), key);
    return value ? parseSaturated(value->getCString(), nullptr) : 0;
}

std::string DTroop::attributeText(const char* key) const {
    CCString* value = cardAttribute(attributes(), key);
    return value ? std::string(value->getCString()) : std::string();
}

float DTroop::nonNegativeAttribute(const char* key) const {
    const int value = attributeInt(key);
    if (value < 0) {
        CCLOGWARN("troop: card value %s is %d, read as 0", key, value);
        return 0.f;
    }
    return static_cast<float>(value);
}

// Zero, negative or missing values become 1; initAttackCounter divides by this result.
int DTroop::periodAttribute(const char* key) const {
    const int value = attributeInt(key);
    return static_cast<int>(std::max(static_cast<float>(value), 1.0f));
}

bool DTroop::loadImage() {
    const std::string file = cardThumbnailFile(attributeText("cardImage"));
    // The qualified call runs the base class version directly, bypassing any override in a
    // subclass.
    if (CCSprite_BaseTouch::initWithFile(getResourcePath(file).c_str()))
        return true;
    CCLOGWARN("troop: picture %s cannot be loaded", file.c_str());
    // An empty sprite still fights; only its picture is missing.
    CCSprite::init();
    return false;
}

bool DTroop::loadStats() {
    // A missing picture does not stop the numbers from loading; the result is only passed on at
    // the end.
    const bool pictured = loadImage();
    cardSize = attributeInt("cardSize");
    element = elementFromAttrNo(attributeInt("attrNo"));
    baseAttack = attack = nonNegativeAttribute("ATK");
    baseRecover = recover = nonNegativeAttribute("RESTORE");
    maxHP = nonNegativeAttribute("HP");
    // Current hit points come from the record, not from maxHP, so a resumed fighter keeps its
    // damage.
    hp = soldier ? static_cast<float>(soldier->getCurHP()) : 0.f;
    // Odd skill ids (not a number, negative, naming no skill) are logged.
    skill = readSkillId(attributeText("skill"), "skill");
    // Only the fighter at index 0 and a friend helper keep their passive skill; for the others, or
    // without a record, it is 0.
    const bool keepsPassive =
        soldier && (soldier->getIndex() == 0 || soldier->getBelongTyped() == SoldierInfo::kFriendHelper);
    passiveSkill = keepsPassive ? readSkillId(attributeText("passiveSkill"), "passiveSkill") : 0;
    rarityNo = attributeInt("rarityNo");
    return pictured;
}

void DTroop::build() {
    touchEnabled = false;
    setSkillList(DTroopSkillList::createFor(this));
    createBuffNode();
}

void DTroop::createBuffNode() {
    buffNode = CCNode::node();
    const CCSize& size = getContentSize();
    // The node sits 20 points beyond the top right corner of the content size, which loadImage
    // must have set by then.
    buffNode->setPosition(CCPoint(size.width + 20.f, size.height + 20.f));
    addChild(buffNode, 2147483646);
}

bool DTroop::initTroop() {
    // Must precede build, since the buff node is placed by the size of the picture loaded here.
    const bool ok = loadStats();
    build();
    return ok;
}

void DTroop::toggleTouch(CCObject*) {
    touchEnabled = !touchEnabled;
}

// The id is stored as decimal text, which restoreFromRecord turns back into a number on resume.
void DTroop::addSkillEffect(int skillId) {
    if (soldier)
        soldier->addSkillAttack(std::to_string(skillId));
    if (skillList)
        skillList->addRunningSkill(skillId);
}

// Clears only the record entry; the skill list is not told.
void DTroop::removeSkillEffect(int skillId) {
    if (soldier)
        soldier->removeSkillAttack(std::to_string(skillId));
}

void DTroop::setHP(int value) {
    hp = static_cast<float>(value);
    if (soldier)
        soldier->curHP = value;
}

void DTroop::onRoundPassed() {
    // The list runs while the record still holds the old round count; the count goes up afterwards
    // and stops at INT_MAX.
    if (skillList)
        skillList->onRoundPassed();
    if (soldier)
        soldier->setTotalRound(saturatingAdd(soldier->getTotalRound(), 1));
}

void DTroop::restoreSkillEffects() {
    if (!soldier || !skillList)
        return;
    skillList->restoreFromRecord(soldier->skillAttack, soldier->getTotalRound());
}

void DTroop::applyPassiveSkill() {
    DSkillHooks::current()->applyPassiveSkill(this);
}

void DTroop::updateSkill(int skillId) {
    if (!skillList)
        return;
    skillList->addPassiveSkill(skillId);
    // The skill is already in the list here, so a team without HP only skips the run. With no
    // battle or no team the skills still run.
    DPlayerTroopManager* team = Dragon::sharedDragon() ? Dragon::sharedDragon()->getTeam() : nullptr;
    if (team && team->hp <= 0.f)
        return;
    skillList->tickPassiveSkills();
}

// Useful only after build, because without a skill list restoreSkillEffects returns at once.
void DTroop::resumeSkills() {
    applyPassiveSkill();
    restoreSkillEffects();
}

CCNode* DTroop::showBuffIcon(int value, int skillId) {
    // Ids 100 to 499 reach the hook; 99 or 500 gives no icon.
    if (skillId < 100 || skillId > 499)
        return nullptr;
    return DSkillHooks::current()->createBuffIcon(this, value, skillId, false);
}

float DTroop::widthForCardSize(int size) {
    switch (size) {
    case 0:
        return 98.f;
    case 2:
        return 160.f;
    case 3:
        return 210.f;
    case 4:
        return 310.f;
    case 10:
        return 640.f;
    default:
        return 128.f;
    }
}

void DTroop::scaleBySize() {
    // The widths are pixels of the 640-pixel-wide screen (10 is the whole
    // screen), as the team row's positions are; the content size is points.
    const float widthInPixels = getContentSize().width * CC_CONTENT_SCALE_FACTOR();
    // A picture 196 pixels wide with card size 0 gets scale 98 / 196 = 0.5. A width of zero keeps
    // the current scale instead of dividing by it.
    if (widthInPixels > 0.f)
        setScale(widthForCardSize(cardSize) / widthInPixels);
}

void DTroop::initSkillCharge() {
    turnPeriod = static_cast<float>(periodAttribute("FIX_SKILLTURN"));
    turnCounter = soldier ? static_cast<float>(soldier->getTotalRound()) : 0.f;
}

void DTroop::initAttackCounter() {
    const int period = periodAttribute("turn");
    turnPeriod = static_cast<float>(period);
    const int lived = soldier ? soldier->getTotalRound() : 0;
    // Unlike in initSkillCharge, the count wraps: 7 rounds lived with a period of 3 gives 1.
    turnCounter = static_cast<float>(lived % period);
}

void DTroop::setSkillList(DTroopSkillList* list) {
    // Retaining the new list before releasing the old one keeps it alive when both are the same
    // object.
    if (list)
        list->retain();
    if (skillList)
        skillList->release();
    skillList = list;
}
