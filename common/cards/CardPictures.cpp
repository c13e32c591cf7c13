/*
 * Builds the node trees that show a card: a framed thumbnail with art, stars, glow and level mark,
 * a large picture, or an empty card when there is no record. createCardPicture turns a record into
 * a file name, rarity and level, and Cardmanager::createCardThumbnail assembles the layers; team,
 * catalogue and JSON cards come through the same pair. Glows start invisible and wait out a delay
 * before the shared GlowStarter hands them to their endless animations. A missing layer picture is
 * logged and left out, while a missing frame gives null.
 */
#include "common/cards/CardPictures.h"

#include <GLES/gl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/Cardmanager.h"
#include "common/cards/Cardsprite.h"
#include "common/cards/RarityStars.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCString.h"
#include "engine/textures/CCTextureCache.h"
#include "net/resources/ResourceUpdate.h"

namespace {

constexpr int kHighestPicture = 246;
constexpr int kGlowTag = 350;
constexpr int kPictureTag = 9527;
// In pixels of the frame; the art and the empty card share it, so both sit in the same place.
const CCPoint kPictureCentre(55, 55);

CCSprite* cardPictureSprite(const std::string& name) {
    CCSprite* sprite = CCSprite::spriteWithFile(getResourcePath(name).c_str());
    if (!sprite)
        CCLOGWARN("card picture: no picture %s", name.c_str());
    return sprite;
}

// Starts a glow's animations once its delay has passed (actions call members
// of an object; this one lives as long as the program).
class GlowStarter : public CCObject {
public:
    // CCCallFuncN passes the node its action runs on, so one starter can serve all glows without
    // remembering them.
    void blink(CCNode* glow) { Cardmanager::startGlowBlink(glow); }
    void effect(CCNode* effect) { Cardmanager::startGlowEffect(effect); }
};

GlowStarter& glowStarter() {
    static GlowStarter starter;
    return starter;
}

// Folds the parts into nested pairs, as actionOneTwo joins just two: a, b, c becomes ((a, b), c).
// The list must not be empty, since parts[0] is read unconditionally. With two or more parts the
// result is a CCSequence, which is what makes the callers' cast to CCActionInterval valid.
CCFiniteTimeAction* sequence(std::vector<CCFiniteTimeAction*> parts) {
    CCFiniteTimeAction* all = parts[0];
    for (size_t i = 1; i < parts.size(); ++i)
        all = CCSequence::actionOneTwo(all, parts[i]);
    return all;
}

// Parts side by side from x 0, anchor (0, 0); the node is their total width by
// the last part's height.
CCNode* markOf(const std::vector<std::string>& names) {
    CCNode* mark = CCNode::node();
    float x = 0, height = 0;
    for (const std::string& name : names) {
        CCSprite* part = cardPictureSprite(name);
        // A missing part takes no width, so the parts after it close up the gap.
        if (!part)
            continue;
        part->setAnchorPoint(CCPoint(0, 0));
        part->setPositionInPixels(CCPoint(x, 0));
        mark->addChild(part);
        x += part->getContentSizeInPixels().width;
        height = part->getContentSizeInPixels().height;
    }
    mark->setContentSizeInPixels(CCSize(x, height));
    return mark;
}

std::string digitName(int digit) {
    return "cardview_status_num" + std::to_string(digit) + ".png";
}

int pictureNumber(CardAttributes* card) {
    return cardAttributeInt(card, "cardImage");
}

// A record without a picture number shows the marked placeholder, never
// another card's picture.
bool hasPicture(CardAttributes* card) {
    return pictureNumber(card) >= 1;
}

} // namespace

// Numbers outside 1 to 246 fall back to picture 1, so 0 and 300 both give "1_1.pvr".
std::string cardThumbnailFileName(int cardImage) {
    if (cardImage < 1 || cardImage > kHighestPicture)
        return "1_1.pvr";
    return "1_" + std::to_string(cardImage) + ".pvr";
}

