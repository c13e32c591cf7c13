/*
 * Turns the simulated particles into textured squares and draws them with OpenGL ES 1. The base
 * class's update calls updateQuadWithParticle for each survivor, which writes corners and colour
 * into the quad of the same slot; postStep then uploads the living quads, and draw renders as many
 * as the last walk covered. Texture coordinates and indices do not depend on the particle, so they
 * are filled ahead for the whole capacity and left alone from frame to frame. The arrays, the GL
 * buffer and the base class's capacity must therefore agree in size, which initWithTotalParticles
 * ensures.
 */
#include "engine/particles/CCParticleSystemQuad.h"

#include <GLES/gl.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "engine/director/CCDirector.h"
#include "engine/support/CCLog.h"
#include "engine/textures/CCTexture2D.h"

namespace {

// A colour channel as a byte; values the float arithmetic pushed out of 0..1
// (or NaN) land on the nearest end instead of wrapping.
uint8_t channelByte(float v) {
    if (!(v > 0.f))
        return 0;
    if (v >= 1.f)
        return 255;
    // Only values strictly between 0 and 1 get here, so the cast cannot overflow a byte. It cuts
    // rather than rounds: 0.5 becomes 127.
    return static_cast<uint8_t>(v * 255.f);
}

} // namespace

CCParticleSystemQuad::~CCParticleSystemQuad() {
    std::free(m_pQuads);
    std::free(m_pIndices);
    if (m_uQuadsID)
        glDeleteBuffers(1, &m_uQuadsID);
}

bool CCParticleSystemQuad::initWithTotalParticles(unsigned int count) {
    if (!acceptsTotalParticles(count))
        return false;
    // Everything is allocated before anything is replaced, and a failure frees
    // only what it made: the emitter stays whole for its maker to release.
    auto* quads = static_cast<ccTexturedQuad2D*>(std::calloc(count, sizeof(ccTexturedQuad2D)));
    auto* indices = static_cast<uint16_t*>(std::calloc(static_cast<size_t>(count) * 6, sizeof(uint16_t)));
    if (!quads || !indices) {
        CCLOGERROR("CCParticleSystemQuad: no memory for %u particles", count);
        std::free(quads);
        std::free(indices);
        return false;
    }
    // The last step that can fail. Once it succeeds, capacity() is already the new count, so the
    // new quads must be in place before initTexCoordsWithRect writes that many of them.
    if (!CCParticleSystem::initWithTotalParticles(count)) {
        std::free(quads);
        std::free(indices);
        return false;
    }
    std::free(m_pQuads);
    std::free(m_pIndices);
    m_pQuads = quads;
    m_pIndices = indices;

    if (m_pTexture)
        initTexCoordsWithRect(
            CCRect(0, 0, float(m_pTexture->getPixelsWide()), float(m_pTexture->getPixelsHigh())));
    else
        initTexCoordsWithRect(CCRect(0, 0, 1, 1));

    ccFillQuadIndices(m_pIndices, count);

    glEnableClientState(GL_VERTEX_ARRAY);
    // A repeated init keeps the buffer name; glBufferData below gives it storage of the new size.
    if (!m_uQuadsID)
        glGenBuffers(1, &m_uQuadsID);
    glBindBuffer(GL_ARRAY_BUFFER, m_uQuadsID);
    // Reserves room for the full capacity, because glBufferSubData in postStep can only overwrite
    // existing storage, not enlarge it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(ccTexturedQuad2D) * count), m_pQuads,
                 GL_DYNAMIC_DRAW);
    // While a buffer is bound, GL takes vertex pointers as offsets into it. Leaving it bound would
    // break drawing code that passes plain memory addresses.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

void CCParticleSystemQuad::setTexture(CCTexture2D* texture) {
    if (!texture) {
        CCParticleSystem::setTexture(nullptr);
        initTexCoordsWithRect(CCRect(0, 0, 1, 1));
        return;
    }
    const CCSize size = texture->getContentSize();
    setTextureWithRect(texture, CCRect(0, 0, size.width, size.height));
}

void CCParticleSystemQuad::setTextureWithRect(CCTexture2D* texture, const CCRect& rect) {
    // Passing the current texture again only moves the rectangle; the blending is left as it is.
    if (!m_pTexture || texture != m_pTexture)
        CCParticleSystem::setTexture(texture);
    initTexCoordsWithRect(rect);
}

