/*
 * Free functions that wrap standard formatting and engine objects for screens. The two printf
 * wrappers share formatIntoString, and the two label makers share styledLabel, differing in style
 * and in the position they pass. Engine objects come back without a reference for the caller to
 * release, so whoever keeps one must retain it.
 */
#include "common/widgets/ScreenUtilities.h"

#include <cstdarg>
#include <cstdio>
#include <locale>
#include <sstream>

#include "services/PlatformServices.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCAnimate.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/platform/CCTextStyles.h"
#include "engine/sprites/CCAnimation.h"
#include "engine/support/CCImage.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCString.h"

namespace {

// Plain numeric punctuation with digits grouped by three from the right.
class number_facet : public std::numpunct<char> {
protected:
    // One byte of value 3; numpunct repeats the last group size for the remaining digits, so
    // 1234567 splits as 1, 234, 567.
    std::string do_grouping() const override { return "\3"; }
};

CCString* formatIntoString(const char* format, va_list args) {
    char buffer[kFormatBufferSize];
    // vsnprintf returns the length the whole text would have had, not what it wrote, so a result
    // of 16384 or more means the text was cut to 16383 bytes and a zero.
    int written = vsnprintf(buffer, sizeof buffer, format ? format : "", args);
    // After a formatting error the buffer's contents cannot be relied on, so the result becomes an
    // empty string.
    if (written < 0)
        buffer[0] = '\0';
    else if (written >= kFormatBufferSize)
        CCLOGWARN("formatted text of %d bytes cut to %d", written, kFormatBufferSize - 1);
    CCString* text = new CCString(buffer);
    text->autorelease();
    return text;
}

} // namespace

void formatGroupedNumber(std::string& out, long long value) {
    std::ostringstream stream;
    // The locale owns the facet and deletes it with its last copy, so there is no delete here.
    // Only this stream is imbued; the global locale keeps its own grouping.
    stream.imbue(std::locale(stream.getloc(), new number_facet));
    stream << value;
    out = stream.str();
}

std::string formatGroupedNumber(long long value) {
    std::string out;
    formatGroupedNumber(out, value);
    return out;
}

CCString* ccStringWithFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CCString* text = formatIntoString(format, args);
    va_end(args);
    return text;
}

const char* cStringWithFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CCString* text = formatIntoString(format, args);
    va_end(args);
    return text->getCString();
}

void runCallAfterDelay(CCNode* node, float delay, SEL_CallFunc selector) {
    if (!node || !selector)
        return;
    node->runAction(CCSequence::actionOneTwo(CCDelayTime::actionWithDuration(delay),
                                             CCCallFunc::actionWithTarget(node, selector)));
}

namespace {

CCLabelTTF* styledLabel(const char* text, const char* fontName, int fontSize, const CCPoint& anchor,
                        const CCPoint& positionInPixels, const ccColor3B& color, int style) {
    // The size is turned from pixels into points: 24 at a content scale of 2 asks for a 12-point
    // font.
    CCLabelTTF* label = CCLabelTTF::labelWithString(text ? text : "", fontName,
                                                    float(fontSize) / CC_CONTENT_SCALE_FACTOR(), style);
    if (!label)
        return nullptr;
    label->setPositionInPixels(positionInPixels);
    label->setAnchorPoint(anchor);
    label->setColor(color);
    return label;
}

} // namespace

CCLabelTTF* createLabel(const char* text, const char* fontName, int fontSize, const CCPoint& anchor,
                        const CCPoint& positionInPixels, const ccColor3B& color) {
    return styledLabel(text, fontName, fontSize, anchor, positionInPixels, color, CCImage::kStyleWhite);
}

CCLabelTTF* createShadowedLabel(const char* text, const char* fontName, int fontSize, const CCPoint& anchor,
                                const CCPoint& positionInPixels, const ccColor3B& color) {
    // The shadow widens the picture by its blur on every side.
    const float margin = kShadowBlur;
    // With anchor x 0 the wider picture moves left by the margin, which puts the glyphs, inset by
    // that margin, back at the asked x. With 1 it moves right by the margin, and with 0.5 it
    // stays, since both sides grow alike. The same holds for y.
    const CCPoint position(positionInPixels.x + margin * (2 * anchor.x - 1),
                           positionInPixels.y + margin * (2 * anchor.y - 1));
    return styledLabel(text, fontName, fontSize, anchor, position, color, CCImage::kStyleShadow);
}

CCAnimate* createFrameAnimation(const char* plistName, const char* prefix, int firstNumber, int count,
                                float delay, bool restore) {
    CCAnimation* animation = CCAnimation::animation();
    for (int n = firstNumber; n < firstNumber + count; ++n) {
        char name[256];
        snprintf(name, sizeof name, "%s%d.png", prefix ? prefix : "", n);
        if (CCSpriteFrame* frame = getSpriteFrameWithPlist(name, plistName))
            animation->addFrame(frame);
        else
            CCLOGWARN("frame animation: no frame %s in %s", name, plistName ? plistName : "(no sheet)");
    }
    // The duration comes from the numbers asked for, not from the frames found: first 1, count 8
    // and delay 0.1 give 0.9 seconds, and a missing frame does not shorten it.
    return CCAnimate::actionWithDuration(float(firstNumber + count) * delay, animation, restore);
}

bool isPad() {
    return getUserInterfaceIdiom() == 1;
}

CCPoint halveOnPad(float x, float y) {
    return isPad() ? CCPoint(x / 2, y / 2) : CCPoint(x, y);
}
