#pragma once
// One picture inside a texture: its rectangle, whether it is stored turned by
// 90 degrees, and the trimming of packed sprite sheets (where the trimmed
// picture sits inside the original, and the original's size).
//
// Ownership: a frame retains its texture for its whole life. Factories return
// autoreleased frames; the sprite-frame cache and animations retain the frames
// they hold. Main thread only.
#include "engine/support/CCGeometry.h"
#include "engine/support/CCObject.h"

class CCTexture2D;

class CCSpriteFrame : public CCObject {
public:
    CCSpriteFrame() = default;
    ~CCSpriteFrame() override;

    // rect in points; not rotated, no trimming (the untrimmed size is the rect's).
    static CCSpriteFrame* frameWithTexture(CCTexture2D* texture, const CCRect& rect);
    // Everything in pixels. offset: the trimmed picture's centre relative to the
    // untrimmed one's.
    static CCSpriteFrame* frameWithTexture(CCTexture2D* texture, const CCRect& rectInPixels, bool rotated,
                                           const CCPoint& offsetInPixels, const CCSize& originalSizeInPixels);
    bool initWithTexture(CCTexture2D* texture, const CCRect& rect);
    bool initWithTexture(CCTexture2D* texture, const CCRect& rectInPixels, bool rotated,
                         const CCPoint& offsetInPixels, const CCSize& originalSizeInPixels);

    // A new frame (count 1, not autoreleased) of the same texture and geometry.
    CCObject* copyWithZone(CCZone* zone) override;

    const CCRect& getRectInPixels() const { return m_obRectInPixels; }
    bool isRotated() const { return m_bRotated; }
    // rect in pixels divided by the content scale.
    const CCRect& getRect() const { return m_obRect; }
    const CCPoint& getOffsetInPixels() const { return m_obOffsetInPixels; }
    const CCSize& getOriginalSizeInPixels() const { return m_obOriginalSizeInPixels; }
    CCTexture2D* getTexture() const { return m_pobTexture; }

private:
    CCRect m_obRectInPixels;
    bool m_bRotated = false;
    CCRect m_obRect;
    CCPoint m_obOffsetInPixels;
    CCSize m_obOriginalSizeInPixels;
    CCTexture2D* m_pobTexture = nullptr;
};