void CCParticleSystemQuad::initTexCoordsWithRect(const CCRect& rect) {
    const float s = CC_CONTENT_SCALE_FACTOR();
    const float x = rect.origin.x * s, y = rect.origin.y * s;
    const float w = rect.size.width * s, h = rect.size.height * s;
    float wide = rect.size.width, high = rect.size.height;
    if (m_pTexture) {
        wide = static_cast<float>(m_pTexture->getPixelsWide());
        high = static_cast<float>(m_pTexture->getPixelsHigh());
    }
    // Before a successful init there are no quads to write, and the rectangle is not remembered:
    // init later sets coordinates of its own. The size tests keep zero and NaN out of the
    // divisions below.
    if (!m_pQuads || !(wide > 0.f) || !(high > 0.f))
        return;

    // Half a texel in from each edge, so filtering never reaches the
    // neighbouring pictures of a sheet.
    float left = (2 * x + 1) / (2 * wide);
    // For a 64 texel wide texture at scale 1 and a rectangle from 0 to 32, left is 1/128 and right
    // is 63/128, which are texels 0.5 and 31.5.
    float right = left + (2 * w - 2) / (2 * wide);
    float top = (2 * y + 1) / (2 * high);
    float bottom = top + (2 * h - 2) / (2 * high);
    if (m_pTexture) {
        left = m_pTexture->glS(left);
        right = m_pTexture->glS(right);
        top = m_pTexture->glT(top);
        bottom = m_pTexture->glT(bottom);
    }
    // Covers the unused slots as well, since a particle born into one later gets only its corners
    // and colour written.
    for (unsigned int i = 0; i < capacity(); ++i) {
        ccTexturedQuad2D& q = m_pQuads[i];
        q.bl.texCoords = {left, bottom};
        q.br.texCoords = {right, bottom};
        q.tl.texCoords = {left, top};
        q.tr.texCoords = {right, top};
    }
}

// Valid only during the base class's walk, which sets m_uParticleIdx to the slot of the particle
// passed in.
void CCParticleSystemQuad::updateQuadWithParticle(ccParticle* p, const CCPoint& at) {
    ccTexturedQuad2D& q = m_pQuads[m_uParticleIdx];
    const ccColor4B color{channelByte(p->color.r), channelByte(p->color.g), channelByte(p->color.b),
                          channelByte(p->color.a)};
    q.bl.colors = q.br.colors = q.tl.colors = q.tr.colors = color;

    const float h = p->size / 2;
    // Gives the same corners as turning by 0, without the sine and cosine.
    if (p->rotation == 0.f) {
        q.bl.vertices = {at.x - h, at.y - h};
        q.br.vertices = {at.x + h, at.y - h};
        q.tl.vertices = {at.x - h, at.y + h};
        q.tr.vertices = {at.x + h, at.y + h};
        return;
    }
    // Spin is clockwise on screen.
    const float t = -p->rotation * 0.017453292f;
    const float cs = std::cos(t), sn = std::sin(t);
    // Rotates a corner offset about the centre. For a rotation of 90 and h of 10, cs is about 0
    // and sn is -1, so the top left corner (-10, 10) moves to (10, 10), the top right: a clockwise
    // quarter turn.
    auto turned = [&](float cx, float cy) {
        return ccVertex2F{at.x + cx * cs - cy * sn, at.y + cx * sn + cy * cs};
    };
    q.bl.vertices = turned(-h, -h);
    q.br.vertices = turned(h, -h);
    q.tl.vertices = turned(-h, h);
    q.tr.vertices = turned(h, h);
}

void CCParticleSystemQuad::postStep() {
    glBindBuffer(GL_ARRAY_BUFFER, m_uQuadsID);
    // The living quads are packed at the front, so one upload from offset 0 covers them and the
    // stale ones behind stay out.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(ccTexturedQuad2D) * m_uParticleCount),
                    m_pQuads);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void CCParticleSystemQuad::draw() {
    if (!m_uQuadsID)
        return;
    glBindTexture(GL_TEXTURE_2D, m_pTexture ? m_pTexture->getName() : 0);
    glBindBuffer(GL_ARRAY_BUFFER, m_uQuadsID);
    constexpr GLsizei kStride = sizeof(ccTexturedVertex2D);
    // With the buffer bound, these pointers are byte offsets within one interleaved vertex, and
    // the stride leads to the next.
    glVertexPointer(2, GL_FLOAT, kStride,
                    reinterpret_cast<const void*>(offsetof(ccTexturedVertex2D, vertices)));
    glColorPointer(4, GL_UNSIGNED_BYTE, kStride,
                   reinterpret_cast<const void*>(offsetof(ccTexturedVertex2D, colors)));
    glTexCoordPointer(2, GL_FLOAT, kStride,
                      reinterpret_cast<const void*>(offsetof(ccTexturedVertex2D, texCoords)));

    // Drawing relies on the default pair being GL's current blending; an emitter with another pair
    // sets its own and puts the default back afterwards.
    const bool ownBlend = m_tBlendFunc.src != CC_BLEND_SRC || m_tBlendFunc.dst != CC_BLEND_DST;
    if (ownBlend)
        glBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
    // Uses the walked count rather than the living count: a particle added by addParticle since
    // the last update has no quad yet and waits for the next one. Three walked particles make 18
    // indices, or six triangles. The indices are read from ordinary memory, not from a GL buffer.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_uParticleIdx * 6), GL_UNSIGNED_SHORT, m_pIndices);
    if (ownBlend)
        glBlendFunc(CC_BLEND_SRC, CC_BLEND_DST);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