// Clamps to the nearest end instead: 300 gives "246.pvr" and 0 gives "1.pvr".
std::string cardLargePictureFileName(int cardImage) {
    return std::to_string(std::clamp(cardImage, 1, kHighestPicture)) + ".pvr";
}

// A card at or above its highest level gets 213, which works because createCardThumbnail draws the
// max mark for any level from 100 up. Level 30 of 50 gives 30; 50 of 50 gives 213.
int cardThumbnailLevel(CardAttributes* card) {
    const int level = cardAttributeInt(card, "LEVEL");
    return level < cardAttributeInt(card, "maxLevel") ? level : 213;
}

Cardsprite* createCardPicture(CardAttributes* card, bool withLevel) {
    if (!card)
        return Cardmanager::createCardThumbnail(nullptr, 0, 0);
    const std::string picture =
        hasPicture(card) ? cardThumbnailFileName(pictureNumber(card)) : std::string("1_unknown.pvr");
    // Level 0 means no level mark at all.
    return Cardmanager::createCardThumbnail(picture.c_str(), cardRarity(card),
                                            withLevel ? cardThumbnailLevel(card) : 0);
}

// Art is at z 1, the glow at 2 and the level mark at 6, so the mark stays readable over both. A
// null picture ends early with the empty card, and rarity and level are then ignored.
Cardsprite* Cardmanager::createCardThumbnail(const char* picture, int rarity, int level) {
    Cardsprite* frame = Cardsprite::create(getResourcePath("public_card_shadow.png").c_str());
    if (!frame)
        return nullptr;
    // This is the blend for premultiplied alpha: the source colour is added as it is, not
    // multiplied by alpha again.
    frame->setBlendFunc({GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
    if (!picture) {
        if (CCSprite* empty = cardPictureSprite("empty_card_bg.png")) {
            empty->setAnchorPoint(CCPoint(0.5f, 0.5f));
            empty->setPositionInPixels(kPictureCentre);
            frame->addChild(empty);
        }
        return frame;
    }
    const CCSize size = frame->getContentSizeInPixels();
    if (rarity > 2) {
        if (CCSprite* glow = createRarityGlow(rarity)) {
            glow->setAnchorPoint(CCPoint(0.5f, 0.5f));
            glow->setPositionInPixels(CCPoint(size.width / 2, size.height / 2));
            frame->addChild(glow, 2, kGlowTag);
        }
    }
    if (CCSprite* art = cardPictureSprite(picture)) {
        art->setAnchorPoint(CCPoint(0.5f, 0.5f));
        art->setPositionInPixels(kPictureCentre);
        const float width = art->getContentSizeInPixels().width;
        // Brings art of whatever size to 100 pixels wide, so a 200 pixel picture gets 0.5. The
        // test avoids a division by zero.
        if (width > 0)
            art->setScale(100 / width);
        // The stars are a child of the art, so their position is in its unscaled pixels and its
        // scale applies to them too: with art at 0.5, their 0.4 shows as 0.2 of full size.
        CCNode* stars = createRarityStars(rarity, 0);
        stars->setAnchorPoint(CCPoint(1, 0));
        stars->setPositionInPixels(CCPoint(120, 5));
        stars->setScale(0.4f);
        art->addChild(stars);
        frame->addChild(art, 1, kPictureTag);
    }
    if (level > 0) {
        CCNode* mark = level < 100 ? createLevelMark(level) : createLevelMaxMark();
        if (mark) {
            mark->setAnchorPoint(CCPoint(0.5f, 0.5f));
            mark->setPositionInPixels(CCPoint(55, 13));
            frame->addChild(mark, 6);
        }
    }
    return frame;
}

// Rarities 3 and 4 share the low glow, 5 has the middle one and 6 upwards the high one. From 5 on,
// a second sprite behind the glow carries a flash of its own.
CCSprite* Cardmanager::createRarityGlow(int rarity) {
    if (rarity < 3)
        return nullptr;
    const char* glowName = rarity <= 4   ? "rare_low_graphic.png"
                           : rarity == 5 ? "rare_middle_graphic.png"
                                         : "rare_high_graphic.png";
    CCSprite* glow = cardPictureSprite(glowName);
    if (!glow)
        return nullptr;
    glow->setOpacity(0);
    // Rarity 3 waits 3.5 seconds, 4 waits 6, 5 waits 8.5 and 6 waits 11. As a blink cycle lasts 10
    // seconds, glows created together keep these steps of 2.5 seconds between them.
    const float delay = (rarity - 2) * 2.5f + 1;
    glow->runAction(CCSequence::actionOneTwo(
        CCDelayTime::actionWithDuration(delay),
        CCCallFuncN::actionWithTarget(&glowStarter(), callfuncN_selector(GlowStarter::blink))));
    if (rarity >= 5) {
        if (CCSprite* effect =
                cardPictureSprite(rarity == 5 ? "rare_middle_effict.png" : "rare_high_effict.png")) {
            const CCSize size = glow->getContentSizeInPixels();
            effect->setAnchorPoint(CCPoint(0.5f, 0.5f));
            effect->setPositionInPixels(CCPoint(size.width / 2, size.height / 2));
            effect->setOpacity(0);
            // The tag carries the rarity to startGlowEffect, which receives nothing but the node.
            effect->setTag(rarity);
            glow->addChild(effect, -1);
            effect->runAction(CCSequence::actionOneTwo(
                CCDelayTime::actionWithDuration(delay),
                CCCallFuncN::actionWithTarget(&glowStarter(), callfuncN_selector(GlowStarter::effect))));
        }
    }
    return glow;
}

// One cycle takes 10 seconds: 0.5 fading in, 0.5 held, 0.5 fading out and 8.5 dark. It begins with
// a fade in, so the glow is expected at opacity 0, as createRarityGlow leaves it.
void Cardmanager::startGlowBlink(CCNode* glow) {
    if (!glow)
        return;
    glow->runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(
        sequence({CCFadeIn::actionWithDuration(0.5f), CCDelayTime::actionWithDuration(0.5f),
                  CCFadeOut::actionWithDuration(0.5f), CCDelayTime::actionWithDuration(1.0f),
                  CCDelayTime::actionWithDuration(7.5f)}))));
}

