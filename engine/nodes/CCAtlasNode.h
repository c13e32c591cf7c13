#pragma once
// A node that draws the first n quads of a texture atlas whose image is a grid
// of equal cells, in one colour and opacity. CCLabelAtlas derives from it and
// fills the quads with the cells of its characters (updateAtlasValues).
//
// Ownership: the node retains its texture atlas. initWithTileFile never deletes
// the node: whoever made it releases it when the init fails. Main thread only.
#include "engine/nodes/CCNode.h"
#include "engine/nodes/CCProtocols.h"
#include "engine/support/ccTypes.h"

class CCTextureAtlas;

class CCAtlasNode : public CCNode, public CCRGBAProtocol, public CCTextureProtocol {
public:
    CCAtlasNode() = default;
    ~CCAtlasNode() override;

    // An atlas of the image file with room for itemsToRender quads, cells of
    // tileWidth x tileHeight pixels. False when the image cannot be loaded or
    // the cells do not fit in it.
    bool initWithTileFile(const char* tile, unsigned int tileWidth, unsigned int tileHeight,
                          unsigned int itemsToRender);
    // The same on a texture already loaded (retained by the atlas): no file is
    // looked up. False without a texture or when the cells do not fit it.
    bool initWithTexture(CCTexture2D* texture, unsigned int tileWidth, unsigned int tileHeight,
                         unsigned int itemsToRender);

    void draw() override;

    virtual CCTextureAtlas* getTextureAtlas() { return m_pTextureAtlas; }
    // Retains the new atlas, releases the old.
    virtual void setTextureAtlas(CCTextureAtlas* atlas);
    bool getIsOpacityModifyRGB() override { return m_bIsOpacityModifyRGB; }
    void setIsOpacityModifyRGB(bool value) override { m_bIsOpacityModifyRGB = value; }
    ccBlendFunc getBlendFunc() override { return m_tBlendFunc; }
    void setBlendFunc(ccBlendFunc blendFunc) override { m_tBlendFunc = blendFunc; }
    unsigned char getOpacity() override { return m_cOpacity; }
    // With opacity modifying the colour, the drawing colour is scaled again.
    void setOpacity(unsigned char opacity) override;
    // The colour as set (when opacity modifies it), else the drawing colour.
    const ccColor3B& getColor() override;
    void setColor(const ccColor3B& color) override;
    virtual unsigned int getQuadsToDraw() { return m_uQuadsToDraw; }
    virtual void setQuadsToDraw(unsigned int quads) { m_uQuadsToDraw = quads; }
    // Fills the atlas's quads; nothing here.
    virtual void updateAtlasValues() {}
    // The atlas's texture, null without an atlas.
    CCTexture2D* getTexture() override;
    // Gives the texture to the atlas and takes its blending from it.
    void setTexture(CCTexture2D* texture) override;

    unsigned int getItemsPerRow() const { return m_uItemsPerRow; }
    unsigned int getItemsPerColumn() const { return m_uItemsPerColumn; }

protected:
    // Takes the atlas (retained) and sets the node up on its texture; what names
    // the image in the log.
    bool initWithAtlas(CCTextureAtlas* atlas, unsigned int tileWidth, unsigned int tileHeight,
                       unsigned int itemsToRender, const char* what);
    // Straight alpha blends with source alpha; premultiplied alpha keeps (1, 771).
    void updateBlendFunc();
    void updateOpacityModifyRGB();

    unsigned int m_uItemsPerRow = 0;
    unsigned int m_uItemsPerColumn = 0;
    unsigned int m_uItemWidth = 0;
    unsigned int m_uItemHeight = 0;
    ccColor3B m_tColorUnmodified = {0, 0, 0};
    CCTextureAtlas* m_pTextureAtlas = nullptr;
    bool m_bIsOpacityModifyRGB = false;
    ccBlendFunc m_tBlendFunc = {CC_BLEND_SRC, CC_BLEND_DST};
    unsigned char m_cOpacity = 0;
    ccColor3B m_tColor = {0, 0, 0};
    unsigned int m_uQuadsToDraw = 0;
};
