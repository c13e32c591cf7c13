/*
 * Builds the whole evolution show up front as delayed actions, then lets them run by themselves.
 * The build step lays out the art and gives each part a delay counted from one common start; the
 * actions stay paused until the layer enters a running scene. After that, call-backs do the
 * clearing: first the material pictures, then background and frame at the flash peak, and last the
 * layer itself, whose exit gives touches and music back. A picture that cannot be loaded is left
 * out or replaced without shifting the schedule.
 */
#include "cards/CardEvolutionAnimation.h"
#include "cards/AnimationPictures.h"
#include "cards/AnimationSteps.h"

#include <GLES/gl.h>

#include <climits>

#include "common/Cardmanager.h"
#include "common/SoundManager.h"
#include "common/cards/CardPictures.h"
#include "common/cards/Cardsprite.h"
#include "common/scene/LeftArtRelease.h"
#include "common/widgets/ScreenUtilities.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "common/widgets/TrimSprite.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/director/CCDirector.h"
#include "engine/nodes/CCScene.h"
#include "engine/sprites/CCSpriteFrame.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCLog.h"
#include "engine/textures/CCTextureCache.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "net/resources/ResourceUpdate.h"

namespace {

using namespace cardanim;

constexpr int kGlowTag = 350;
constexpr int kPictureTag = 9527;

// Row n - 1 holds the x positions for n materials, in design units. Short rows are padded with
// zeros, so an index must stay below n.
const float kMaterialX[5][5] = {
    {320}, {160, 480}, {160, 320, 480}, {128, 256, 384, 512}, {70, 195, 320, 445, 570},
};

CCSprite* fileSprite(const char* name) {
    return cardanim::fileSprite(name, "evolution animation");
}

} // namespace

float CardEvolutionAnimation::materialX(int n, int i) {
    // Outside the table the answer is the middle of the 640 wide stage. Inside it, n = 4 and i = 1
    // reads row 3 and gives 256.
    if (n < 1 || n > kMaxMaterials || i < 0 || i >= n)
        return 320;
    return kMaterialX[n - 1][i];
}

CardEvolutionAnimation* CardEvolutionAnimation::create(const std::string& masterCardId,
                                                       const std::vector<std::string>& materials) {
    auto* layer = new CardEvolutionAnimation();
    if (!layer->initWithColor(ccc4(0, 0, 0, 255))) {
        delete layer;
        return nullptr;
    }
    layer->setContentSizeInPixels(CCSize(640, 960));
    const float scale = CC_CONTENT_SCALE_FACTOR();
    // Turns design units into screen size: at content scale 2 a phone gets 1, at content scale 1
    // it gets 0.5, and an iPad gets twice as much in both cases.
    layer->setScale(isPad() ? scale : scale * 0.5f);
    layer->build(masterCardId, materials);
    layer->autorelease();
    return layer;
}

