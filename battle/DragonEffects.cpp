// The battle layer's effects: the background's shake, the hit flash, the
// wave change's scene zoom and the delayed music.
#include "battle/Dragon.h"
#include "common/GameRandom.h"
#include "common/SoundManager.h"
#include "common/widgets/ScreenUtilities.h"
#include "engine/actions/CCActionColor.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/director/CCDirector.h"
#include "engine/layers/CCLayerColor.h"
#include "engine/sprites/CCSprite.h"

namespace {
// The battle music follows the start sound by this much.
constexpr float kBattleMusicAfterStart = 4.7f;
} // namespace

void Dragon::shake() {
    if (!m_background)
        return;
    GameRandomStream& looks = GameRandom::shared()->looks();
    // Remainders 0 to 8 give shifts from 4.5 down to -3.5, and the turn below is 0.75, 0.25 or
    // -0.25 degrees. None is ever zero, so each step visibly displaces the picture.
    const float dx = 4.5f - static_cast<float>(looks.next() % 9);
    const float dy = 4.5f - static_cast<float>(looks.next() % 9);
    const float turn = (1.5f - static_cast<float>(looks.next() % 3)) * 0.5f;
    // Offsets start from the stored place, not the current position, so repeated steps cannot make
    // the background drift.
    m_background->setPositionInPixels(CCPoint(m_backgroundPlace.x + dx, m_backgroundPlace.y + dy));
    m_background->setRotation(turn);
}

void Dragon::resetShake() {
    if (!m_background)
        return;
    m_background->setPositionInPixels(m_backgroundPlace);
    m_background->setRotation(0);
}

void Dragon::flash(float delay) {
    if (!m_flashLayer)
        return;
    // Ends at opacity 0 again, so the layer needs no reset; the whole flash lasts the delay plus
    // 0.2 seconds.
    m_flashLayer->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(delay),
                                                CCFadeTo::actionWithDuration(0.1f, 50),
                                                CCFadeTo::actionWithDuration(0.1f, 0), nullptr));
}

void Dragon::showSceneZoom(float delay, float duration) {
    if (!m_background)
        return;
    CCSprite* zoom = sceneSprite();
    if (!zoom)
        return;
    const CCSize& size = m_background->getContentSizeInPixels();
    // The copy is a child of the background, so its centre is given in the background's own space
    // and it follows the shake and the 1.04 scale.
    zoom->setPositionInPixels(CCPoint(size.width * 0.5f, size.height * 0.5f));
    m_background->addChild(zoom);
    // Cut down to whole jumps: a duration of 1 second gives 3, and anything under 0.3 gives none,
    // leaving just the fade and growth.
    const int jumps = static_cast<int>(duration / 0.3f);
    CCFiniteTimeAction* together = CCSpawn::actions(
        CCFadeOut::actionWithDuration(duration), CCScaleBy::actionWithDuration(duration, 1.5f),
        CCJumpBy::actionWithDuration(duration, CCPoint(0, 0), 15.f / CC_CONTENT_SCALE_FACTOR(), jumps),
        nullptr);
    // The copy stays, already faded out, for one more duration before removeNode takes it away.
    // With delay 0.5 and duration 1 it lives 2.5 seconds; each call adds its own copy.
    zoom->runAction(CCSequence::actions(
        CCDelayTime::actionWithDuration(delay), together, CCDelayTime::actionWithDuration(duration),
        CCCallFuncN::actionWithTarget(this, callfuncN_selector(Dragon::removeNode)), nullptr));
}

void Dragon::removeNode(CCNode* node) {
    // Cleanup also stops any actions still running on the node.
    if (node)
        node->removeFromParentAndCleanup(true);
}

void Dragon::playStartSound() {
    SoundManager::instance()->playEffect15();
    playBattleMusicAfter(kBattleMusicAfterStart);
}

void Dragon::playBattleMusicAfter(float delay) {
    runCallAfterDelay(this, delay, callfunc_selector(Dragon::delayedBattleMusic));
}

void Dragon::playBossMusicAfter(float delay) {
    runCallAfterDelay(this, delay, callfunc_selector(Dragon::delayedBossMusic));
}

void Dragon::delayedBattleMusic() {
    // Checked when the delay ends, not when it starts: the battle may have been left or replaced
    // meanwhile, and its music must not play over the next screen.
    if (isCurrent())
        SoundManager::instance()->playBattleMusic();
}

void Dragon::delayedBossMusic() {
    if (isCurrent())
        SoundManager::instance()->playBossMusic();
}
