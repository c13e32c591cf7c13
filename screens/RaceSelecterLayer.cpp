/*
 * Shows one picture per element in a random rotation and passes the tapped one on. init draws the
 * order, stacks the items by it and stores the class in each item's tag; onElementTap reads only
 * that tag, so a picture's place has no influence on the choice. The confirmation is pushed on
 * top, so this screen and its order are still there when it pops.
 */
#include "screens/RaceSelecterLayer.h"

#include "common/GameRandom.h"
#include "common/SoundManager.h"
#include "engine/director/CCDirector.h"
#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItemImage.h"
#include "engine/nodes/CCScene.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCPointExtension.h"
#include "net/resources/ResourceUpdate.h"
#include "screens/RaceDetailLayer.h"
#include "screens/StartupFrame.h"

namespace {
// The choice screen's picture of class 1, 2 and 3.
const char* const kPictures[] = {"ft_bg.png", "wf_bg.png", "tf_bg.png"};
} // namespace

CCScene* RaceSelecterLayer::scene() {
    CCScene* scene = CCScene::node();
    if (RaceSelecterLayer* layer = create())
        scene->addChild(layer);
    return scene;
}

RaceSelecterLayer* RaceSelecterLayer::create() {
    auto* layer = new RaceSelecterLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// A draw of 4 leaves 1 and gives 1, 2, 3; 5 gives 2, 3, 1; 6 gives 3, 1, 2. An order such as 1, 3,
// 2 is no rotation and does not occur.
std::array<int, 3> RaceSelecterLayer::orderOfDraw(unsigned int r) {
    switch (r % 3) {
    case 1:
        return {1, 2, 3};
    case 2:
        return {2, 3, 1};
    default:
        return {3, 1, 2};
    }
}

bool RaceSelecterLayer::init() {
    if (!CCLayer::init())
        return false;
    const float scale = CC_CONTENT_SCALE_FACTOR();
    StartupFrame frame = addStartupBackground(this);
    // Only the picture changes with the draw, never the game: the looks stream.
    m_order = orderOfDraw(randomLooksBelow(3));
    if (frame.background) {
        const CCSize size = frame.background->getContentSize();
        CCMenu* menu = CCMenu::node();
        menu->setPosition(CCPointZero);
        float y = 22 / scale;
        for (int element : m_order) {
            CCMenuItemImage* item =
                CCMenuItemImage::itemFromNormalImage(getResourcePath(kPictures[element - 1]).c_str(), nullptr,
                                                     this, menu_selector(RaceSelecterLayer::onElementTap));
            if (!item)
                continue;
            item->setTag(element);
            item->setAnchorPoint(ccp(0.5f, 0));
            item->setPosition(ccp(size.width / 2, y));
            menu->addChild(item);
            // At scale 1 with pictures 280 high, the items stand at y 22, 304 and 586. An item
            // that could not be made is skipped before this step and leaves no gap.
            y += item->getContentSize().height + 2 / scale;
        }
        addChild(menu, 1, kTagMenu);
    }
    addStartupTitle(frame, "属性选择", 0.35f);
    scaleStartupRoot(this);
    return true;
}

void RaceSelecterLayer::onElementTap(CCObject* sender) {
    SoundManager::instance()->playEffect4();
    auto* item = dynamic_cast<CCNode*>(sender);
    // A sender that is not a node becomes 0, which the range check below turns away.
    const int element = item ? item->getTag() : 0;
    if (element < 1 || element > 3)
        return;
    CCDirector::sharedDirector()->pushScene(RaceDetailLayer::scene(element));
}
