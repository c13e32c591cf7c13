#pragma once
// What the desktop's web view scrolls when a page is drawn as HTML: its
// picture in texture strips, a node whose top left corner is the page's
// (children reach downwards from (0, 0)), autoreleased. Its text, when it
// cannot be drawn so, is WebTextStrips.
#include <string>
#include <vector>

#include "app/shell/WebPageText.h"
#include "engine/platform/html/CCHtmlPage.h"

class CCNode;

// A link the view opens: its rectangle in page points (origin at the page's
// top left, y downwards) and its URL, as the HTML page finds them.
using WebLink = CCHtmlLink;

// The picture in sprites, one texture a strip of at most maxStripPixels rows
// (0: the GL's largest texture side), so a page taller than a texture can be
// still shows whole; scale is the picture's pixels a point.
CCNode* webPictureContent(const CCHtmlPicture& picture, float scale, unsigned int maxStripPixels = 0);
