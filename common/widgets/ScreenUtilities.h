#pragma once
// Small helpers every screen uses: grouped numbers, printf into engine strings,
// a delayed member call on a node, a one-line label, frame animations from
// numbered sprite frames and the iPad layout test. Main thread only.
#include <string>

#include "engine/support/CCGeometry.h"
#include "engine/support/CCObject.h"
#include "engine/support/ccTypes.h"

class CCAnimate;
class CCLabelTTF;
class CCNode;
class CCString;

// The decimal text of value with "," between groups of three digits
// (1234567 -> "1,234,567", -1234 -> "-1,234"), written into out.
void formatGroupedNumber(std::string& out, long long value);
std::string formatGroupedNumber(long long value);

// Formatted text is cut at this many bytes (the terminating zero included), so
// an over-long text never writes past the buffer.
inline constexpr int kFormatBufferSize = 16384;

// A new autoreleased CCString of the printf-formatted text.
CCString* ccStringWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The characters of a new autoreleased CCString of the formatted text: valid
// until the current autorelease pool drains (the end of the frame).
const char* cStringWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Runs on node a delay of `delay` seconds, then a call of selector on node. A
// delay of 0 never calls at once: the tick that starts the action starts its
// clock, and the call comes with the tick after. The call is lost when the
// node's actions stop or it is cleaned up first.
void runCallAfterDelay(CCNode* node, float delay, SEL_CallFunc selector);

// An autoreleased label (style 0) of text in fontName at fontSize design units
// (divided by the content scale), positioned in pixels, with the anchor and
// colour given. Null when the label cannot be made.
CCLabelTTF* createLabel(const char* text, const char* fontName, int fontSize, const CCPoint& anchor,
                        const CCPoint& positionInPixels, const ccColor3B& color);
// The same text over a black shadow (label style 2): a coloured text that has
// to read over art of a like colour, or over a busy picture. The glyphs stand
// where createLabel's would: the shadow's margin round the text is taken back
// from the position against the anchor.
CCLabelTTF* createShadowedLabel(const char* text, const char* fontName, int fontSize, const CCPoint& anchor,
                                const CCPoint& positionInPixels, const ccColor3B& color);

// An animate action over the frames "<prefix><n>.png", n from firstNumber to
// firstNumber + count - 1, taken from the sheet plistName (loaded on demand).
// Missing frames are left out (logged); with none found the animation is empty.
// Lasts (firstNumber + count) x delay seconds; restore shows the sprite's
// previous frame again when it ends.
CCAnimate* createFrameAnimation(const char* plistName, const char* prefix, int firstNumber, int count,
                                float delay, bool restore);

// Whether the device is a pad (its layout halves the phone's touch numbers).
bool isPad();
// (x, y) on a phone, (x / 2, y / 2) on a pad.
CCPoint halveOnPad(float x, float y);
