/*
 * Lays pieces out in a row and treats them as one picture for fading and tinting. create sets a
 * default size, then layoutPieces replaces it with the size of the row. The index given to each
 * piece as its tag is how setOpacity and setColor find it again.
 */
#include "common/widgets/HLSpriteJigsaw.h"

#include <climits>

#include "engine/support/CCArray.h"

HLSpriteJigsaw* HLSpriteJigsaw::create(CCArray* pieces, float spacing) {
    HLSpriteJigsaw* layer = new HLSpriteJigsaw();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    layer->setAnchorPoint(CCPoint(0.5f, 0.5f));
    layer->setIsRelativeAnchorPoint(true);
    layer->setContentSizeInPixels(CCSize(640, 960));
    layer->m_opacity = 255;
    layer->layoutPieces(pieces, spacing);
    return layer;
}

void HLSpriteJigsaw::layoutPieces(CCArray* pieces, float spacing) {
    int total = 0;
    const unsigned int count = pieces ? pieces->count() : 0;
    for (unsigned int i = 0; i < count; ++i) {
        CCNode* piece = static_cast<CCNode*>(pieces->objectAtIndex(i));
        if (!piece)
            continue;
        const float width = piece->getContentSizeInPixels().width;
        // Pieces 100 wide with a gap of 10 get their centres at x 50 and 160.
        piece->setPositionInPixels(CCPoint(total + width / 2, 480));
        // The z order falls as i grows, so where pieces overlap the earlier one is drawn on top.
        addChild(piece, INT_MAX - 1 - static_cast<int>(i), static_cast<int>(i));
        total = static_cast<int>(total + spacing + width);
    }
    // The last piece added a gap behind it, taken off here: two pieces of 100 with gap 10 reach
    // 220 and give 210.
    setContentSizeInPixels(CCSize(total - spacing, 960));
}

void HLSpriteJigsaw::setOpacity(unsigned char opacity) {
    m_opacity = opacity;
    const int count = static_cast<int>(getChildrenCount());
    for (int i = 0; i < count; ++i)
        if (auto* piece = dynamic_cast<CCRGBAProtocol*>(getChildByTag(i)))
            piece->setOpacity(opacity);
}

void HLSpriteJigsaw::setColor(const ccColor3B& color) {
    m_color = color;
    const int count = static_cast<int>(getChildrenCount());
    for (int i = 0; i < count; ++i)
        if (auto* piece = dynamic_cast<CCRGBAProtocol*>(getChildByTag(i)))
            piece->setColor(color);
}