void Cardmanager::startGlowEffect(CCNode* effect) {
    if (!effect)
        return;
    const bool high = effect->getTag() >= 6;
    // The leading half second lets the glow fade in first; the flash then falls within the time
    // the glow is held. A cycle lasts 10 seconds for tags from 6 up and 12.5 seconds below.
    CCFiniteTimeAction* flash =
        sequence({CCDelayTime::actionWithDuration(0.5f), CCFadeIn::actionWithDuration(0.25f),
                  CCFadeOut::actionWithDuration(0.25f), CCDelayTime::actionWithDuration(1.5f),
                  CCDelayTime::actionWithDuration(high ? 7.5f : 10.f)});
    // The spin makes ten turns in one second and ends just as the flash has faded out. CCSpawn
    // lasts as long as its longer part, so the cycle stays at 10 seconds.
    if (high)
        flash = CCSpawn::actionOneTwo(CCRotateBy::actionWithDuration(1.f, 3600), flash);
    effect->runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(flash)));
}

// Level 7 gives the mark and one digit, 42 gives a 4 and a 2, and anything above 99 is shown as
// 99.
CCNode* Cardmanager::createLevelMark(int level) {
    if (level < 1)
        return nullptr;
    level = std::min(level, 99);
    std::vector<std::string> names = {"cardview_status_levelmark.png"};
    if (level >= 10)
        names.push_back(digitName(level / 10));
    names.push_back(digitName(level % 10));
    return markOf(names);
}

CCNode* Cardmanager::createLevelMaxMark() {
    return markOf({"cardview_status_levelmax.png"});
}

CCNode* Cardmanager::createViewNumberMark(int number) {
    if (number < 0)
        return nullptr;
    number = std::min(number, 999);
    std::vector<std::string> names = {"cardview_status_viewnumber.png"};
    if (number >= 100)
        names.push_back(digitName(number / 100));
    // Tests the whole number rather than the tens digit, so an inner zero is kept: 205 gives 2, 0,
    // 5. A plain 0 still shows one digit.
    if (number >= 10)
        names.push_back(digitName(number / 10 % 10));
    names.push_back(digitName(number % 10));
    return markOf(names);
}

