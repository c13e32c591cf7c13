/*
 * Builds a window-sized node whose centred anchor does not shift it.
 */
#include "engine/nodes/CCScene.h"

#include "engine/director/CCDirector.h"

CCScene::CCScene() {
    m_bIsRelativeAnchorPoint = false;
    m_tAnchorPoint = CCPoint(0.5f, 0.5f);
}

CCScene* CCScene::node() {
    CCScene* scene = new CCScene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool CCScene::init() {
    // This also derives the pixel anchor from the constructor's fraction.
    setContentSize(CCDirector::sharedDirector()->getWinSize());
    return true;
}
