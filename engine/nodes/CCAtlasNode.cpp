/*
 * Sets up a grid of equal cells over a texture atlas and draws its first quads in a single colour.
 * Both public inits build an atlas and pass it to initWithAtlas, which resets colour and blending,
 * adapts them to the texture's alpha and counts the cells. The flag m_bIsOpacityModifyRGB ties
 * colour and opacity together: while it is set, m_tColor holds the colour scaled by opacity and
 * m_tColorUnmodified the colour as given. draw() uses m_tColor, so the setters must keep the two
 * in step.
 */
#include "engine/nodes/CCAtlasNode.h"

#include <GLES/gl.h>

#include "engine/support/CCLog.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"

CCAtlasNode::~CCAtlasNode() {
    CC_SAFE_RELEASE(m_pTextureAtlas);
}

bool CCAtlasNode::initWithTileFile(const char* tile, unsigned int tileWidth, unsigned int tileHeight,
                                   unsigned int itemsToRender) {
    CCTextureAtlas* atlas = new CCTextureAtlas();
    if (!atlas->initWithFile(tile, itemsToRender)) {
        atlas->release();
        return false;
    }
    const bool fits = initWithAtlas(atlas, tileWidth, tileHeight, itemsToRender, tile);
    // Drops the reference from new; the node holds its own through setTextureAtlas. That happens
    // before the cells are checked, so even after a false result the node keeps the atlas until it
    // is replaced or the node is destroyed.
    atlas->release();
    return fits;
}

bool CCAtlasNode::initWithTexture(CCTexture2D* texture, unsigned int tileWidth, unsigned int tileHeight,
                                  unsigned int itemsToRender) {
    if (!texture) {
        CCLOGERROR("atlas node: no texture");
        return false;
    }
    CCTextureAtlas* atlas = new CCTextureAtlas();
    if (!atlas->initWithTexture(texture, itemsToRender)) {
        atlas->release();
        return false;
    }
    const bool fits = initWithAtlas(atlas, tileWidth, tileHeight, itemsToRender, "the given texture");
    atlas->release();
    return fits;
}

bool CCAtlasNode::initWithAtlas(CCTextureAtlas* atlas, unsigned int tileWidth, unsigned int tileHeight,
                                unsigned int itemsToRender, const char* what) {
    m_uItemWidth = tileWidth;
    m_uItemHeight = tileHeight;
    m_cOpacity = 255;
    m_tColor = m_tColorUnmodified = ccWHITE;
    m_bIsOpacityModifyRGB = true;
    // Has to come before updateBlendFunc, which replaces the blending only for straight alpha and
    // otherwise leaves what it finds.
    m_tBlendFunc = {CC_BLEND_SRC, CC_BLEND_DST};
    setTextureAtlas(atlas);

    updateBlendFunc();
    updateOpacityModifyRGB();

    CCTexture2D* texture = getTexture();
    // Cells are counted in whole cells of the texture; a cell that does not fit
    // would leave no grid to pick characters from.
    m_uItemsPerRow = tileWidth ? texture->getPixelsWide() / tileWidth : 0;
    // Integer division ignores a partial cell: 256 pixels with cells of 24 give 10, and 16 pixels
    // are left over. A cell size of 0 yields 0 instead of dividing by zero, and is refused below.
    m_uItemsPerColumn = tileHeight ? texture->getPixelsHigh() / tileHeight : 0;
    if (m_uItemsPerRow == 0 || m_uItemsPerColumn == 0) {
        CCLOGERROR("atlas node: cells of %u x %u pixels do not fit the %u x %u texture of %s", tileWidth,
                   tileHeight, texture->getPixelsWide(), texture->getPixelsHigh(), what);
        return false;
    }
    m_uQuadsToDraw = itemsToRender;
    return true;
}

void CCAtlasNode::setTextureAtlas(CCTextureAtlas* atlas) {
    // Retaining first keeps the atlas alive when the same one is set again and the node holds its
    // last reference.
    CC_SAFE_RETAIN(atlas);
    CC_SAFE_RELEASE(m_pTextureAtlas);
    m_pTextureAtlas = atlas;
}

void CCAtlasNode::draw() {
    if (!m_pTextureAtlas)
        return;
    // The whole run takes one colour: the per-vertex colours are not used.
    glDisableClientState(GL_COLOR_ARRAY);
    glColor4ub(m_tColor.r, m_tColor.g, m_tColor.b, m_cOpacity);
    // The blend function is changed only when it differs from the default, and is put back
    // afterwards, so that later drawing finds the default in place.
    const bool defaultBlend = m_tBlendFunc.src == CC_BLEND_SRC && m_tBlendFunc.dst == CC_BLEND_DST;
    if (!defaultBlend)
        glBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
    m_pTextureAtlas->drawNumberOfQuads(m_uQuadsToDraw, 0);
    if (!defaultBlend)
        glBlendFunc(CC_BLEND_SRC, CC_BLEND_DST);
    // Switched back on because other nodes draw with per-vertex colours and expect the array
    // enabled.
    glEnableClientState(GL_COLOR_ARRAY);
}

// The scaling starts from the given colour, not from the last scaled one, so rounding does not
// build up. A red of 200 at opacity 128 becomes 200 * 128 / 255 = 100.
void CCAtlasNode::setColor(const ccColor3B& color) {
    m_tColor = m_tColorUnmodified = color;
    if (m_bIsOpacityModifyRGB) {
        m_tColor.r = static_cast<uint8_t>(color.r * m_cOpacity / 255);
        m_tColor.g = static_cast<uint8_t>(color.g * m_cOpacity / 255);
        m_tColor.b = static_cast<uint8_t>(color.b * m_cOpacity / 255);
    }
}

const ccColor3B& CCAtlasNode::getColor() {
    return m_bIsOpacityModifyRGB ? m_tColorUnmodified : m_tColor;
}

// The opacity is stored first because setColor scales with it. As the unscaled colour is kept,
// going to 0 and back to 255 restores the full colour.
void CCAtlasNode::setOpacity(unsigned char opacity) {
    m_cOpacity = opacity;
    if (m_bIsOpacityModifyRGB)
        setColor(m_tColorUnmodified);
}

CCTexture2D* CCAtlasNode::getTexture() {
    return m_pTextureAtlas ? m_pTextureAtlas->getTexture() : nullptr;
}

// Does nothing without an atlas. The blending and the opacity flag are derived after the swap,
// since both read the atlas's current texture.
void CCAtlasNode::setTexture(CCTexture2D* texture) {
    if (!m_pTextureAtlas)
        return;
    m_pTextureAtlas->setTexture(texture);
    updateBlendFunc();
    updateOpacityModifyRGB();
}

void CCAtlasNode::updateBlendFunc() {
    CCTexture2D* texture = getTexture();
    if (texture && !texture->getHasPremultipliedAlpha())
        m_tBlendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

// Without a texture the flag becomes false, and colours are then used as given.
void CCAtlasNode::updateOpacityModifyRGB() {
    CCTexture2D* texture = getTexture();
    m_bIsOpacityModifyRGB = texture && texture->getHasPremultipliedAlpha();
}
