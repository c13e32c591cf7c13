#pragma once
// The arithmetic of a sprite's quad, apart from any GL state so that it can be
// checked on its own: where a (possibly trimmed) picture's corners go, and
// which texels they sample.
#include "engine/sprites/ccTexturedQuad.h"
#include "engine/support/CCGeometry.h"

// Every component of rect times factor: points to pixels (the content scale)
// and back (its inverse).
CCRect ccRectScaled(const CCRect& rect, float factor);

// Texture coordinates of the picture at rectInPixels inside a texture of
// texWide x texHigh pixels. Every edge is moved half a texel inwards so that
// bilinear filtering never samples the neighbouring pictures of a sheet. A
// rotated picture is stored turned by 90 degrees (its width runs along the
// texture's v axis); its flips act on the turned axes.
void ccSpriteQuadSetTexCoords(ccTexturedQuad* quad, const CCRect& rectInPixels, bool rotated, bool flipX,
                              bool flipY, float texWide, float texHigh);

// Bottom-left corner of the drawn quad inside a node of untrimmed size: the
// trimmed picture is centred, then moved by its trim offset (mirrored on a
// flipped axis, so the picture flips about the untrimmed centre).
CCPoint ccSpriteQuadOrigin(const CCPoint& unflippedOffset, bool flipX, bool flipY,
                           const CCSize& untrimmedSize, const CCSize& pictureSize);

// Corner positions (z = 0) of a quad of pictureSize whose bottom-left is at origin.
void ccSpriteQuadSetVertices(ccTexturedQuad* quad, const CCPoint& origin, const CCSize& pictureSize);

// Every corner's colour.
void ccSpriteQuadSetColor(ccTexturedQuad* quad, ccColor4B color);
