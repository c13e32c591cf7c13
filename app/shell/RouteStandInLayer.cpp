#include "app/shell/RouteStandInLayer.h"

#include "services/PlatformServices.h"
#include "common/SoundManager.h"
#include "common/widgets/CCMenuItemBT.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "engine/nodes/CCScene.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCPointExtension.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/TelCom.h"

CCScene* RouteStandInLayer::scene(const std::string& title) {
    CCScene* scene = CCScene::node();
    if (RouteStandInLayer* layer = create(title))
        scene->addChild(layer);
    return scene;
}

RouteStandInLayer* RouteStandInLayer::create(const std::string& title) {
    auto* layer = new RouteStandInLayer();
    if (!layer->initWithTitle(title)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool RouteStandInLayer::initWithTitle(const std::string& title) {
    if (!CCLayer::init())
        return false;
    const CCSize win = CCDirector::sharedDirector()->getWinSize();
    if (CCSprite* background = CCSprite::spriteWithFile(getResourcePath("public_main_bg_big.jpg").c_str())) {
        background->setPosition(ccp(win.width / 2, win.height / 2));
        addChild(background);
    }
    const float fontSize = 30.f / CC_CONTENT_SCALE_FACTOR();
    CCLabelTTF* label =
        CCLabelTTF::labelWithString(getLocalizedString(title).c_str(), "Helvetica-Bold", fontSize * 1.5f, 0);
    label->setPosition(ccp(win.width / 2, win.height * 0.65f));
    addChild(label);

    CCMenuItemBT* next = CCMenuItemBT::createWithFile(
        getResourcePath("btn_300X84_green.png").c_str(), getLocalizedString("继续").c_str(), this,
        menu_selector(RouteStandInLayer::onContinue), fontSize, -1, 1.f);
    if (!next)
        return false;
    next->setTag(kTagContinue);
    next->setPosition(ccp(win.width / 2, win.height * 0.35f));
    CCMenu* menu = CCMenu::menuWithItem(next);
    menu->setPosition(CCPointZero);
    addChild(menu, 1, kTagMenu);
    m_pContinue = next;
    return true;
}

void RouteStandInLayer::onContinue(CCObject*) {
    SoundManager::instance()->playEffect4();
    m_pContinue->setIsEnabled(false);
    MissionManager* missions = MissionManager::sharedManager();
    missions->setPendingMenuItem(m_pContinue);
    missions->setDelegate(this);
    m_bAwaitingTaskList = true;
    sendTaskAll(missions);
}

void RouteStandInLayer::onTaskListLoaded() {
    m_bAwaitingTaskList = false;
    TelCom::shared()->enterGame();
}

void RouteStandInLayer::onExit() {
    CCLayer::onExit();
    if (m_bAwaitingTaskList) {
        m_bAwaitingTaskList = false;
        MissionManager::sharedManager()->forgetDelegate(this);
    }
}
