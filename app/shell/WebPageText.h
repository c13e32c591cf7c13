#pragma once
// What the desktop's web view makes of an HTML page, which comes from outside
// (notices from the network) and is never trusted: only its text. Tags are
// stripped, the common entities decoded, comments and the contents of script
// and style elements dropped, images and frames never fetched. A link (an
// "a" element whose href is an http or https URL) keeps its text and its URL
// so that the view can open it through the URL opener when the player taps
// it; any other href is plain text.
#include <cstddef>
#include <string>
#include <vector>

struct WebTextRun {
    std::string text;
    std::string href; // empty: plain text
    bool operator==(const WebTextRun& other) const { return text == other.text && href == other.href; }
};

// Bytes of a page read for its text; the rest is never looked at. The work
// is linear in what is read.
constexpr size_t kWebTextMaxPageBytes = 64 * 1024;

// What ends a page's text that was cut: at its bound, or where the page was
// read no further.
constexpr const char* kWebTextCutMark = "…";

// The page's runs in order, neighbours of the same kind merged; line breaks
// ("br", "p", "div", "li", "hr", "h1".."h6", "tr") become "\n", never two in
// a row; the whole text is cut at `limit` bytes on a character boundary, and
// a text cut there, or a page longer than kWebTextMaxPageBytes, ends with
// kWebTextCutMark (in plain text, past the bound).
std::vector<WebTextRun> htmlToRuns(const std::string& html, size_t limit);
// The runs' texts joined, without trailing line breaks.
std::string runsToText(const std::vector<WebTextRun>& runs);
// Whether an href is a link the view may open: http or https, and nothing in
// it that could break out of the URL when it is handed on.
bool isWebLink(const std::string& href);
