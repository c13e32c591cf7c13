/*
 * Builds a scene with the launch picture on a single layer and, as soon as that layer is entered,
 * asks the director to replace the scene with the start screen.
 */
#include "app/shell/AppLauchLayer.h"

#include "services/PlatformServices.h"
#include "app/shell/UpdateSourceLayer.h"
#include "engine/director/CCDirector.h"
#include "engine/nodes/CCScene.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCPointExtension.h"

CCScene* AppLauchLayer::scene() {
    CCScene* scene = CCScene::node();
    if (AppLauchLayer* layer = create())
        scene->addChild(layer);
    return scene;
}

AppLauchLayer* AppLauchLayer::create() {
    auto* layer = new AppLauchLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool AppLauchLayer::init() {
    if (!CCLayer::init())
        return false;
    // The bundle's own launch picture, never a downloaded one.
    if (CCSprite* picture = CCSprite::spriteWithFile("Default@2x.png")) {
        // Pins the bottom-left corner to the layer's origin, so scaling the layer leaves that
        // corner in place.
        picture->setAnchorPoint(CCPointZero);
        picture->setPosition(CCPointZero);
        addChild(picture);
    }
    setAnchorPoint(CCPointZero);
    setPosition(CCPointZero);
    const float contentScale = CC_CONTENT_SCALE_FACTOR();
    // At content scale 2, idiom 1 gets a layer scale of 2 and other idioms get 1.
    setScale(getUserInterfaceIdiom() == 1 ? contentScale : contentScale * 0.5f);
    return true;
}

void AppLauchLayer::onEnter() {
    CCLayer::onEnter();
    CCDirector::sharedDirector()->replaceScene(UpdateSourceLayer::scene(0));
}
