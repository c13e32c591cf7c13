/*
 * Fades by animating a colour layer laid over both scenes, while the scenes themselves stay still.
 * One sequence on that layer drives the whole transition: fade in, hideOutShowIn, fade out,
 * finish. The callbacks belong to the base class, which swaps the scenes and hands over to the
 * incoming one.
 */
#include "engine/layers/CCTransitionFade.h"

#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/layers/CCLayerColor.h"

CCTransitionFade* CCTransitionFade::transitionWithDuration(float duration, CCScene* scene,
                                                           const ccColor3B& color) {
    CCTransitionFade* transition = new CCTransitionFade();
    if (!transition->initWithDuration(duration, scene, color)) {
        delete transition;
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

bool CCTransitionFade::initWithDuration(float duration, CCScene* scene) {
    return initWithDuration(duration, scene, ccBLACK);
}

bool CCTransitionFade::initWithDuration(float duration, CCScene* scene, const ccColor3B& color) {
    if (!CCTransitionScene::initWithDuration(duration, scene))
        return false;
    // Alpha 0 makes the cover start fully transparent, whatever the colour.
    m_tColor = ccc4(color.r, color.g, color.b, 0);
    return true;
}

void CCTransitionFade::onEnter() {
    CCTransitionScene::onEnter();
    CCLayerColor* cover = CCLayerColor::layerWithColor(m_tColor);
    // Hidden until hideOutShowIn runs at the midpoint; the base class draws both scenes, so it
    // would show too early.
    m_pInScene->setIsVisible(false);
    addChild(cover, 2, kSceneFade);
    // A duration of 1 second gives 0.5 to each fade.
    float half = m_fDuration / 2;
    cover->runAction(CCSequence::actions(
        CCFadeIn::actionWithDuration(half),
        CCCallFunc::actionWithTarget(this, callfunc_selector(CCTransitionScene::hideOutShowIn)),
        CCFadeOut::actionWithDuration(half),
        CCCallFunc::actionWithTarget(this, callfunc_selector(CCTransitionScene::finish)), nullptr));
}

void CCTransitionFade::onExit() {
    CCTransitionScene::onExit();
    removeChildByTag(kSceneFade, false);
}
