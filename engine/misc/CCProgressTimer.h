#pragma once
// A node that shows part of a sprite's picture by a percentage: a clock-hand
// sweep around the anchor point (radial types) or a bar growing from one edge
// (bar types). Experience and stamina bars, task and upgrade bars and the
// download progress use it; CCProgressTo animates the percentage.
//
// The picture is the sprite's texture rectangle with its colour, opacity,
// flips and blending; the sprite itself is not drawn or placed (it is not a
// child). The vertices are built on a percentage change and kept while the
// type and the sprite stay; colour and opacity changes of the sprite show only
// when they are rebuilt. A new timer draws nothing until its percentage
// changes.
//
// Ownership: the timer retains its sprite. Factories return autoreleased
// timers, or null (logged) when the picture cannot be had. Main thread only.
#include <vector>

#include "engine/misc/ccTexturedVertex2D.h"
#include "engine/nodes/CCNode.h"

class CCSprite;
class CCSpriteFrame;
class CCTexture2D;

typedef enum {
    kCCProgressTimerTypeRadialCCW = 0,       // sweeps counter-clockwise from 12 o'clock
    kCCProgressTimerTypeRadialCW = 1,        // sweeps clockwise from 12 o'clock
    kCCProgressTimerTypeHorizontalBarLR = 2, // grows from the left edge
    kCCProgressTimerTypeHorizontalBarRL = 3, // grows from the right edge
    kCCProgressTimerTypeVerticalBarBT = 4,   // grows from the bottom edge
    kCCProgressTimerTypeVerticalBarTB = 5,   // grows from the top edge
} CCProgressTimerType;

class CCProgressTimer : public CCNode {
public:
    CCProgressTimer() = default;
    ~CCProgressTimer() override;

    // Over the whole picture of an image file (through the texture cache).
    static CCProgressTimer* progressWithFile(const char* fileName);
    // Over a sprite frame's picture.
    static CCProgressTimer* progressWithSpriteFrame(CCSpriteFrame* frame);
    // Percentage 0, no vertices, centred anchor, radial counter-clockwise, the
    // sprite's content size. False for a null texture or frame.
    bool initWithTexture(CCTexture2D* texture);
    bool initWithSpriteFrame(CCSpriteFrame* frame);

    float getPercentage() const { return m_fPercentage; }
    // Stored clamped to 0..100; the vertices follow. The current value (and
    // NaN) changes nothing.
    void setPercentage(float percentage);
    CCProgressTimerType getType() const { return m_eType; }
    // Drops the vertices; the next percentage change builds them. A value
    // outside the enumeration is refused (logged).
    void setType(CCProgressTimerType type);
    CCSprite* getSprite() const { return m_pSprite; }
    // The picture's colour (white without a sprite); the vertices take a new one at once.
    ccColor3B getColor() const;
    void setColor(const ccColor3B& color);
    // Retains the new sprite, takes its content size and drops the vertices.
    void setSprite(CCSprite* sprite);

    // Radial: a fan from the anchor; bars: a four-vertex strip.
    void draw() override;

    // The vertices built by the last percentage change (null when none), in
    // pixels of the node's space.
    int getVertexCount() const { return static_cast<int>(m_vertexData.size()); }
    const ccTexturedVertex2D* getVertexData() const {
        return m_vertexData.empty() ? nullptr : m_vertexData.data();
    }

private:
    bool initWithSprite(CCSprite* sprite);
    void updateProgress();
    void updateRadial();
    void updateBar();
    void updateColor();
    // Sets vertex i to texture coordinate uv: position from the unflipped uv,
    // then the sprite's flips applied to the coordinate inside the picture.
    void setVertex(int i, const ccTex2F& uv);
    CCPoint vertexFromTexCoord(const ccTex2F& uv);
    // The picture's rectangle in its texture's own space (before the mapping to
    // a page's); the min v is its top edge.
    ccTex2F regionMin() const;
    ccTex2F regionMax() const;

    CCProgressTimerType m_eType = kCCProgressTimerTypeRadialCCW;
    float m_fPercentage = 0.f;
    CCSprite* m_pSprite = nullptr;
    std::vector<ccTexturedVertex2D> m_vertexData; // empty: nothing built
};
