#pragma once
// The textured rectangle of the scene graph: a node that draws one quad from a
// rectangle of a texture, with colour, opacity, flips, a blend function and the
// trimming of packed sprite sheets. Every sprite draws itself (there is no
// batched drawing).
//
// Geometry: the node's content size is the picture's untrimmed size; a trimmed
// picture's quad sits at the centre moved by the frame's trim offset. Vertex
// positions are pixels of the node's space.
//
// Ownership: a sprite retains its texture (the cache's entry may go while the
// sprite still shows it). It does not hold the frame it was shown with:
// displayedFrame() builds a new one. Factories return autoreleased sprites or
// null when the picture cannot be had. Main thread only.
#include "engine/nodes/CCNode.h"
#include "engine/nodes/CCProtocols.h"
#include "engine/sprites/ccTexturedQuad.h"

class CCSpriteFrame;
class CCTexture2D;

class CCSprite : public CCNode, public CCTextureProtocol, public CCRGBAProtocol {
public:
    CCSprite() = default;
    ~CCSprite() override;

    // The whole texture / a rect of it in points.
    static CCSprite* spriteWithTexture(CCTexture2D* texture);
    static CCSprite* spriteWithTexture(CCTexture2D* texture, const CCRect& rect);
    // An image file through the texture cache; null when it cannot be loaded.
    static CCSprite* spriteWithFile(const char* fileName);
    // Null for a null frame.
    static CCSprite* spriteWithSpriteFrame(CCSpriteFrame* frame);
    // A frame of the sprite-frame cache; null when the cache has no such name.
    static CCSprite* spriteWithSpriteFrameName(const char* frameName);

    // No texture, white, opaque, centred anchor, empty rect. Every other
    // initialiser runs it first; subclasses extend it.
    bool init() override;
    bool initWithTexture(CCTexture2D* texture, const CCRect& rect);
    bool initWithTexture(CCTexture2D* texture);
    bool initWithFile(const char* fileName);
    bool initWithSpriteFrame(CCSpriteFrame* frame);
    bool initWithSpriteFrameName(const char* frameName);

    // Nothing when the child already has that z order.
    void reorderChild(CCNode* child, int zOrder) override;
    // A sprite that draws only its quad (drawsOnlyItsQuad, no children, no grid,
    // no camera moved) places the quad in its parent's space itself and draws
    // it under the parent's matrix: the same pixels, without the matrix push,
    // multiply and pop per sprite that cost the GL driver a state change each.
    // Any other sprite is visited as every node is.
    void visit() override;
    void draw() override;

    // Shows rect (points) of the texture, unrotated and untrimmed.
    void setTextureRect(const CCRect& rect);
    // Shows rectInPixels (stored turned when rotated) in a node of the untrimmed
    // size; the trim offset of the last frame shown still applies.
    void setTextureRectInPixels(const CCRect& rectInPixels, bool rotated, const CCSize& untrimmedSize);
    // Takes the frame's texture, rectangle, rotation and trimming.
    void setDisplayFrame(CCSpriteFrame* frame);
    // Whether frame shows the same rect of the same GL texture.
    bool isFrameDisplayed(CCSpriteFrame* frame);
    // A new autoreleased frame of what the sprite shows.
    CCSpriteFrame* displayedFrame();

    void setFlipX(bool flip);
    bool isFlipX() const { return m_bFlipX; }
    void setFlipY(bool flip);
    bool isFlipY() const { return m_bFlipY; }

    // CCRGBAProtocol. With opacity-modifies-RGB on (premultiplied textures) the
    // colour written into the vertices is multiplied by the opacity; getColor
    // answers the colour as set.
    uint8_t getOpacity() override { return m_nOpacity; }
    void setOpacity(uint8_t opacity) override;
    const ccColor3B& getColor() override;
    void setColor(const ccColor3B& color) override;
    void setIsOpacityModifyRGB(bool on) override { m_bOpacityModifyRGB = on; }
    bool getIsOpacityModifyRGB() override { return m_bOpacityModifyRGB; }

    // CCTextureProtocol. setTexture also picks the blending for the texture's
    // alpha: premultiplied -> (ONE, ONE_MINUS_SRC_ALPHA) and opacity modifies
    // RGB; otherwise (and for null) (SRC_ALPHA, ONE_MINUS_SRC_ALPHA), unmodified.
    ccBlendFunc getBlendFunc() override { return m_sBlendFunc; }
    void setBlendFunc(ccBlendFunc blendFunc) override { m_sBlendFunc = blendFunc; }
    CCTexture2D* getTexture() override { return m_pobTexture; }
    void setTexture(CCTexture2D* texture) override;

    // Points / pixels of the texture the picture occupies.
    const CCRect& getTextureRect() const { return m_obRect; }
    const CCRect& getTextureRectInPixels() const { return m_obRectInPixels; }
    bool isTextureRectRotated() const { return m_bRectRotated; }
    // Where the quad's bottom-left corner lies inside the node, pixels.
    const CCPoint& getOffsetPositionInPixels() const { return m_obOffsetPositionInPixels; }
    const ccTexturedQuad& getQuad() const { return m_sQuad; }

protected:
    // A new T initialised by init(T*): autoreleased, or deleted here (the one
    // place that frees it) with null answered when init fails.
    template <class T, class Init> static T* makeAutoreleased(Init init) {
        T* object = new T();
        if (!init(object)) {
            delete object;
            return nullptr;
        }
        object->autorelease();
        return object;
    }

    // Whether this class draws nothing but CCSprite::draw's quad, so visit may
    // draw the quad placed. True for CCSprite itself only: a subclass says so
    // for itself (a class the engine does not know might draw more).
    virtual bool drawsOnlyItsQuad() const;
    // Binds the texture and draws quad with the sprite's blending.
    void drawQuad(const ccTexturedQuad& quad);

    void updateTextureCoords(const CCRect& rectInPixels);
    void updateColor();
    void updateBlendFunc();

    uint8_t m_nOpacity = 0;
    ccColor3B m_sColor{};
    ccBlendFunc m_sBlendFunc{};
    CCTexture2D* m_pobTexture = nullptr;
    CCRect m_obRect;
    CCRect m_obRectInPixels;
    bool m_bRectRotated = false;
    CCPoint m_obOffsetPositionInPixels;
    CCPoint m_obUnflippedOffsetPositionFromCenter;
    ccTexturedQuad m_sQuad{};
    ccColor3B m_sColorUnmodified{};
    bool m_bOpacityModifyRGB = false;
    bool m_bFlipX = false;
    bool m_bFlipY = false;
};
