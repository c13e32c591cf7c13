/*
 * Batches the quads of one texture into a single glDrawElements call. Inserting, updating and
 * removing edit the client array m_pQuads and set m_bDirty, with no GL work of their own.
 * Initialising or resizing refills the index array and sets m_bBuffersStale, and the next draw
 * that passes its range checks then creates or reloads both GL buffers. A failed allocation leaves
 * no arrays and capacity 0, a state the editing and drawing methods test for.
 */
#include "engine/textures/CCTextureAtlas.h"

#include <GLES/gl.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/support/CCLog.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"

namespace {

constexpr size_t kQuadBytes = sizeof(ccTexturedQuad);
// Two triangles take 6 indices, 12 bytes a quad. At four vertices a quad, 16384 quads use vertices
// 0 to 65535, the full range of an unsigned short.
constexpr size_t kIndexBytesPerQuad = 6 * sizeof(unsigned short);

// Byte offset inside the bound buffer, as the GL pointer calls take it.
const void* bufferOffset(size_t bytes) {
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(bytes));
}

} // namespace

CCTextureAtlas::~CCTextureAtlas() {
    dropArrays();
    // Both names are still 0 when the atlas was never drawn, and then no GL call is made.
    if (m_pBuffersVBO[0] || m_pBuffersVBO[1]) {
        GLuint buffers[2] = {m_pBuffersVBO[0], m_pBuffersVBO[1]};
        glDeleteBuffers(2, buffers);
    }
    CC_SAFE_RELEASE(m_pTexture);
}

void CCTextureAtlas::setTexture(CCTexture2D* texture) {
    // Retaining comes before releasing so that setting the texture already held cannot destroy it
    // when the atlas has the last reference.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(m_pTexture);
    m_pTexture = texture;
}

bool CCTextureAtlas::initWithFile(const char* file, unsigned int capacity) {
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(file);
    if (!texture) {
        CCLOGERROR("texture atlas: image %s cannot be loaded", file ? file : "(null)");
        return false;
    }
    return initWithTexture(texture, capacity);
}

bool CCTextureAtlas::initWithTexture(CCTexture2D* texture, unsigned int capacity) {
    if (capacity > kCCTextureAtlasMaxCapacity) {
        CCLOGERROR("texture atlas: capacity %u exceeds %u quads", capacity, kCCTextureAtlasMaxCapacity);
        return false;
    }
    m_uTotalQuads = 0;
    m_uCapacity = capacity;
    setTexture(texture);

    // Zeroed entries keep quads that were never written at a single point, so drawing them shows
    // nothing.
    m_pQuads = static_cast<ccTexturedQuad*>(std::calloc(capacity, kQuadBytes));
    m_pIndices = static_cast<unsigned short*>(std::calloc(capacity, kIndexBytesPerQuad));
    // calloc may return null for a size of zero, so an empty atlas counts as a success.
    if ((!m_pQuads || !m_pIndices) && capacity != 0) {
        dropArrays();
        CC_SAFE_RELEASE_NULL(m_pTexture);
        return false;
    }

    makeBuffers();
    return true;
}

void CCTextureAtlas::makeBuffers() {
    // The indices are filled now; the GL buffers are made and loaded by the
    // next draw, so an atlas that is never drawn (a label replaced before its
    // frame, a run with nothing drawn) costs no GL work.
    if (m_uCapacity != 0)
        ccFillQuadIndices(m_pIndices, m_uCapacity);
    // The stale flag matters after a resize: the old GL storage has the old size, and
    // glBufferSubData cannot enlarge it.
    m_bBuffersStale = true;
    m_bDirty = true;
}

void CCTextureAtlas::dropArrays() {
    std::free(m_pQuads);
    std::free(m_pIndices);
    m_pQuads = nullptr;
    m_pIndices = nullptr;
    m_uTotalQuads = m_uCapacity = 0;
}

void CCTextureAtlas::loadBuffers() {
    // A resize keeps the buffer names and gives them new storage.
    if (!m_pBuffersVBO[0] || !m_pBuffersVBO[1]) {
        GLuint buffers[2] = {m_pBuffersVBO[0], m_pBuffersVBO[1]};
        if (buffers[0] || buffers[1])
            glDeleteBuffers(2, buffers);
        glGenBuffers(2, buffers);
        m_pBuffersVBO[0] = buffers[0];
        m_pBuffersVBO[1] = buffers[1];
    }
    m_bBuffersStale = false;
    if (m_uCapacity == 0)
        return;
    glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    // Storage covers the whole capacity rather than the quads in use, so a later glBufferSubData
    // fits for whatever range the draw has clipped to the capacity.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_uCapacity * kQuadBytes), m_pQuads,
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_uCapacity * kIndexBytesPerQuad),
                 m_pIndices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void CCTextureAtlas::updateQuad(const ccTexturedQuad* quad, unsigned int index) {
    if (!quad || !m_pQuads || index >= m_uCapacity) {
        CCLOGERROR("texture atlas: quad %u outside the capacity of %u", index, m_uCapacity);
        return;
    }
    // Updating quad 5 while 2 are in use makes the total 6; quads 2 to 4 then count as used with
    // whatever the array held there.
    if (index + 1 > m_uTotalQuads)
        m_uTotalQuads = index + 1;
    m_pQuads[index] = *quad;
    m_bDirty = true;
}

