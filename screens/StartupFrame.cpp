/*
 * Builds the shared frame in steps: the background first, then the border and title bar as its
 * children, with the root scale set separately. The StartupFrame returned by the first step is
 * passed to the second, which fills in the bar and the title.
 */
#include "screens/StartupFrame.h"

#include <GLES/gl.h>

#include "app/platform/PlatformServices.h"
#include "common/widgets/Borders.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/layers/CCLayer.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCPointExtension.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"

namespace {
// Above the screen's own pictures.
constexpr int kFrameZ = 10;
} // namespace

StartupFrame addStartupBackground(CCLayer* layer) {
    StartupFrame frame;
    layer->setAnchorPoint(CCPointZero);
    layer->setPosition(CCPointZero);
    CCSprite* background = CCSprite::spriteWithFile(getResourcePath("public_main_bg_big.jpg").c_str());
    if (!background) {
        CCLOGERROR("start-up screen: the background \"public_main_bg_big.jpg\" cannot be loaded");
        // The frame goes back with a null background, which turns a later addStartupTitle into a
        // no-op.
        return frame;
    }
    // Opaque: nothing beneath shows through, so blending is skipped.
    background->setBlendFunc({GL_ONE, GL_ZERO});
    background->setAnchorPoint(CCPointZero);
    background->setPosition(CCPointZero);
    layer->addChild(background);
    frame.background = background;
    return frame;
}

void addStartupTitle(StartupFrame& frame, const char* titleKey, float titleAnchorY) {
    CCSprite* background = frame.background;
    if (!background)
        return;
    const float scale = CC_CONTENT_SCALE_FACTOR();
    const CCSize size = background->getContentSize();
    // getContentSize is in points while Borders is given pixels: 320 points at a scale of 2 become
    // 640.
    if (Borders* borders = Borders::create(size.width * scale, size.height * scale)) {
        borders->setAnchorPoint(CCPointZero);
        borders->setPosition(CCPointZero);
        background->addChild(borders, kFrameZ);
    }
    CCSprite* bar = CCSprite::spriteWithFile(getResourcePath("public_title_bg_full.png").c_str());
    // Without the bar picture the border stays, and titleBar and title remain null.
    if (!bar)
        return;
    bar->setAnchorPoint(ccp(0.5f, 1));
    bar->setPosition(ccp(size.width / 2, size.height));
    // One above the border, so the bar covers the border's top edge.
    background->addChild(bar, kFrameZ + 1);
    const CCSize barSize = bar->getContentSize();
    CCLabelTTF* title =
        CCLabelTTF::labelWithString(getLocalizedString(titleKey).c_str(), "Helvetica-Bold", 40 / scale);
    title->setAnchorPoint(ccp(0.5f, titleAnchorY));
    title->setPosition(ccp(barSize.width / 2, barSize.height / 2));
    bar->addChild(title);
    frame.titleBar = bar;
    frame.title = title;
}

void scaleStartupRoot(CCLayer* layer) {
    const float scale = CC_CONTENT_SCALE_FACTOR();
    // Idiom 1 is the tablet. With a content scale of 2 a tablet's layer is scaled by 2 and a
    // phone's by 1.
    layer->setScale(getUserInterfaceIdiom() == 1 ? scale : scale * 0.5f);
}
