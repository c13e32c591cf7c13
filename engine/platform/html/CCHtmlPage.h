#pragma once
// An HTML page drawn into a picture (litehtml lays it out; cairo and pango
// draw it), for a web view that shows pages from outside. Nothing of the page
// runs and nothing is fetched: scripts are never run, stylesheets and pictures
// named by URL are left out, and a picture is drawn only when it is a local
// file that the caller's resolver finds.
//
// Main thread only (it shares pango's font map with the labels).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/support/CCGeometry.h"

// A link of the page: where its text or picture was drawn, in page points
// (origin top left, y downwards), one rectangle a line, and its href as the
// page wrote it. Which links may be opened is the caller's decision.
struct CCHtmlLink {
    CCRect rect;
    std::string href;
};

struct CCHtmlPicture {
    // width x height x 4 bytes: 8-bit RGBA, alpha premultiplied, byte order
    // R, G, B, A, rows from the top; transparent where the page draws nothing.
    std::unique_ptr<unsigned char[]> pixels;
    unsigned int width = 0;  // pixels
    unsigned int height = 0; // pixels
    std::vector<CCHtmlLink> links;
};

struct CCHtmlPageOptions {
    int width = 0;            // points the page is laid out in (the "px" of its CSS)
    int viewHeight = 0;       // points of the window the page shows in
    float scale = 1;          // pixels a point
    int defaultFontSize = 14; // points
    // CSS below the page's own: what the page does not say (text colours on
    // the caller's background, link colours) comes from here.
    std::string defaultStyles;
    // A picture's full path from its src, "" when there is none. Only
    // relative, local names ever reach it (no scheme, no "..", not absolute).
    std::function<std::string(const std::string& src)> imagePath;
    // The folders a picture may lie in: the file imagePath names is drawn only
    // when it is a regular file (not a symlink) whose real path lies inside
    // one of them. Empty: wherever imagePath says.
    std::vector<std::string> pictureFolders;
};

// Pages beyond these bounds are not drawn. Every bound is checked on the
// markup (read once before the layout sees it), because the layout does the
// work a bound limits as soon as it reads the page: it builds a table's grid,
// column by column, and matches every style rule against every element.
// - Size and structure: the layout's time grows with the page's size and
//   depth, and doubles with every table inside a table.
// - A table cell's rowspan or colspan must lie between 1 and kCCHtmlMaxSpan
//   (the layout's grid breaks on any other); and as the grid is as wide as its
//   widest row for every row, the columns a row's spans add, times the page's
//   elements, may not pass kCCHtmlMaxSpanCells.
// - Styles: a selector of at most kCCHtmlMaxSelectorBytes and
//   kCCHtmlMaxCombinators steps, at most kCCHtmlMaxStyleRules rules in the
//   page's style blocks, style attributes of at most
//   kCCHtmlMaxStyleAttributeBytes; and as the layout tries every ancestor (or
//   earlier sibling) for each descendant (or sibling) step of a selector, the
//   tries it could make for all selectors on all elements may not pass
//   kCCHtmlMaxMatchTries (a sibling step walks every child node, the words
//   and spaces of text among them). A comment never closed refuses the page;
//   generated text may not pass kCCHtmlMaxGeneratedBytes.
// Borders are drawn only inside the page's cut (kCCHtmlMaxPageHeight).
constexpr size_t kCCHtmlMaxPageBytes = 64 * 1024;
constexpr size_t kCCHtmlMaxTags = 1000;
constexpr size_t kCCHtmlMaxDepth = 64;
constexpr size_t kCCHtmlMaxTableNesting = 4;
constexpr size_t kCCHtmlMaxSpan = 1000;
constexpr size_t kCCHtmlMaxSpanCells = 100000;
constexpr size_t kCCHtmlMaxSelectorBytes = 256;
constexpr size_t kCCHtmlMaxCombinators = 8;
constexpr size_t kCCHtmlMaxStyleRules = 256;
constexpr size_t kCCHtmlMaxStyleAttributeBytes = 1024;
constexpr double kCCHtmlMaxMatchTries = 2e6;
// The text the page's styles may generate ("content" of ::before and
// ::after), each rule's counted once for every element it may match.
constexpr size_t kCCHtmlMaxGeneratedBytes = 256 * 1024;
// A page taller than this many points is cut there (logged).
constexpr int kCCHtmlMaxPageHeight = 4096;
// Pictures are decoded once for each file they resolve to, whatever the src
// says; once a page's decoded pictures hold this many pixels, its further
// pictures are not drawn (logged once).
constexpr unsigned long long kCCHtmlMaxPicturePixels = 2048ull * 1024ull;

// Lays the page out at options.width and draws it at options.scale, as tall
// as it is (at most kCCHtmlMaxPageHeight). False, with the reason in *why,
// when it cannot: a page over the bounds, a page the layout refuses, or one
// that draws neither text nor a picture (markup that hides its own text, an
// empty page); out is then left empty. A refusal is not logged: the caller
// says once what it shows instead.
bool ccRenderHtmlPage(const std::string& html, const CCHtmlPageOptions& options, CCHtmlPicture& out,
                      std::string* why = nullptr);
