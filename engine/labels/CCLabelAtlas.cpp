/*
 * Turns a text into a row of textured quads, one per byte, cut from a grid texture. Both
 * initialisers size the quad atlas for the text, store the first character and pass the text to
 * setString. That method cuts and stores the text, grows the atlas if needed, has
 * updateAtlasValues write the quads, and then sets the content size and the number of quads to
 * draw.
 */
#include "engine/labels/CCLabelAtlas.h"

#include <algorithm>
#include <cstring>

#include "engine/support/CCLog.h"
#include "engine/support/CCTextRoom.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"

namespace {
// One row of cells as wide as the open side holds every character that can
// show; the rest is never read. The grid has no cell for a mark.
size_t mostCharacters(unsigned int itemWidth) {
    // The extra cell covers a character only partly inside the side: a side of 1000 and cells 30
    // wide give 33 + 1 = 34. A width of 0 counts as 1 to avoid dividing by zero.
    return static_cast<size_t>(kTextRoomOpenSide) / std::max(itemWidth, 1u) + 1;
}

// Room for the text's characters as setString keeps them.
unsigned int initialCapacity(const char* label, unsigned int itemWidth) {
    // The same limit as in setString, and strnlen stops there, so a very long text is neither
    // scanned to its end nor given room it will not use.
    return static_cast<unsigned int>(strnlen(label, mostCharacters(itemWidth)));
}
} // namespace

CCLabelAtlas* CCLabelAtlas::labelWithString(const char* label, const char* charMapFile,
                                            unsigned int itemWidth, unsigned int itemHeight,
                                            unsigned char startCharMap) {
    CCLabelAtlas* atlas = new CCLabelAtlas();
    if (!atlas->initWithString(label, charMapFile, itemWidth, itemHeight, startCharMap)) {
        atlas->release();
        return nullptr;
    }
    atlas->autorelease();
    return atlas;
}

bool CCLabelAtlas::initWithString(const char* label, const char* charMapFile, unsigned int itemWidth,
                                  unsigned int itemHeight, unsigned char startCharMap) {
    if (!label)
        label = "";
    if (!initWithTileFile(charMapFile, itemWidth, itemHeight, initialCapacity(label, itemWidth)))
        return false;
    // Must be set before setString, whose call to updateAtlasValues counts the cells from it.
    m_cMapStartChar = startCharMap;
    setString(label, 0);
    return true;
}

bool CCLabelAtlas::initWithString(const char* label, CCTexture2D* charMap, unsigned int itemWidth,
                                  unsigned int itemHeight, unsigned char startCharMap) {
    if (!label)
        label = "";
    if (!initWithTexture(charMap, itemWidth, itemHeight, initialCapacity(label, itemWidth)))
        return false;
    m_cMapStartChar = startCharMap;
    setString(label, 0);
    return true;
}

void CCLabelAtlas::updateAtlasValues() {
    CCTexture2D* texture = getTexture();
    // The items per row are a divisor below, so 0 must not get past here.
    if (!texture || m_uItemsPerRow == 0)
        return;
    const unsigned int n = static_cast<unsigned int>(m_sString.size());
    // Writes no quads at all if the text does not fit; setString therefore grows the atlas first.
    if (n > m_pTextureAtlas->getCapacity())
        return;

    const float textureWide = static_cast<float>(texture->getPixelsWide());
    const float textureHigh = static_cast<float>(texture->getPixelsHigh());
    const float w = static_cast<float>(m_uItemWidth), h = static_cast<float>(m_uItemHeight);
    for (unsigned int i = 0; i < n; ++i) {
        // The subtraction is done in int, and the outer cast wraps it to 0..255. With '0' (48) as
        // the first character, '7' gives cell 7 and '/' (47) gives 255.
        const unsigned int k =
            static_cast<unsigned char>(static_cast<unsigned char>(m_sString[i]) - m_cMapStartChar);
        // Cell 13 in a grid of 5 per row is column 3, row 2.
        const float column = static_cast<float>(k % m_uItemsPerRow);
        const float row = static_cast<float>(k / m_uItemsPerRow);
        // Half a texel in from each edge so linear filtering never reaches a
        // neighbouring cell.
        const float ownLeft = (2 * column * w + 1) / (2 * textureWide);
        const float ownTop = (2 * row * h + 1) / (2 * textureHigh);
        const float left = texture->glS(ownLeft);
        // With cells 32 wide in a texture of 256, column 1 runs from 32.5 to 63.5 texels: 65/512,
        // then 62/512 further.
        const float right = texture->glS(ownLeft + (2 * w - 2) / (2 * textureWide));
        const float top = texture->glT(ownTop);
        const float bottom = texture->glT(ownTop + (2 * h - 2) / (2 * textureHigh));

        const float x = static_cast<float>(i) * w;
        ccTexturedQuad quad = {};
        // The cell's top edge goes with y = h, as positions count upwards and grid rows downwards.
        // Colours stay zero here.
        quad.tl = {{x, h, 0}, {0, 0, 0, 0}, {left, top}};
        quad.bl = {{x, 0, 0}, {0, 0, 0, 0}, {left, bottom}};
        quad.tr = {{x + w, h, 0}, {0, 0, 0, 0}, {right, top}};
        quad.br = {{x + w, 0, 0}, {0, 0, 0, 0}, {right, bottom}};
        m_pTextureAtlas->updateQuad(&quad, i);
    }
}

void CCLabelAtlas::setString(const char* label, int style) {
    if (!label)
        label = "";
    const size_t most = mostCharacters(m_uItemWidth);
    // Looking one byte past the limit is enough to tell a text that is too long from one that just
    // fits.
    size_t n = strnlen(label, most + 1);
    if (n > most) {
        CCLOGWARN("label atlas: a text of more than %zu characters is cut to them", most);
        n = most;
    }
    // Stored before the atlas is checked, so getString returns the text even when nothing can be
    // drawn.
    m_sString.assign(label, n);
    if (!m_pTextureAtlas)
        return;
    if (n > m_pTextureAtlas->getTotalQuads() &&
        !m_pTextureAtlas->resizeCapacity(static_cast<unsigned int>(n))) {
        // The atlas is empty now: draw nothing rather than write quads into it.
        CCLOGERROR("label atlas: no room for a text of %zu characters", n);
        setContentSizeInPixels(CCSizeZero);
        m_uQuadsToDraw = 0;
        return;
    }
    // Needs both the stored text and the grown atlas, so it comes after them.
    updateAtlasValues();
    setContentSizeInPixels(CCSize(static_cast<float>(n * m_uItemWidth), static_cast<float>(m_uItemHeight)));
    // Only the first n quads were rewritten. After a longer text, later quads may still hold old
    // characters, and this count leaves them out.
    m_uQuadsToDraw = static_cast<unsigned int>(n);
}
