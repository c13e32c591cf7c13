/*
 * Draws one picture as a vertical bar of adjustable length. Size and texture decide the strip's
 * positions through updateStrip, while colour and opacity reach its vertices through updateColor;
 * neither touches the other's fields, so each can run alone. Replacing the texture by itself
 * leaves the strip's geometry as it was until setLength rebuilds it.
 */
#include "common/widgets/VSSprite.h"

#include "engine/support/CCLog.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"
#include "net/resources/ResourceUpdate.h"

VSSprite::~VSSprite() {
    CC_SAFE_RELEASE(m_texture);
}

VSSprite* VSSprite::create() {
    VSSprite* bar = new VSSprite();
    if (!bar->init()) {
        delete bar;
        return nullptr;
    }
    bar->autorelease();
    return bar;
}

void VSSprite::setTexture(CCTexture2D* texture) {
    // Retaining first keeps the texture alive when the one already held is passed in again.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(m_texture);
    m_texture = texture;
}

bool VSSprite::init() {
    return initWithPicture("side_bar.png");
}

bool VSSprite::initWithPicture(const char* name) {
    m_opacity = 255;
    m_color = ccColor3B{255, 255, 255};
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(getResourcePath(name).c_str());
    if (!texture)
        CCLOGWARN("bar: no picture %s; it draws nothing", name);
    setTexture(texture);
    CCSize size = texture ? texture->getContentSizeInPixels() : CCSize();
    setContentSizeInPixels(size);
    m_length = size.height;
    updateStrip();
    updateColor();
    // A missing picture still counts as success: the bar exists with size zero and a null texture,
    // which the strip's draw skips.
    return true;
}

void VSSprite::setLength(float length) {
    m_length = length;
    setContentSizeInPixels(CCSize(m_texture ? m_texture->getContentSizeInPixels().width : 0.f, length));
    updateStrip();
}

void VSSprite::setOpacity(unsigned char opacity) {
    m_opacity = opacity;
    updateColor();
}

void VSSprite::setColor(const ccColor3B& color) {
    m_color = color;
    updateColor();
}

void VSSprite::updateColor() {
    m_strip.setColor(m_color.r / 255.f, m_color.g / 255.f, m_color.b / 255.f, m_opacity / 255.f);
}

// For a picture 100 high and a length of 300, t is 50 and the rows stand at 0, 50, 250 and 300.
// The two middle rows share texture row 0.5, so only that row is stretched between them.
void VSSprite::updateStrip() {
    const float A = getContentSizeInPixels().width;
    const float t = m_texture ? m_texture->getContentSizeInPixels().height / 2 : 0.f;
    const float G = getContentSizeInPixels().height;
    m_strip.set(0, 0, 0, 0, 0);
    m_strip.set(1, A, 0, 1, 0);
    m_strip.set(2, 0, t, 0, 0.5f);
    m_strip.set(3, A, t, 1, 0.5f);
    m_strip.set(4, 0, G - t, 0, 0.5f);
    m_strip.set(5, A, G - t, 1, 0.5f);
    m_strip.set(6, 0, G, 0, 1);
    m_strip.set(7, A, G, 1, 1);
}

void VSSprite::draw() {
    m_strip.draw(m_texture, false);
}
