// Fuzzes the HTML page drawing the web view does for pages from outside (the
// notices). A page is drawn or refused, never crashes; a drawn one is as wide
// as asked, within the height bound, and premultiplied (no colour above alpha).
// A page that takes more than 2 s or 1 GB is a finding too: every bound is
// meant to be checked before the layout does the work it bounds. fontconfig
// keeps its font patterns for the life of the process: run it with the tests'
// leak suppressions.
//   LSAN_OPTIONS=suppressions=tests/lsan.supp build/fuzz/fuzz/fuzz_html_page
//       -dict=fuzz/html.dict -timeout=2 -rss_limit_mb=1024 -max_total_time=300
//       <new folder> fuzz/corpus/html_page
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/platform/html/CCHtmlPage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CCHtmlPageOptions options;
    options.width = 268;
    options.viewHeight = 250;
    options.scale = 2;
    options.imagePath = [](const std::string&) { return std::string(); };
    CCHtmlPicture picture;
    if (!ccRenderHtmlPage(std::string(reinterpret_cast<const char*>(data), size), options, picture)) {
        if (picture.pixels || picture.width || picture.height)
            std::abort();
        return 0;
    }
    if (!picture.pixels || picture.width != 536 || picture.height == 0 ||
        picture.height > static_cast<unsigned>(kCCHtmlMaxPageHeight * 2))
        std::abort();
    const unsigned char* pixel = picture.pixels.get();
    for (size_t i = 0; i < static_cast<size_t>(picture.width) * picture.height; ++i, pixel += 4)
        if (pixel[0] > pixel[3] || pixel[1] > pixel[3] || pixel[2] > pixel[3])
            std::abort();
    return 0;
}
