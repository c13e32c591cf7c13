#pragma once
// The emitter the game draws: every living particle is a textured square, all
// of them in one vertex buffer, uploaded once and drawn with one call a frame.
// A particle shows the whole texture, or the rectangle given to
// setTextureWithRect.
//
// Ownership as CCParticleSystem: a failed initWithTotalParticles frees what it
// made and leaves the object to its maker, who releases it once. The GL buffer
// is deleted with the emitter. Needs the engine's GL context from
// initWithTotalParticles on; main thread only.
#include <cstdint>

#include "engine/misc/ccTexturedVertex2D.h"
#include "engine/particles/CCParticleSystem.h"

class CCParticleSystemQuad : public CCParticleSystem {
public:
    CCParticleSystemQuad() = default;
    ~CCParticleSystemQuad() override;

    // The simulation's storage plus a quad and six indices per particle and
    // the vertex buffer. Texture coordinates cover the texture when one is
    // already set.
    bool initWithTotalParticles(unsigned int count) override;

    // The texture, each particle showing all of it.
    void setTexture(CCTexture2D* texture) override;
    // The texture, each particle showing rect (points) of it.
    void setTextureWithRect(CCTexture2D* texture, const CCRect& rect);
    // Every quad samples rect (points) of the texture, half a texel in from its edges.
    void initTexCoordsWithRect(const CCRect& rect);

    void updateQuadWithParticle(ccParticle* particle, const CCPoint& drawingPosition) override;
    // Uploads the living particles' quads.
    void postStep() override;
    // The particles walked by the last update, as triangles.
    void draw() override;

    // One quad per particle of the capacity; the first getParticleCount() are drawn.
    const ccTexturedQuad2D* getQuads() const { return m_pQuads; }

protected:
    ccTexturedQuad2D* m_pQuads = nullptr;
    uint16_t* m_pIndices = nullptr;
    unsigned int m_uQuadsID = 0; // GL buffer name
};
