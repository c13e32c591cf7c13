#pragma once
// The sheets and frames the page framework draws with, and the one look-up
// every page picture goes through: a frame from the sprite-frame cache, its
// sheet loaded (downloaded copy first) only when the frame is not cached yet.
// Null, and a logged error, when the sheet does not hold the frame.
class CCSpriteFrame;

inline constexpr const char* kHomePageSheet = "HomePage.plist";
inline constexpr const char* kPfxSheet = "pfxbg.plist";

CCSpriteFrame* pageFrame(const char* frameName, const char* sheetName);
