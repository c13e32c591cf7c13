#pragma once
// Sprite frames by name from sheets that may not be loaded yet. Main thread only.
class CCSpriteFrame;

// The frame frameName from the sprite-frame cache. Only when the cache lacks
// it is the sheet plistName read (through getResourcePath, so a downloaded
// sheet wins over the bundle's) and the frame looked up again; a sheet whose
// frames are cached already is never read again. Null when the frame cannot be
// had (logged); a null name gives null.
CCSpriteFrame* getSpriteFrameWithPlist(const char* frameName, const char* plistName);
