/*
 * Moves the incoming scene from beside the window to the origin while the outgoing one stays in
 * place. onEnter fixes the order: the base class enters the scenes, initScenes sets the starting
 * place, then the eased move runs and finish ends the transition. The right-hand variant overrides
 * only initScenes and shares the rest.
 */
#include "engine/layers/CCTransitionMoveIn.h"

#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "engine/director/CCDirector.h"

namespace {
template <class T> T* makeTransition(float duration, CCScene* scene) {
    T* transition = new T();
    // Until autorelease the object belongs to this function, so a failed init deletes it directly.
    if (!transition->initWithDuration(duration, scene)) {
        delete transition;
        return nullptr;
    }
    transition->autorelease();
    return transition;
}
} // namespace

CCTransitionMoveInL* CCTransitionMoveInL::transitionWithDuration(float duration, CCScene* scene) {
    return makeTransition<CCTransitionMoveInL>(duration, scene);
}

CCTransitionMoveInR* CCTransitionMoveInR::transitionWithDuration(float duration, CCScene* scene) {
    return makeTransition<CCTransitionMoveInR>(duration, scene);
}

void CCTransitionMoveInL::onEnter() {
    CCTransitionScene::onEnter();
    // Has to come before the action starts, since the move runs from wherever the scene then
    // stands.
    initScenes();
    m_pInScene->runAction(CCSequence::actionOneTwo(
        easeActionWithAction(action()),
        CCCallFunc::actionWithTarget(this, callfunc_selector(CCTransitionScene::finish))));
}

void CCTransitionMoveInL::initScenes() {
    // With a window 480 points wide the scene starts at x = -480, just out of sight, and travels
    // right to 0.
    m_pInScene->setPosition(CCPoint(-CCDirector::sharedDirector()->getWinSize().width, 0));
}

void CCTransitionMoveInR::initScenes() {
    m_pInScene->setPosition(CCPoint(CCDirector::sharedDirector()->getWinSize().width, 0));
}

CCActionInterval* CCTransitionMoveInL::action() {
    return CCMoveTo::actionWithDuration(m_fDuration, CCPoint(0, 0));
}

CCActionInterval* CCTransitionMoveInL::easeActionWithAction(CCActionInterval* action) {
    // The move still ends at the origin after m_fDuration; only its pace changes, quick at first
    // and slow at the end.
    return CCEaseOut::actionWithAction(action, 2.0f);
}
