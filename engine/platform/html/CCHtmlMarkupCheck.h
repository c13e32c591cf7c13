#pragma once
// The bounds of CCHtmlPage.h checked on a page's markup before the layout
// reads it: the markup is parsed alone (gumbo, the parser the layout uses),
// its elements counted, measured and their spans read, and its style blocks'
// selectors costed against its elements together with ownStyles (the styles
// the page is always drawn with).
#include <string>

// Why the page is past a bound, "" when it is not.
std::string ccHtmlMarkupRefusal(const std::string& html, const std::string& ownStyles);
