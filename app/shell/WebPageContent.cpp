#include "app/shell/WebPageContent.h"

#include <algorithm>

#include "app/shell/WebView.h"
#include "engine/director/CCConfiguration.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCImage.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCPointExtension.h"
#include "engine/textures/CCTexture2D.h"
#include "services/PlatformServices.h"

namespace {

constexpr float kBlockGap = 6; // points between text blocks
const ccColor3B kLinkColor = {90, 200, 255};
// Strips when the GL has not said how large a texture may be.
constexpr unsigned int kFallbackStripPixels = 1024;

std::string trimBreaks(std::string text) {
    const size_t first = text.find_first_not_of('\n');
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of('\n');
    return text.substr(first, last - first + 1);
}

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
            continue;
        }
        strip->setAnchorPoint(ccp(0, 1));
        strip->setPosition(ccp(0, -static_cast<float>(top) / scale));
        content->addChild(strip);
    }
    return content;
}

CCNode* webTextContent(const std::vector<WebTextRun>& runs, float width, float* height,
                       std::vector<WebLink>* links) {
    CCNode* content = CCNode::node();
    links->clear();
    const float font = 24.f / CC_CONTENT_SCALE_FACTOR();
    float y = 0; // downwards from the top
    for (const WebTextRun& run : runs) {
        const std::string text = trimBreaks(run.text);
        if (text.empty())
            continue;
        CCSize size = getTextSize(text, CCSize(width, 0), "Helvetica", static_cast<int>(font));
        size.width = width;
        size.height = std::max(size.height, 1.f);
        CCLabelTTF* label = CCLabelTTF::labelWithString(text.c_str(), size, 0, "Helvetica", font);
        if (!label)
            continue;
        label->setAnchorPoint(ccp(0, 1));
        label->setPosition(ccp(0, -y));
        if (!run.href.empty()) {
            label->setColor(kLinkColor);
            links->push_back({CCRect(0, y, size.width, size.height), run.href});
        }
        content->addChild(label);
        y += size.height + kBlockGap;
    }
    *height = std::max(0.f, y - kBlockGap);
    return content;
}
