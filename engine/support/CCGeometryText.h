#pragma once
// Brace text forms of points, sizes and rectangles, as sprite-sheet property
// lists write them: "{x,y}", "{w,h}", "{{x,y},{w,h}}". A malformed text gives
// zeros; the parsers never fail loudly.
#include <string>
#include <vector>

#include "engine/support/CCGeometry.h"

// Splits "{a,b}" into its two parts. False (and an empty list) on any other form.
bool ccSplitWithForm(const char* text, std::vector<std::string>& parts);
CCPoint ccPointFromString(const char* text);
CCSize ccSizeFromString(const char* text);
CCRect ccRectFromString(const char* text);
