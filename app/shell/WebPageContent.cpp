/*
 * Cuts a drawn page's pixels into horizontal strips and stacks them as sprites under one node. The
 * strip height comes from the caller, else from the GL, else from the fixed fallback. Each strip
 * passes through an image into a texture of its own.
 */
#include "app/shell/WebPageContent.h"

#include <algorithm>

#include "engine/director/CCConfiguration.h"
#include "engine/director/CCDirector.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCImage.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCPointExtension.h"
#include "engine/textures/CCTexture2D.h"

namespace {

// Strips when the GL has not said how large a texture may be.
constexpr unsigned int kFallbackStripPixels = 1024;

CCSprite* stripSprite(const unsigned char* rows, unsigned int width, unsigned int height) {
    CCImage image;
    if (!image.initWithImageData(rows, static_cast<long>(width) * height * 4, CCImage::kFmtRawPremultiplied,
                                 static_cast<int>(width), static_cast<int>(height), 8))
        return nullptr;
    auto* texture = new CCTexture2D();
    if (!texture->initWithImage(&image)) {
        texture->release();
        return nullptr;
    }
    // Gives up the reference that new took, but only later, so the sprite can retain the texture
    // first.
    texture->autorelease();
    return CCSprite::spriteWithTexture(texture);
}

} // namespace

CCNode* webPictureContent(const CCHtmlPicture& picture, float scale, unsigned int maxStripPixels) {
    CCNode* content = CCNode::node();
    if (maxStripPixels == 0) {
        const int glMax = CCConfiguration::sharedConfiguration()->getMaxTextureSize();
        maxStripPixels = glMax > 0 ? static_cast<unsigned int>(glMax) : kFallbackStripPixels;
    }
    const size_t rowBytes = static_cast<size_t>(picture.width) * 4;
    for (unsigned int top = 0; top < picture.height; top += maxStripPixels) {
        const unsigned int rows = std::min(maxStripPixels, picture.height - top);
        CCSprite* strip = stripSprite(picture.pixels.get() + top * rowBytes, picture.width, rows);
        if (!strip) {
            CCLOGERROR("web view: rows %u to %u of the page cannot be shown", top, top + rows);
            // Leaves a gap: the later strips are placed by their own top, so they do not slide up.
            continue;
        }
        strip->setAnchorPoint(ccp(0, 1));
        // With 2500 rows, strips of 1024 and scale 2, the tops 0, 1024 and 2048 land at y 0, -512
        // and -1024.
        strip->setPosition(ccp(0, -static_cast<float>(top) / scale));
        content->addChild(strip);
    }
    return content;
}
