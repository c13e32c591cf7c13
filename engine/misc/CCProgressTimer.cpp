/*
 * Draws part of a sprite as a radial sweep or a bar, from a percentage between 0 and 100.
 * setPercentage clamps the value and updateProgress lays out m_vertexData as a fan or a strip,
 * working in the texture's own coordinates; setVertex turns each point into a position and a GL
 * texture coordinate. draw just submits those vertices. Changing the type or the sprite empties
 * them, and the next setPercentage with a different value fills them again, so set type and sprite
 * before the percentage.
 */
#include "engine/misc/CCProgressTimer.h"

#include <GLES/gl.h>

#include <cfloat>
#include <cmath>
#include <cstddef>

#include "engine/sprites/CCSprite.h"
#include "engine/sprites/CCSpriteFrame.h"
#include "engine/sprites/CCSpriteQuad.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCPointExtension.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"

namespace {

constexpr float kTwoPi = 2.f * 3.14159265358979323846f;

// Corner i of the picture in units of its rectangle (u right, v down), in the
// order the sweep passes them.
CCPoint boundaryCorner(CCProgressTimerType type, int i) {
    // With v pointing down, (1, 0) is the top right corner. On a square picture turning about its
    // centre the clockwise sweep reaches it at 12.5 percent, an eighth of a turn.
    static const CCPoint clockwise[4] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
    static const CCPoint counterClockwise[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    if (i < 0 || i > 3)
        return CCPointZero;
    if (type == kCCProgressTimerTypeRadialCW)
        return clockwise[i];
    if (type == kCCProgressTimerTypeRadialCCW)
        return counterClockwise[i];
    return CCPointZero;
}

ccTex2F texCoord(const CCPoint& p) {
    return {p.x, p.y};
}

// The sprite's texture coordinates in its texture's own space. The timer lays
// its shapes out there (a page's coordinates would squeeze the picture's
// aspect) and maps each vertex to the GL texture's.
ccTexturedQuad ownTexCoords(CCSprite* sprite) {
    CCTexture2D* texture = sprite->getTexture();
    if (!texture || !texture->getPixelsWide() || !texture->getPixelsHigh())
        return sprite->getQuad();
    // Just the texture coordinates are filled in; the vertices stay zero, so positions must come
    // from the sprite's own quad.
    ccTexturedQuad quad = {};
    ccSpriteQuadSetTexCoords(&quad, sprite->getTextureRectInPixels(), sprite->isTextureRectRotated(),
                             sprite->isFlipX(), sprite->isFlipY(),
                             static_cast<float>(texture->getPixelsWide()),
                             static_cast<float>(texture->getPixelsHigh()));
    return quad;
}

template <class Init> CCProgressTimer* makeTimer(Init init) {
    auto* timer = new CCProgressTimer();
    if (!init(timer)) {
        timer->release();
        return nullptr;
    }
    timer->autorelease();
    return timer;
}

} // namespace

CCProgressTimer::~CCProgressTimer() {
    CC_SAFE_RELEASE(m_pSprite);
}

CCProgressTimer* CCProgressTimer::progressWithFile(const char* fileName) {
    CCTexture2D* texture = fileName ? CCTextureCache::sharedTextureCache()->addImage(fileName) : nullptr;
    if (!texture) {
        CCLOGERROR("CCProgressTimer: no picture %s", fileName ? fileName : "(null)");
        return nullptr;
    }
    return makeTimer([&](CCProgressTimer* t) { return t->initWithTexture(texture); });
}

CCProgressTimer* CCProgressTimer::progressWithSpriteFrame(CCSpriteFrame* frame) {
    if (!frame) {
        CCLOGERROR("CCProgressTimer: no sprite frame");
        return nullptr;
    }
    return makeTimer([&](CCProgressTimer* t) { return t->initWithSpriteFrame(frame); });
}

bool CCProgressTimer::initWithTexture(CCTexture2D* texture) {
    return texture && initWithSprite(CCSprite::spriteWithTexture(texture));
}

bool CCProgressTimer::initWithSpriteFrame(CCSpriteFrame* frame) {
    return frame && initWithSprite(CCSprite::spriteWithSpriteFrame(frame));
}

bool CCProgressTimer::initWithSprite(CCSprite* sprite) {
    if (!sprite)
        return false;
    m_fPercentage = 0.f;
    m_vertexData.clear();
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_eType = kCCProgressTimerTypeRadialCCW;
    setSprite(sprite);
    return true;
}

void CCProgressTimer::setPercentage(float percentage) {
    // A new timer is already at 0, so setting 0 builds nothing and draw has nothing to show. NaN
    // is refused because it would spread into the moving vertices.
    if (std::isnan(percentage) || percentage == m_fPercentage)
        return;
    m_fPercentage = ccClamp(percentage, 0.f, 100.f);
    updateProgress();
}

void CCProgressTimer::setType(CCProgressTimerType type) {
    if (type == m_eType)
        return;
    if (type < kCCProgressTimerTypeRadialCCW || type > kCCProgressTimerTypeVerticalBarTB) {
        CCLOGERROR("CCProgressTimer: unknown type %d refused", static_cast<int>(type));
        return;
    }
    // The fixed vertices differ between types, and both layouts reuse what is there, so an old set
    // would mix with the new one.
    m_vertexData.clear();
    m_eType = type;
}

ccColor3B CCProgressTimer::getColor() const {
    return m_pSprite ? m_pSprite->getColor() : ccColor3B{255, 255, 255};
}

void CCProgressTimer::setColor(const ccColor3B& color) {
    if (!m_pSprite)
        return;
    m_pSprite->setColor(color);
    updateColor();
}

void CCProgressTimer::setSprite(CCSprite* sprite) {
    if (sprite == m_pSprite)
        return;
    CC_SAFE_RETAIN(sprite);
    CC_SAFE_RELEASE(m_pSprite);
    m_pSprite = sprite;
    setContentSize(sprite ? sprite->getContentSize() : CCSizeZero);
    m_vertexData.clear();
}

void CCProgressTimer::updateProgress() {
    // The layout code below uses the sprite unchecked and relies on this test.
    if (!m_pSprite)
        return;
    if (m_eType == kCCProgressTimerTypeRadialCCW || m_eType == kCCProgressTimerTypeRadialCW)
        updateRadial();
    else
        updateBar();
}

ccTex2F CCProgressTimer::regionMin() const {
    const ccTexturedQuad q = ownTexCoords(m_pSprite);
    // A flip swaps the left and right or the top and bottom coordinates, so the smaller of each
    // pair is taken.
    return {std::fmin(q.bl.texCoords.u, q.br.texCoords.u), std::fmin(q.bl.texCoords.v, q.tl.texCoords.v)};
}

ccTex2F CCProgressTimer::regionMax() const {
    const ccTexturedQuad q = ownTexCoords(m_pSprite);
    return {std::fmax(q.bl.texCoords.u, q.br.texCoords.u), std::fmax(q.bl.texCoords.v, q.tl.texCoords.v)};
}

CCPoint CCProgressTimer::vertexFromTexCoord(const ccTex2F& uv) {
    CCPoint at;
    if (m_pSprite->getTexture()) {
        const ccTexturedQuad& q = m_pSprite->getQuad();
        const ccTex2F lo = regionMin(), hi = regionMax();
        const float w = q.br.vertices.x - q.bl.vertices.x;
        const float h = q.tl.vertices.y - q.bl.vertices.y;
        // A picture without width or height has nothing to spread over.
        if (hi.u != lo.u)
            at.x = (uv.u - lo.u) * w / (hi.u - lo.u);
        // v runs down and y up: with lo.v 0, hi.v 0.5 and h 40, v 0.125 is a quarter of the way
        // down and gives y 30.
        if (hi.v != lo.v)
            at.y = h * (1.f - (uv.v - lo.v) / (hi.v - lo.v));
    }
    return ccpAdd(at, m_pSprite->getOffsetPositionInPixels());
}

// Needs m_vertexData already sized to hold i; the colour is left to updateColor.
void CCProgressTimer::setVertex(int i, const ccTex2F& uv) {
    ccTexturedVertex2D& v = m_vertexData[static_cast<size_t>(i)];
    // The position comes from the unflipped coordinate, so a flip mirrors the picture but not the
    // direction of the sweep.
    const CCPoint at = vertexFromTexCoord(uv);
    v.vertices = {at.x, at.y};
    // Flips mirror inside the picture, not across the whole texture.
    const ccTex2F lo = regionMin(), hi = regionMax();
    v.texCoords = uv;
    // With lo.u 0.2 and hi.u 0.6, u 0.3 becomes 0.5.
    if (m_pSprite->isFlipX())
        v.texCoords.u = (lo.u + hi.u) - uv.u;
    if (m_pSprite->isFlipY())
        v.texCoords.v = (lo.v + hi.v) - uv.v;
    // Last, because region and flip work in the texture's own space and not in the GL texture's.
    if (CCTexture2D* texture = m_pSprite->getTexture()) {
        v.texCoords.u = texture->glS(v.texCoords.u);
        v.texCoords.v = texture->glT(v.texCoords.v);
    }
}

void CCProgressTimer::updateColor() {
    uint8_t opacity = m_pSprite->getOpacity();
    ccColor3B c = m_pSprite->getColor();
    CCTexture2D* texture = m_pSprite->getTexture();
    // Premultiplied pixels need the colour scaled as well: 200 at opacity 128 becomes 200 * 128 /
    // 255 = 100, rounded down.
    if (texture && texture->getHasPremultipliedAlpha()) {
        c.r = static_cast<uint8_t>(c.r * opacity / 255);
        c.g = static_cast<uint8_t>(c.g * opacity / 255);
        c.b = static_cast<uint8_t>(c.b * opacity / 255);
    }
    for (ccTexturedVertex2D& v : m_vertexData)
        v.colors = {c.r, c.g, c.b, opacity};
}

// A fan from the anchor: the anchor, 12 o'clock, the corners passed so far and
// the point where the hand meets the edge.
void CCProgressTimer::updateRadial() {
    const float alpha = m_fPercentage / 100.f;
    const ccTex2F lo = regionMin(), hi = regionMax();
    const CCPoint min(lo.u, lo.v);
    const CCPoint size(hi.u - lo.u, hi.v - lo.v);
    const CCPoint mid = ccpAdd(min, ccpCompMult(m_tAnchorPoint, size));
    const CCPoint topMid(mid.x, min.y);
    auto inRegion = [&](const CCPoint& unit) { return ccpAdd(min, ccpCompMult(unit, size)); };

    // With v down a positive angle turns clockwise on screen, so 25 percent clockwise points at 3
    // o'clock; counter-clockwise it takes 270 degrees and points at 9 o'clock.
    const float angle = kTwoPi * (m_eType == kCCProgressTimerTypeRadialCW ? alpha : 1.f - alpha);
    const CCPoint percentagePt = ccpRotateByAngle(topMid, mid, angle);

    int index = 0;
    CCPoint hit = topMid;
    // At 0 and 1 the hand lies on 12 o'clock, where the two halves of the top edge meet, so no
    // edge is searched for. A full sweep takes all four corners and ends at the top again.
    if (alpha == 1.f) {
        index = 4;
    } else if (alpha != 0.f) {
        // The nearest edge the hand crosses; the top edge is split at 12 o'clock
        // into the first (i = 0) and the last (i = 4) piece of the sweep.
        float minT = FLT_MAX;
        for (int i = 0; i <= 4; ++i) {
            // Piece i ends at corner i and starts at the one before it, so its number is also the
            // count of corners passed.
            CCPoint edgeA = inRegion(boundaryCorner(m_eType, i % 4));
            CCPoint edgeB = inRegion(boundaryCorner(m_eType, (i + 3) % 4));
            if (i == 0)
                edgeB = ccpMidpoint(edgeA, edgeB);
            else if (i == 4)
                edgeA = ccpMidpoint(edgeA, edgeB);
            float s = 0.f, t = 0.f;
            if (!ccPointLineIntersect(edgeA, edgeB, mid, percentagePt, &s, &t))
                continue;
            // The two top halves lie on one line and only s tells them apart. For the other edges,
            // with the pivot inside the picture, the nearest line ahead is the one the hand leaves
            // through.
            if ((i == 0 || i == 4) && !(s >= 0.f && s <= 1.f))
                continue;
            if (t >= 0.f && t < minT) {
                minT = t;
                index = i;
            }
        }
        hit = ccpAdd(mid, ccpMult(ccpSub(percentagePt, mid), minT));
    }

    // Anchor, top, passed corners and hit: a clockwise 25 percent has passed one corner, so 4
    // vertices; 100 percent has 7.
    const size_t count = static_cast<size_t>(index) + 3;
    // While the hand stays on one edge just the last vertex moves; crossing a corner either way
    // changes the count and rebuilds the fan.
    if (count != m_vertexData.size()) {
        m_vertexData.assign(count, ccTexturedVertex2D{});
        // assign leaves the colours zero, opacity included, so they are set again.
        updateColor();
        setVertex(0, texCoord(mid));
        setVertex(1, texCoord(topMid));
        for (int i = 0; i < index; ++i)
            setVertex(i + 2, texCoord(inRegion(boundaryCorner(m_eType, i))));
    }
    setVertex(static_cast<int>(count) - 1, texCoord(hit));
}

// A strip of four: two vertices on the fixed edge, two on the moving one.
void CCProgressTimer::updateBar() {
    const float alpha = m_fPercentage / 100.f;
    const ccTex2F lo = regionMin(), hi = regionMax();

    // The fixed edge is laid once, after setType or setSprite has emptied the vertices; later
    // calls move the other two.
    if (m_vertexData.empty()) {
        m_vertexData.assign(4, ccTexturedVertex2D{});
        switch (m_eType) {
        case kCCProgressTimerTypeHorizontalBarLR:
            setVertex(0, {lo.u, lo.v});
            setVertex(1, {lo.u, hi.v});
            break;
        case kCCProgressTimerTypeHorizontalBarRL:
            setVertex(2, {hi.u, hi.v});
            setVertex(3, {hi.u, lo.v});
            break;
        case kCCProgressTimerTypeVerticalBarBT:
            setVertex(1, {lo.u, hi.v});
            setVertex(3, {hi.u, hi.v});
            break;
        case kCCProgressTimerTypeVerticalBarTB:
            setVertex(0, {lo.u, lo.v});
            setVertex(2, {hi.u, lo.v});
            break;
        default:
            break;
        }
        updateColor();
    }

    switch (m_eType) {
    case kCCProgressTimerTypeHorizontalBarLR: {
        // From lo.u 0.2 to hi.u 0.6, 25 percent puts the edge at 0.3.
        const float x = lo.u + (hi.u - lo.u) * alpha;
        setVertex(2, {x, lo.v});
        setVertex(3, {x, hi.v});
        break;
    }
    case kCCProgressTimerTypeHorizontalBarRL: {
        // The same 25 percent gives 0.5 here, so the right quarter is covered.
        const float x = lo.u + (hi.u - lo.u) * (1.f - alpha);
        setVertex(0, {x, hi.v});
        setVertex(1, {x, lo.v});
        break;
    }
    case kCCProgressTimerTypeVerticalBarBT: {
        // hi.v is the bottom, so growing upward means v shrinking as alpha rises.
        const float y = lo.v + (hi.v - lo.v) * (1.f - alpha);
        setVertex(0, {lo.u, y});
        setVertex(2, {hi.u, y});
        break;
    }
    case kCCProgressTimerTypeVerticalBarTB: {
        const float y = lo.v + (hi.v - lo.v) * alpha;
        setVertex(1, {lo.u, y});
        setVertex(3, {hi.u, y});
        break;
    }
    default:
        break;
    }
}

void CCProgressTimer::draw() {
    if (m_vertexData.empty() || !m_pSprite)
        return;
    const ccBlendFunc blend = m_pSprite->getBlendFunc();
    // The default blend is taken to be set on entry, so it is changed only for a sprite that
    // differs and put back after the draw.
    const bool ownBlend = blend.src != CC_BLEND_SRC || blend.dst != CC_BLEND_DST;
    if (ownBlend)
        glBlendFunc(blend.src, blend.dst);

    CCTexture2D* texture = m_pSprite->getTexture();
    glBindTexture(GL_TEXTURE_2D, texture ? texture->getName() : 0);
    const char* base = reinterpret_cast<const char*>(m_vertexData.data());
    constexpr GLsizei kStride = sizeof(ccTexturedVertex2D);
    glVertexPointer(2, GL_FLOAT, kStride, base + offsetof(ccTexturedVertex2D, vertices));
    glColorPointer(4, GL_UNSIGNED_BYTE, kStride, base + offsetof(ccTexturedVertex2D, colors));
    glTexCoordPointer(2, GL_FLOAT, kStride, base + offsetof(ccTexturedVertex2D, texCoords));
    const bool radial = m_eType == kCCProgressTimerTypeRadialCCW || m_eType == kCCProgressTimerTypeRadialCW;
    // The fan turns about vertex 0, the anchor; a bar's four vertices form two triangles.
    glDrawArrays(radial ? GL_TRIANGLE_FAN : GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(m_vertexData.size()));

    if (ownBlend)
        glBlendFunc(CC_BLEND_SRC, CC_BLEND_DST);
}
