#pragma once
// A text drawn from a fixed grid of character images, one quad per character:
// byte b of the text shows cell (b - mapStartChar) mod 256 of the grid, counted
// left to right, top to bottom. The battle's numbers use it.
//
// Ownership: labelWithString returns an autoreleased label, or null (the object
// freed once) when the character map cannot be used. Main thread only.
#include <string>

#include "engine/labels/CCLabelProtocol.h"
#include "engine/nodes/CCAtlasNode.h"

class CCLabelAtlas : public CCAtlasNode, public CCLabelProtocol {
public:
    // charMapFile: the grid image; itemWidth x itemHeight: one cell in pixels;
    // startCharMap: the character of the first cell.
    static CCLabelAtlas* labelWithString(const char* label, const char* charMapFile, unsigned int itemWidth,
                                         unsigned int itemHeight, unsigned char startCharMap);
    // The same on a character map already loaded: no file is looked up.
    bool initWithString(const char* label, CCTexture2D* charMap, unsigned int itemWidth,
                        unsigned int itemHeight, unsigned char startCharMap);
    bool initWithString(const char* label, const char* charMapFile, unsigned int itemWidth,
                        unsigned int itemHeight, unsigned char startCharMap);

    void updateAtlasValues() override;
    // style is not used. A text longer than a row of cells as wide as the
    // open side (engine/support/CCTextRoom.h) is cut to it (logged), with no
    // mark, as the grid has none. A text longer than the atlas can ever hold
    // draws nothing (and says so in the log).
    void setString(const char* label, int style = 0) override;
    const char* getString() override { return m_sString.c_str(); }
    CCLabelProtocol* asLabelProtocol() { return this; }

private:
    std::string m_sString;
    unsigned char m_cMapStartChar = 0;
};