void CardEvolutionAnimation::build(const std::string& masterCardId, const std::vector<std::string>& all) {
    std::vector<std::string> materials = all;
    if (materials.size() > size_t(kMaxMaterials)) {
        CCLOGERROR("evolution animation: %zu materials; the first %d are shown", materials.size(),
                   kMaxMaterials);
        // Cut before n is taken, since materialX and the timing below both depend on n.
        materials.resize(kMaxMaterials);
    }
    const float scale = CC_CONTENT_SCALE_FACTOR();
    if (CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(
            getResourcePath("carddetail_fullBG.jpg").c_str())) {
        // Texture rectangles count from the picture's top.
        m_background = TrimSprite::spriteWithSpriteFrame(
            CCSpriteFrame::frameWithTexture(texture, CCRect(0, 167 / scale, 640 / scale, 485 / scale)));
    }
    if (!m_background) {
        CCLOGERROR("evolution animation: no background carddetail_fullBG.jpg");
        // An empty sprite of the same size stands in, because the code below uses m_background
        // without a null test and places the master card, circle and materials relative to it.
        m_background = new CCSprite();
        m_background->init();
        m_background->autorelease();
        m_background->setContentSizeInPixels(CCSize(640, 485));
    }
    m_background->setAnchorPoint(CCPoint(0, 0));
    m_background->setPositionInPixels(CCPoint(0, 308));
    addChild(m_background);

    m_frame = sheetSprite("synthesis_up.png");
    if (m_frame) {
        m_frame->setAnchorPoint(CCPoint(0, 0));
        m_frame->setPositionInPixels(CCPoint(0, 750));
        addChild(m_frame, 3);
        if (CCSprite* under = sheetSprite("synthesis_under.png")) {
            under->setAnchorPoint(CCPoint(0, 1));
            // Measured from the upper frame's bottom edge at 750, so this part's top lies at 338
            // on the layer and overlaps the background, which starts at 308, by 30. As a child it
            // also goes when m_frame is removed.
            under->setPositionInPixels(CCPoint(0, -412));
            m_frame->addChild(under);
        }
    }
    if (Cardsprite* master =
            Cardmanager::createCardSprite(Cardmanager::sharedCardmanager()->getCatalogueCard(masterCardId))) {
        master->setAnchorPoint(CCPoint(0.5f, 0.5f));
        master->setPositionInPixels(CCPoint(320, 272));
        m_background->addChild(master, 2);
    }
    const CCSize backgroundSize = m_background->getContentSizeInPixels();
    CCSprite* circle = fileSprite("synthesis_light_magic.png");
    if (circle) {
        circle->setAnchorPoint(CCPoint(0.5f, 0.5f));
        circle->setPositionInPixels(CCPoint(backgroundSize.width / 2, backgroundSize.height / 2));
        // Stays invisible at scale 0 until the last beam has left, when it opens to full size.
        circle->setScale(0);
        m_background->addChild(circle, 1);
    }

    const int n = int(materials.size());
    // The moment the materials start to dissolve. The last light ends at 0.6 * (n - 1) + 0.7,
    // which is 0.3 s earlier: for n = 5 the lights end at 3.1 s and t0 is 3.4 s.
    const float t0 = 0.6f * float(n) + 0.4f;
    for (int i = 0; i < n; ++i) {
        Cardsprite* picture = createCardPicture(
            Cardmanager::sharedCardmanager()->getCatalogueCard(materials[size_t(i)]), false);
        // A material without a picture gets no light, swirl or beam, but its place and its time
        // slot stay, since n still counts it.
        if (!picture)
            continue;
        picture->removeChildByTag(kGlowTag, true);
        picture->setAnchorPoint(CCPoint(0.5f, 0));
        picture->setPositionInPixels(CCPoint(materialX(n, i), 10));
        m_background->addChild(picture, 4);
        if (auto* image = dynamic_cast<CCSprite*>(picture->getChildByTag(kPictureTag))) {
            if (CCSprite* light = CCSprite::spriteWithTexture(image->getTexture())) {
                // Draws the card's own texture a second time and adds it to what is already there,
                // so the art brightens in its own shape instead of being covered.
                light->setBlendFunc(ccBlendFunc{GL_SRC_ALPHA, GL_DST_ALPHA});
                light->setAnchorPoint(CCPoint(0, 0));
                light->setPosition(CCPoint(0, 0));
                light->setOpacity(0);
                image->addChild(light);
                light->runAction(seq({delay(0.6f * float(i) + 0.1f), CCFadeIn::actionWithDuration(0.3f),
                                      CCFadeOut::actionWithDuration(0.3f)}));
            }
        }
        // Run on the layer rather than on the picture, as the second call-back removes the
        // picture. All materials share these times: the fade starts at t0 and the pictures go 0.9
        // s later.
        runAction(seq({delay(t0),
                       CCCallFuncO::actionWithTarget(
                           this, callfuncO_selector(CardEvolutionAnimation::onMaterialAbsorbed), picture),
                       delay(0.9f),
                       CCCallFuncO::actionWithTarget(
                           this, callfuncO_selector(CardEvolutionAnimation::onMaterialGone), picture)}));

        const CCSize pictureSize = picture->getContentSizeInPixels();
        // The middle of the card, as the picture stands on y = 10 with its anchor at the bottom.
        // The swirl turns around this point and the beam rises from it.
        const CCPoint centre(materialX(n, i), 10 + pictureSize.height / 2);
        CCSprite* swirl = sheetSprite("synthesis_light_Swirl.png");
        if (swirl) {
            swirl->setAnchorPoint(CCPoint(0.5f, 0.5f));
            swirl->setPositionInPixels(centre);
            const float width = swirl->getContentSizeInPixels().width;
            if (width > 0)
                swirl->setScale(pictureSize.width / width);
            swirl->setOpacity(0);
            m_background->addChild(swirl, 5);
            // Fades in with the dissolving card, then spins 50 turns (18000 degrees) while
            // shrinking to scale 0.2. The extra 0.2 s per index makes the swirls collapse one
            // after the other.
            swirl->runAction(
                seq({delay(t0), CCFadeIn::actionWithDuration(1.0f), delay(0.2f * float(i) + 0.1f),
                     together(CCRotateBy::actionWithDuration(0.8f, -18000),
                              CCScaleTo::actionWithDuration(0.8f, 0.2f)),
                     CCFadeOut::actionWithDuration(0.6f)}));
        }
        CCSprite* beam = sheetSprite("synthesis_light_stright.png");
        if (beam) {
            beam->setAnchorPoint(CCPoint(0.5f, 0));
            beam->setPositionInPixels(centre);
            // Kept at 1 or more because h is a divisor in the beam's scale below.
            const float h = std::max(1.f, beam->getContentSizeInPixels().height);
            const float w = beam->getContentSizeInPixels().width;
            beam->setScaleY(0);
            m_background->addChild(beam, 6);
            // For n = 5 the beams start at 4.6 s, 5.0 s and so on up to 6.2 s.
            const float t1 = t0 + 0.4f * float(i) + 1.2f;
            for (int k = 0; k < 2; ++k) {
                CCSprite* flash = sheetSprite("synthesis_light_flash.png");
                if (!flash)
                    break;
                flash->setAnchorPoint(CCPoint(0.5f, 0));
                flash->setPositionInPixels(CCPoint(w / 2, 0));
                flash->setScaleX(0.4f);
                // Cancels the beam's final scale of 350 / h, which children inherit, so the flash
                // ends up at its own height. With h = 700 the beam is halved and the flash
                // doubled.
                flash->setScaleY(h / 350);
                flash->setFlipX(k == 1);
                flash->setOpacity(0);
                beam->addChild(flash, k);
                // Starts 0.2 s into the beam's 0.4 s stretch, so the flash is fully lit just as
                // the beam reaches its full length.
                flash->runAction(seq({delay(t1 + 0.2f), CCFadeIn::actionWithDuration(0.2f)}));
            }
            // Grows from nothing to 350 design units high, then shoots up by 400. The move takes
            // points, hence the conversion.
            beam->runAction(seq({delay(t1), CCScaleTo::actionWithDuration(0.4f, 1.0f, 350 / h),
                                 CCMoveBy::actionWithDuration(0.4f, points(0, 400))}));
        }
    }

    // The last beam ends at t0 + 0.4 * n + 1.6, so this leaves 0.4 s of rest. For n = 5 that is
    // 7.4 s, with the flash peak at 8.3 s and the end at 8.8 s.
    const float tEnd = t0 + 0.4f * float(n) + 2.0f;
    if (circle)
        circle->runAction(seq({delay(tEnd), CCScaleTo::actionWithDuration(0.4f, 1.0f)}));
    // A child of the layer and not of the background, so it outlives the flash peak and can shrink
    // over the scene below.
    if (CCSprite* twinkle = fileSprite("synthesis_light_twinkle.png")) {
        twinkle->setAnchorPoint(CCPoint(0.5f, 0.5f));
        twinkle->setPositionInPixels(CCPoint(320, 610));
        twinkle->setScale(0);
        addChild(twinkle, 13);
        twinkle->runAction(
            seq({delay(tEnd + 0.4f), CCScaleTo::actionWithDuration(0.5f, 4.5f),
                 CCCallFunc::actionWithTarget(this, callfunc_selector(CardEvolutionAnimation::onFlashPeak)),
                 CCScaleTo::actionWithDuration(0.5f, 0),
                 CCCallFunc::actionWithTarget(this, callfunc_selector(CardEvolutionAnimation::onFinished))}));
    } else {
        // Without the twinkle the same two call-backs still come at the same times. They must run,
        // because onFinished is what takes the layer, and its hold on touches, off the stage.
        runAction(
            seq({delay(tEnd + 0.9f),
                 CCCallFunc::actionWithTarget(this, callfunc_selector(CardEvolutionAnimation::onFlashPeak)),
                 delay(0.5f),
                 CCCallFunc::actionWithTarget(this, callfunc_selector(CardEvolutionAnimation::onFinished))}));
    }
}