// Null for a missing card, which createTeamCardPicture relies on to show the empty card instead.
// The stars are placed in the picture's unscaled pixels and shrink with it when it is brought to
// 250 pixels wide.
Cardsprite* Cardmanager::createCardSprite(CardAttributes* card) {
    if (!card)
        return nullptr;
    const std::string picture =
        hasPicture(card) ? cardLargePictureFileName(pictureNumber(card)) : std::string("unknown.pvr");
    Cardsprite* sprite = Cardsprite::create(getResourcePath(picture).c_str(), false);
    if (!sprite)
        return nullptr;
    CCNode* stars = createRarityStars(cardRarity(card), 0);
    stars->setAnchorPoint(CCPoint(1, 0));
    stars->setPositionInPixels(CCPoint(475, 27));
    stars->setScale(1.2f);
    sprite->addChild(stars);
    const float width = sprite->getContentSizeInPixels().width;
    if (width > 0)
        sprite->setScale(250 / width);
    return sprite;
}

namespace {

// The team may hold fewer entries than the five slots asked for, so a slot past its end gives null
// instead of reading outside the array.
CardAttributes* teamCard(int slot) {
    CCMutableArray<CCString*>* team = Cardmanager::sharedCardmanager()->getTeam();
    if (!team || slot < 0 || slot >= int(team->count()))
        return nullptr;
    return findCardByIndex(team->getObjectAtIndex(slot));
}

} // namespace

// Slot 0, like any negative slot, is the leader and gets the large picture. Slots 1 to 4 get
// thumbnails without a level mark, and higher ones give null.
CCNode* Cardmanager::createTeamCardPicture(int slot) {
    if (slot > 4)
        return nullptr;
    if (slot <= 0) {
        // An empty leader slot shows the empty card, like any other slot.
        if (Cardsprite* leader = createCardSprite(teamCard(0)))
            return leader;
        return createCardPicture(nullptr, false);
    }
    return createCardPicture(teamCard(slot), false);
}

void Cardmanager::preloadTeamImages() {
    for (int slot = 0; slot < 5; ++slot) {
        CardAttributes* card = teamCard(slot);
        // Without a picture number createCardPicture would show the placeholder, so loading a
        // numbered thumbnail for such a card would be wasted.
        if (!card || !cardAttribute(card, "cardImage"))
            continue;
        CCTextureCache::sharedTextureCache()->addImage(
            getResourcePath(cardThumbnailFileName(pictureNumber(card))).c_str());
    }
}

// The dictionary that draws the picture is also handed to it for the tap, so both come from one
// record.
Cardsprite* Cardmanager::createCardPictureFromJson(const JSONNode& card, CCNode* parent) {
    CardAttributes* attributes = createCardAttributeDictionary(card);
    Cardsprite* picture = createCardPicture(attributes, true);
    if (!picture)
        return nullptr;
    picture->setCardAttributes(attributes);
    picture->setIsDetailFromCard(true);
    picture->setTapTarget(parent);
    return picture;
}

Cardsprite* Cardmanager::createCardPictureWithCallback(const JSONNode& card, CCNode* parent,
                                                       CCCallFunc0* callback, const std::string& buttonText) {
    Cardsprite* picture = createCardPicture(createCardAttributeDictionary(card), true);
    // Here the sprite is given the JSON record itself, with the callback and button text, rather
    // than the attribute dictionary.
    if (picture)
        picture->setOverviewOnTap(parent, card, callback, buttonText);
    return picture;
}

// An unknown id is logged but still gives a picture: the null card becomes the empty card.
Cardsprite* Cardmanager::createCatalogueCardPicture(const std::string& cardId) {
    CardAttributes* card = sharedCardmanager()->getCatalogueCard(cardId);
    if (!card)
        CCLOGWARN("card picture: no card kind %s in the catalogue", cardId.c_str());
    return createCardPicture(card, false);
}
