#pragma once
// What every text node offers: its text, set together with a rendering style
// (CCImage::ETextStyle: 0 white, 1 gold, 2 shadowed, 3 black; nodes that draw
// from images ignore it). Implementations keep the default style 0.
class CCLabelProtocol {
public:
    virtual ~CCLabelProtocol() = default;
    // text: UTF-8, zero-terminated (null reads as empty); copied.
    virtual void setString(const char* text, int style = 0) = 0;
    // The current text; owned by the label, valid until the next setString.
    virtual const char* getString() = 0;
};
