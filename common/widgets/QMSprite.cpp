/*
 * Shows a number on a picture that widens to hold it. A new number goes through setNumber to
 * setText, which updates the label, decides visibility, works out the size and rebuilds the strip
 * that draw then paints. The label is a child node and draws itself, so draw handles only the
 * picture. The label and texture are retained here and released in the destructor.
 */
#include "common/widgets/QMSprite.h"

#include <GLES/gl.h>

#include <algorithm>

#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCString.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"
#include "net/resources/ResourceUpdate.h"

QMSprite::~QMSprite() {
    CC_SAFE_RELEASE(m_label);
    CC_SAFE_RELEASE(m_texture);
}

QMSprite* QMSprite::create() {
    QMSprite* badge = new QMSprite();
    if (!badge->init()) {
        delete badge;
        return nullptr;
    }
    badge->autorelease();
    return badge;
}

bool QMSprite::init() {
    CCTexture2D* texture =
        CCTextureCache::sharedTextureCache()->addImage(getResourcePath("public_pop_icon.png").c_str());
    if (!texture)
        CCLOGWARN("badge: no picture public_pop_icon.png; the badge shows its number only");
    setTexture(texture);
    if (texture)
        setContentSizeInPixels(texture->getContentSizeInPixels());
    // The font size is divided by the content scale to keep the same pixel size: 36 at scale 1, 18
    // at scale 2.
    CCLabelTTF* label = CCLabelTTF::labelWithString("", "Helvetica-Bold", 36 / CC_CONTENT_SCALE_FACTOR(), 0);
    if (!label)
        return false;
    label->setBlendFunc({GL_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA});
    setLabel(label);
    addChild(label);
    setIsRelativeAnchorPoint(true);
    setIsVisible(false);
    updateStrip();
    return true;
}

void QMSprite::setLabel(CCLabelTTF* label) {
    CC_SAFE_RETAIN(label);
    CC_SAFE_RELEASE(m_label);
    m_label = label;
}

void QMSprite::setTexture(CCTexture2D* texture) {
    // Retaining first keeps the texture alive when the same one is set again.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(m_texture);
    m_texture = texture;
}

void QMSprite::setNumber(int number) {
    m_number = number;
    setText(std::to_string(number));
}

std::string QMSprite::getText() {
    return m_label ? m_label->getString() : "";
}

void QMSprite::setSplitU(float u) {
    m_splitU = u;
    updateStrip();
}

void QMSprite::setText(const std::string& text) {
    if (!m_label)
        return;
    m_label->setString(text.c_str());
    // A text of "0" hides the badge, so a count that drops to zero needs no separate call.
    setIsVisible(CCString(text).toInt() != 0);
    const CCSize picture = m_texture ? m_texture->getContentSizeInPixels() : CCSize();
    // With a picture 60 wide, a label of 20 needs 55 and the badge stays at 60; a label of 50
    // widens it to 85.
    const float width = std::max(m_label->getContentSizeInPixels().width + 35, picture.width);
    const float height = picture.height;
    setContentSizeInPixels(CCSize(width, height));
    m_label->setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_label->setPositionInPixels(CCPoint(width * 0.5f - 3, height * 0.65f));
    updateStrip();
}

void QMSprite::addNumber(int delta) {
    // A delta of 0 leaves the current text and visibility untouched.
    if (delta != 0)
        setNumber(m_number + delta);
}

void QMSprite::updateStrip() {
    const float T = m_texture ? m_texture->getContentSizeInPixels().width : 0.f;
    // W is never below T, so the two inner columns cannot cross. For T = 60 and W = 85 the columns
    // stand at x 0, 30, 55 and 85: the end caps keep their 30 units, and the 25 between them
    // repeat the single texture column at u. The strip holds computed positions, so it must be
    // rebuilt after a change of size or split.
    const float W = std::max(getContentSizeInPixels().width, T);
    const float H = getContentSizeInPixels().height;
    const float u = m_splitU;
    m_strip.set(0, 0, 0, 0, 1);
    m_strip.set(1, 0, H, 0, 0);
    m_strip.set(2, T / 2, 0, u, 1);
    m_strip.set(3, T / 2, H, u, 0);
    m_strip.set(4, W - T / 2, 0, u, 1);
    m_strip.set(5, W - T / 2, H, u, 0);
    m_strip.set(6, W, 0, 1, 1);
    m_strip.set(7, W, H, 1, 0);
    m_strip.setColor(1, 1, 1, 1);
}

void QMSprite::draw() {
    m_strip.draw(m_texture, true);
}
