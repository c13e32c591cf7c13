/*
 * Turns a text into a texture and shows it through the sprite base. Both factories run an init
 * that stores the box, font and size in pixels and then calls setString, which does all the
 * cutting and rendering. Those fields have to be in place before that call, since setString reads
 * them on each run. Later texts take the same path with the same box and font.
 */
#include "engine/labels/CCLabelTTF.h"

#include "engine/director/CCDirector.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCTextRoom.h"
#include "engine/textures/CCTexture2D.h"

CCLabelTTF* CCLabelTTF::labelWithString(const char* text, const CCSize& dimensions, int alignment,
                                        const char* fontName, float fontSize, int style) {
    return makeAutoreleased<CCLabelTTF>([&](CCLabelTTF* l) {
        return l->initWithString(text, dimensions, alignment, fontName, fontSize, style);
    });
}

CCLabelTTF* CCLabelTTF::labelWithString(const char* text, const char* fontName, float fontSize, int style) {
    return makeAutoreleased<CCLabelTTF>(
        [&](CCLabelTTF* l) { return l->initWithString(text, fontName, fontSize, style); });
}

bool CCLabelTTF::initWithString(const char* text, const CCSize& dimensions, int alignment,
                                const char* fontName, float fontSize, int style) {
    if (!CCSprite::init())
        return false;
    const float scale = CC_CONTENT_SCALE_FACTOR();
    // Only a box of zero both ways counts as none in setString: 200 by 0 points at scale 2 is kept
    // as 400 by 0 pixels and is still a box, with its height left open.
    m_tDimensions = CCSize(dimensions.width * scale, dimensions.height * scale);
    m_eAlignment = alignment;
    m_sFontName = fontName ? fontName : "";
    m_fFontSize = fontSize * scale;
    setString(text, style);
    return true;
}

bool CCLabelTTF::initWithString(const char* text, const char* fontName, float fontSize, int style) {
    if (!CCSprite::init())
        return false;
    m_tDimensions = CCSizeZero;
    m_sFontName = fontName ? fontName : "";
    m_fFontSize = fontSize * CC_CONTENT_SCALE_FACTOR();
    setString(text, style);
    return true;
}

void CCLabelTTF::setString(const char* text, int style) {
    // What the box shows, and no more, is kept and drawn: the cut reads only
    // as much of the text as it keeps.
    const bool boxed = !m_tDimensions.equalToSize(CCSizeZero);
    CCTextCut shown =
        ccCutTextToRoom(text ? text : "", ccTextRoom(boxed ? static_cast<int>(m_tDimensions.width) : 0,
                                                     boxed ? static_cast<int>(m_tDimensions.height) : 0,
                                                     static_cast<int>(m_fFontSize)));
    // m_bHasText lets the first call through even for an empty text, which would otherwise equal
    // the still empty m_sText.
    if (m_bHasText && m_sText == shown.text)
        return;
    if (shown.cut)
        CCLOGWARN("label text longer than its box shows is cut to %zu bytes (font %s, %g px)",
                  shown.text.size(), m_sFontName.c_str(), m_fFontSize);
    // The log above reads shown.text, so the move comes after it. From here text points at the
    // kept copy, because the argument may be null or may come from getString, whose buffer this
    // assignment replaces.
    m_sText = std::move(shown.text);
    m_bHasText = true;
    text = m_sText.c_str();

    CCTexture2D* texture = new CCTexture2D();
    const bool rendered =
        m_tDimensions.equalToSize(CCSizeZero)
            ? texture->initWithString(text, m_sFontName.c_str(), m_fFontSize, style)
            // A text box always renders plain.
            : texture->initWithString(text, m_tDimensions, m_eAlignment, m_sFontName.c_str(), m_fFontSize, 0);
    if (!rendered) {
        CCLOGERROR("label text cannot become a texture (font %s, %g px); the label shows nothing",
                   m_sFontName.c_str(), m_fFontSize);
        texture->release();
        setTexture(nullptr);
        setTextureRect(CCRectZero);
        return;
    }
    setTexture(texture);
    // Drops the reference that new gave; the sprite has to hold its own first, or the texture
    // would be freed here.
    texture->release();
    CCRect rect;
    rect.size = texture->getContentSize();
    setTextureRect(rect);
}