void CCTextureAtlas::insertQuad(const ccTexturedQuad* quad, unsigned int index) {
    // An index equal to the total is accepted and appends.
    if (!quad || !m_pQuads || m_uTotalQuads >= m_uCapacity || index > m_uTotalQuads) {
        CCLOGERROR("texture atlas: no room to insert quad %u (%u of %u in use)", index, m_uTotalQuads,
                   m_uCapacity);
        return;
    }
    // With 3 quads in use, inserting at 1 moves quads 1 and 2 to places 2 and 3. The new quad is
    // read after this shift, so it should point outside the atlas's own array.
    if (index != m_uTotalQuads)
        std::memmove(m_pQuads + index + 1, m_pQuads + index, (m_uTotalQuads - index) * kQuadBytes);
    ++m_uTotalQuads;
    m_pQuads[index] = *quad;
    m_bDirty = true;
}

void CCTextureAtlas::removeQuadAtIndex(unsigned int index) {
    // This also rejects an empty atlas, so the total minus one below cannot wrap.
    if (index >= m_uTotalQuads) {
        CCLOGERROR("texture atlas: no quad %u to remove (%u in use)", index, m_uTotalQuads);
        return;
    }
    if (index != m_uTotalQuads - 1)
        std::memmove(m_pQuads + index, m_pQuads + index + 1, (m_uTotalQuads - index - 1) * kQuadBytes);
    --m_uTotalQuads;
    m_bDirty = true;
}

bool CCTextureAtlas::resizeCapacity(unsigned int newCapacity) {
    if (newCapacity == m_uCapacity)
        return true;
    if (newCapacity > kCCTextureAtlasMaxCapacity) {
        CCLOGERROR("texture atlas: capacity %u exceeds %u quads", newCapacity, kCCTextureAtlasMaxCapacity);
        dropArrays();
        return false;
    }
    // Entries from here up are cleared after growing: 4 to 10 clears 4 to 9. With no quad array
    // there is nothing to keep, so it counts as 0.
    const unsigned int oldCapacity = m_pQuads ? m_uCapacity : 0;
    if (m_uTotalQuads > newCapacity)
        m_uTotalQuads = newCapacity;
    m_uCapacity = newCapacity;

    ccTexturedQuad* quads = nullptr;
    unsigned short* indices = nullptr;
    if (newCapacity == 0) {
        std::free(m_pQuads);
        std::free(m_pIndices);
    } else {
        quads = static_cast<ccTexturedQuad*>(m_pQuads ? std::realloc(m_pQuads, newCapacity * kQuadBytes)
                                                      : std::calloc(newCapacity, kQuadBytes));
        // A failed realloc leaves the old block allocated, and m_pQuads is about to be
        // overwritten, so the block must be freed here. The indices below follow the same rule.
        if (!quads)
            std::free(m_pQuads);
        indices = static_cast<unsigned short*>(
            m_pIndices ? std::realloc(m_pIndices, newCapacity * kIndexBytesPerQuad)
                       : std::calloc(newCapacity, kIndexBytesPerQuad));
        if (!indices)
            std::free(m_pIndices);
    }
    // Stored before the failure check so that dropArrays frees whichever of the two allocations
    // succeeded.
    m_pQuads = quads;
    m_pIndices = indices;
    if (newCapacity != 0 && (!quads || !indices)) {
        CCLOGERROR("texture atlas: no memory for %u quads", newCapacity);
        dropArrays();
        return false;
    }
    // Entries a reallocation added hold whatever was there: clear them.
    if (newCapacity > oldCapacity)
        std::memset(m_pQuads + oldCapacity, 0, (newCapacity - oldCapacity) * kQuadBytes);

    makeBuffers();
    return true;
}

void CCTextureAtlas::drawNumberOfQuads(unsigned int count, unsigned int start) {
    if (count == 0 || !m_pQuads)
        return;
    if (start >= m_uCapacity)
        return;
    // Subtracting avoids the overflow that start + count could have, and the check above keeps the
    // difference positive. Capacity 10, start 8 and count 5 draw 2 quads. The limit is the
    // capacity, not the total in use.
    if (count > m_uCapacity - start)
        count = m_uCapacity - start;

    if (m_bBuffersStale)
        loadBuffers();
    glBindTexture(GL_TEXTURE_2D, m_pTexture ? m_pTexture->getName() : 0);
    // loadBuffers leaves nothing bound, so the quad buffer is bound here in either case. The
    // pointer calls below record this binding and take their last argument as an offset into it.
    glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    if (m_bDirty) {
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(start * kQuadBytes),
                        static_cast<GLsizeiptr>(count * kQuadBytes), m_pQuads + start);
        m_bDirty = false;
    }
    // Position, colour and texture coordinates are interleaved in one vertex. The three client
    // arrays must already be enabled, since this method does not do it.
    constexpr GLsizei stride = sizeof(ccTexturedVertex);
    glVertexPointer(3, GL_FLOAT, stride, bufferOffset(offsetof(ccTexturedVertex, vertices)));
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, bufferOffset(offsetof(ccTexturedVertex, colors)));
    glTexCoordPointer(2, GL_FLOAT, stride, bufferOffset(offsetof(ccTexturedVertex, texCoords)));

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    // The start is applied to the index buffer, while the vertex pointers stay at quad 0: start 2
    // begins at byte 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_SHORT,
                   bufferOffset(start * kIndexBytesPerQuad));
    // Left bound, these buffers would make later draws that pass client memory pointers read them
    // as buffer offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}
