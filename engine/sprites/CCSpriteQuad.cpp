/*
 * Works out what each corner of a sprite's quad holds: texture coordinates, position and colour,
 * written to separate parts of one ccTexturedQuad. No setter reads what another wrote, so they can
 * run in any order and one part can be redone alone. The only order is that the origin is computed
 * before the vertices that start from it.
 */
#include "engine/sprites/CCSpriteQuad.h"

#include <utility>

CCRect ccRectScaled(const CCRect& r, float factor) {
    return CCRect(r.origin.x * factor, r.origin.y * factor, r.size.width * factor, r.size.height * factor);
}

void ccSpriteQuadSetTexCoords(ccTexturedQuad* quad, const CCRect& r, bool rotated, bool flipX, bool flipY,
                              float texWide, float texHigh) {
    // A rotated picture covers height x width texels.
    const float spanU = rotated ? r.size.height : r.size.width;
    const float spanV = rotated ? r.size.width : r.size.height;
    // (2x + 1) / (2 * texWide) is the centre of the first texel. With x = 10, width 20 and a
    // texture 100 wide, left is 21/200 = 0.105 and right is 0.105 + 38/200 = 0.295, the centre of
    // texel 29.
    float left = (2.f * r.origin.x + 1.f) / (2.f * texWide);
    float right = left + (2.f * spanU - 2.f) / (2.f * texWide);
    float top = (2.f * r.origin.y + 1.f) / (2.f * texHigh);
    float bottom = top + (2.f * spanV - 2.f) / (2.f * texHigh);

    if (!rotated) {
        if (flipX)
            std::swap(left, right);
        if (flipY)
            std::swap(top, bottom);
        quad->bl.texCoords = {left, bottom};
        quad->br.texCoords = {right, bottom};
        quad->tl.texCoords = {left, top};
        quad->tr.texCoords = {right, top};
        return;
    }
    // Turned a quarter: the picture's x runs down the texture, its y along it.
    if (flipX)
        std::swap(top, bottom);
    if (flipY)
        std::swap(left, right);
    // The picture's left edge is the top side of the stored area and its bottom edge is the left
    // side, so bl samples (left, top).
    quad->bl.texCoords = {left, top};
    quad->br.texCoords = {left, bottom};
    quad->tl.texCoords = {right, top};
    quad->tr.texCoords = {right, bottom};
}

CCPoint ccSpriteQuadOrigin(const CCPoint& unflippedOffset, bool flipX, bool flipY,
                           const CCSize& untrimmedSize, const CCSize& pictureSize) {
    // Only the trim offset changes sign. For a picture 60 wide in an untrimmed 100 with offset 5,
    // the margins are 25 and 15; flipped, x is -5 + 20 = 15 and the margins swap.
    const float relX = flipX ? -unflippedOffset.x : unflippedOffset.x;
    const float relY = flipY ? -unflippedOffset.y : unflippedOffset.y;
    return CCPoint(relX + (untrimmedSize.width - pictureSize.width) / 2.f,
                   relY + (untrimmedSize.height - pictureSize.height) / 2.f);
}

void ccSpriteQuadSetVertices(ccTexturedQuad* quad, const CCPoint& origin, const CCSize& pictureSize) {
    const float x1 = origin.x, y1 = origin.y;
    const float x2 = x1 + pictureSize.width, y2 = y1 + pictureSize.height;
    quad->bl.vertices = {x1, y1, 0.f};
    quad->br.vertices = {x2, y1, 0.f};
    quad->tl.vertices = {x1, y2, 0.f};
    quad->tr.vertices = {x2, y2, 0.f};
}

void ccSpriteQuadSetColor(ccTexturedQuad* quad, ccColor4B color) {
    quad->bl.colors = quad->br.colors = quad->tl.colors = quad->tr.colors = color;
}
