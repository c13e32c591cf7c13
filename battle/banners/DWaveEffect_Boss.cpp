/*
 * Builds the veil, title and strips first, then attaches the banner to its parent and schedules
 * its end. The title comes in through its own actions, while the strips begin moving when they
 * enter the scene. The fade and the sounds arrive later as callbacks from the base class's
 * sequences.
 */
#include "battle/banners/DWaveEffect_Boss.h"

#include "battle/DragonViewHost.h"
#include "battle/banners/BossText.h"
#include "common/SoundManager.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/director/CCDirector.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCLog.h"

DWaveEffect_Boss* DWaveEffect_Boss::create(CCNode* parent) {
    auto* banner = new DWaveEffect_Boss();
    // Only a failed init gets here; missing pictures just leave their parts out. The banner is not
    // yet autoreleased, so a plain delete is right.
    if (!banner->build()) {
        delete banner;
        return nullptr;
    }
    banner->autorelease();
    if (parent)
        parent->addChild(banner);
    banner->scheduleEnd();
    return banner;
}

bool DWaveEffect_Boss::build() {
    if (!init())
        return false;
    const float s = CC_CONTENT_SCALE_FACTOR();
    m_veil = CCLayerColor::layerWithColorWidthHeight(ccc4(255, 0, 0, 50), 640.f / s, 960.f / s);
    // A layer ignores its anchor point unless this is set.
    m_veil->setIsRelativeAnchorPoint(true);
    m_veil->setAnchorPoint(CCPoint(0, 0));
    m_veil->setPositionInPixels(CCPoint(0, 550));
    addChild(m_veil);

    if (CCSpriteFrame* frame = getSpriteFrameWithPlist("Stage_BossTitle.png", "DragonPics.plist")) {
        m_title = CCSprite::spriteWithSpriteFrame(frame);
        m_title->setPositionInPixels(CCPoint(320, 740));
        m_title->setScale(3.f);
        m_title->setOpacity(0);
        m_title->runAction(CCFadeIn::actionWithDuration(0.3f));
        // The title lands at normal size in the same 0.3 s as its fade-in.
        m_title->runAction(CCSpawn::actionOneTwo(jumpInPlace(), CCScaleTo::actionWithDuration(0.3f, 1.f)));
        addChild(m_title);
    } else {
        CCLOGERROR("boss banner: no title picture; the veil and strips show alone");
    }

    m_strips = CCNode::node();
    // The z order -1 draws the strips behind both veil and title.
    addChild(m_strips, -1);
    for (int n = 0; n < kStripsPerRow; ++n) {
        // Five strips 179.2 apart span 896, exactly one lap, so the gap stays about the same where
        // a strip wraps round.
        const float x = static_cast<float>(n) * kStripPitch;
        if (BossText* right = BossText::create(+1)) {
            right->setPositionInPixels(CCPoint(x, 860));
            m_strips->addChild(right);
        }
        if (BossText* left = BossText::create(-1)) {
            left->setPositionInPixels(CCPoint(x, 595));
            m_strips->addChild(left);
        }
    }
    return true;
}

// The strips sit one level down in a plain node, which the base version would skip, so they are
// faded here one by one.
void DWaveEffect_Boss::fadeOutParts() {
    m_veil->runAction(CCFadeTo::actionWithDuration(kFadeSeconds, 0));
    if (m_title)
        m_title->runAction(CCFadeTo::actionWithDuration(kFadeSeconds, 0));
    CCArray* strips = m_strips->getChildren();
    for (unsigned i = 0; strips && i < strips->count(); ++i)
        static_cast<CCNode*>(strips->objectAtIndex(i))
            ->runAction(CCFadeTo::actionWithDuration(kFadeSeconds, 0));
}

void DWaveEffect_Boss::onShown() {
    SoundManager::instance()->playEffect42();
    // Without a host the boss sound still plays, but no music is requested.
    if (DragonViewHost* host = DragonViewHost::current())
        host->playBossMusicAfter(kBossMusicDelay);
}
