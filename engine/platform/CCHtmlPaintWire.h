#pragma once
// What the game and the page-drawing program (engine/platform/html/painter)
// say to each other over the program's stdin and stdout: one request, one
// answer, each a message of a 4-byte length (little endian) and that many
// bytes. Numbers are 4-byte little-endian words (floats by their bits),
// texts a length word and the bytes. Both sides check every length against
// a bound before they read or allocate what it counts.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/support/CCGeometry.h"

// A request bigger than this is never sent nor read (the page itself is
// bounded far below it).
constexpr size_t kCCHtmlMaxRequestBytes = 1024 * 1024;
// A link's href longer than this is left out of an answer.
constexpr size_t kCCHtmlMaxLinkBytes = 4096;
constexpr size_t kCCHtmlMaxLinks = 1000;

struct CCHtmlPaintRequest {
    std::string page;
    int width = 0;      // points the page is laid out in
    int viewHeight = 0; // points of the window it shows in
    float scale = 1;    // pixels a point
    int defaultFontSize = 14;
    std::string defaultStyles;
    // The folders pictures may come from: a page's picture is the first file
    // named by its src in them, and only one that stays inside them.
    std::vector<std::string> pictureFolders;
};

struct CCHtmlPaintLink {
    CCRect rect; // page points, origin top left, y downwards
    std::string href;
};

struct CCHtmlPaintAnswer {
    bool drawn = false;
    std::string why; // when not drawn: the reason
    // When drawn: width x height x 4 bytes, premultiplied R, G, B, A, rows from the top.
    std::vector<unsigned char> pixels;
    unsigned int width = 0, height = 0;
    std::vector<CCHtmlPaintLink> links;
};

// The bytes of a message's body (no length word).
std::string ccEncodeHtmlRequest(const CCHtmlPaintRequest& request);
std::string ccEncodeHtmlAnswer(const CCHtmlPaintAnswer& answer);
// False, with *why, for a body that is not one (short, long, bounds passed).
bool ccDecodeHtmlRequest(const std::string& body, CCHtmlPaintRequest& out, std::string* why);
// maxPixels: the most pixels the request allowed (width and page cut at its scale).
bool ccDecodeHtmlAnswer(const std::string& body, size_t maxPixels, CCHtmlPaintAnswer& out, std::string* why);
// The most pixels an answer to the request may hold.
size_t ccHtmlAnswerMaxPixels(const CCHtmlPaintRequest& request);
// A message: the body's length word, then the body.
std::string ccFrameHtmlMessage(const std::string& body);
