#pragma once
// Many textured quads of one texture drawn with one GL draw call. The quads
// live in client memory and in a GL buffer object; changes are copied to the
// buffer lazily, by the next draw, for the range it draws. A second buffer
// holds the fixed index pattern (two triangles per quad). The buffers are made
// (and remade after a resize) by the first draw that needs them.
//
// Capacity: at most kCCTextureAtlasMaxCapacity quads, the most 16-bit indices
// can reach. Quad operations check their index against the capacity (and the
// quads in use) and ignore, with a logged error, what lies outside.
//
// Ownership: reference counted; made with new and initialised once by its
// owner, who releases it. The atlas retains its texture. Main thread only, GL
// context current.
#include "engine/sprites/ccTexturedQuad.h"
#include "engine/support/CCObject.h"

class CCTexture2D;

inline constexpr unsigned int kCCTextureAtlasMaxCapacity = 16384;

class CCTextureAtlas : public CCObject {
public:
    CCTextureAtlas() = default;
    ~CCTextureAtlas() override;

    // Quads in use, from index 0.
    virtual unsigned int getTotalQuads() { return m_uTotalQuads; }
    // Quads the arrays hold.
    virtual unsigned int getCapacity() { return m_uCapacity; }
    virtual CCTexture2D* getTexture() { return m_pTexture; }
    // Retains the new texture, releases the old.
    virtual void setTexture(CCTexture2D* texture);
    virtual ccTexturedQuad* getQuads() { return m_pQuads; }
    // Takes the pointer as it is: the array must hold capacity quads and come
    // from malloc (the atlas frees it); the previous array stays the caller's.
    virtual void setQuads(ccTexturedQuad* quads) { m_pQuads = quads; }

    // The texture of the file through the texture cache; false when it cannot
    // be loaded or the capacity is too large.
    bool initWithFile(const char* file, unsigned int capacity);
    bool initWithTexture(CCTexture2D* texture, unsigned int capacity);

    // Overwrites quad index (below the capacity); total quads grows to cover it.
    void updateQuad(const ccTexturedQuad* quad, unsigned int index);
    // Inserts at index (at most total quads; needs a free entry), shifting the
    // following quads up.
    void insertQuad(const ccTexturedQuad* quad, unsigned int index);
    // Removes quad index (below total quads), shifting the following ones down.
    void removeQuadAtIndex(unsigned int index);
    // Grows or shrinks the arrays; the next draw reloads the GL buffers. On failure the
    // atlas is left empty (no arrays, capacity 0) and false is returned:
    // callers must not write quads after a failed resize.
    bool resizeCapacity(unsigned int newCapacity);

    // Draws count quads from start (clipped to the capacity).
    void drawNumberOfQuads(unsigned int count, unsigned int start);

private:
    // Fills the indices for the capacity; the next draw loads the buffers.
    void makeBuffers();
    // Creates the GL buffers when missing and loads both.
    void loadBuffers();
    // Frees both arrays and leaves the atlas empty.
    void dropArrays();

    unsigned short* m_pIndices = nullptr;
    unsigned int m_pBuffersVBO[2] = {0, 0}; // quads, indices
    bool m_bDirty = false;
    bool m_bBuffersStale = false; // the buffers must be (re)made before a draw
    unsigned int m_uTotalQuads = 0;
    unsigned int m_uCapacity = 0;
    CCTexture2D* m_pTexture = nullptr;
    ccTexturedQuad* m_pQuads = nullptr;
};