void CardEvolutionAnimation::show() {
    // Joining a running scene calls onEnter, so the music has already stopped when the effect
    // starts. With no scene there is no sound either.
    if (!showOverRunningScene(this, "evolution animation"))
        return;
    SoundManager::instance()->playEffect12();
}

void CardEvolutionAnimation::onEnter() {
    CCLayerColor::onEnter();
    SoundManager::instance()->stopMusic();
    // Lower numbers are asked first, so this priority puts the layer ahead of ordinary delegates;
    // with swallowing on and ccTouchBegan returning true, a touch goes no further.
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, INT_MIN + 1, true);
}

void CardEvolutionAnimation::onExit() {
    // Undoes onEnter in reverse order. Left registered, the layer would go on taking touches after
    // it is off the stage.
    CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
    SoundManager::instance()->resumeMusic();
    CCLayerColor::onExit();
    // The animation's sheet and pictures go with it.
    releaseUnusedArtOnNextTick();
}

void CardEvolutionAnimation::onMaterialAbsorbed(CCObject* picture) {
    fadeOutParts(picture, 1.0f);
}

void CardEvolutionAnimation::onMaterialGone(CCObject* object) {
    auto* picture = dynamic_cast<CCNode*>(object);
    if (picture)
        picture->removeFromParentAndCleanup(true);
}

// Runs while the twinkle is at its largest, which hides the change. The pointers are cleared
// because the removed sprites may be freed, and opacity 0 takes away the layer's black fill, so
// the scene below appears as the twinkle shrinks.
void CardEvolutionAnimation::onFlashPeak() {
    if (m_background) {
        m_background->removeFromParentAndCleanup(true);
        m_background = nullptr;
    }
    if (m_frame) {
        m_frame->removeFromParentAndCleanup(true);
        m_frame = nullptr;
    }
    setOpacity(0);
}

void CardEvolutionAnimation::onFinished() {
    // Taking the layer out of the running scene calls onExit, which does the rest of the clean-up.
    removeFromParentAndCleanup(true);
}
