// Fuzzes the drawing program's entry (notice-painter) on pages from outside
// (the notices): the input is the page, sent as the game sends it (a request
// with the game's styles and a picture folder), and the answer read as the
// game reads it. A page is drawn or refused, never crashes; a drawn one is as
// wide as asked, within the height bound, and premultiplied (no colour above
// alpha).
// Pages may name one picture, x.png, written into a folder of its own under
// /tmp (removed at exit). A page that takes more than 2 s or 1 GB is a finding
// too: every bound is meant to be checked before the layout does the work it
// bounds. fontconfig keeps its font patterns for the life of the process: run
// it with the tests' leak suppressions.
//   LSAN_OPTIONS=suppressions=tests/lsan.supp build/fuzz/fuzz/fuzz_html_page
//       -dict=fuzz/css.dict -timeout=2 -rss_limit_mb=1024 -max_total_time=1800
//       <new folder> fuzz/corpus/html_page
// (fuzz/html.dict holds the markup's tokens, css.dict the style sheets'.)
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/CCFramePNG.h"
#include "engine/platform/CCHtmlPaintWire.h"
#include "engine/platform/html/CCHtmlPage.h"
#include "engine/platform/html/CCHtmlPaintEntry.h"
#include "engine/support/CCLog.h"

namespace {

// The one picture a page may name: x.png (64 x 64) in a folder of its own, so
// the pictures' paths, decoding and budget are fuzzed too.
struct PictureFolder {
    std::string path;
    ~PictureFolder() {
        std::error_code error;
        if (!path.empty())
            std::filesystem::remove_all(path, error);
    }
};

const std::string& pictureFolder() {
    static const PictureFolder folder{[] {
        char name[] = "/tmp/fuzz_html_page.XXXXXX";
        const std::string path = mkdtemp(name) ? name : "";
        CCFramePixels frame;
        frame.width = frame.height = 64;
        frame.rgba.assign(static_cast<size_t>(64) * 64 * 4, 200);
        if (!path.empty())
            ccSaveFramePNG(frame, path + "/x.png");
        ccSetLogLevel(CCLogLevel::Error); // missing pictures are warned about
        return path;
    }()};
    return folder.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CCHtmlPaintRequest request;
    request.page.assign(reinterpret_cast<const char*>(data), size);
    request.width = 268;
    request.viewHeight = 250;
    request.scale = 2;
    request.defaultStyles = "html { color: #ffffff; } a[href] { color: #5ac8ff; }";
    if (!pictureFolder().empty())
        request.pictureFolders = {pictureFolder()};
    const std::string body = ccPaintHtmlRequest(ccEncodeHtmlRequest(request));
    CCHtmlPaintAnswer answer;
    if (!ccDecodeHtmlAnswer(body, ccHtmlAnswerMaxPixels(request), answer, nullptr))
        std::abort();
    if (!answer.drawn)
        return answer.why.empty() ? (std::abort(), 0) : 0;
    if (answer.width != 536 || answer.height == 0 ||
        answer.height > static_cast<unsigned>(kCCHtmlMaxPageHeight * 2))
        std::abort();
    const unsigned char* pixel = answer.pixels.data();
    for (size_t i = 0; i < static_cast<size_t>(answer.width) * answer.height; ++i, pixel += 4)
        if (pixel[0] > pixel[3] || pixel[1] > pixel[3] || pixel[2] > pixel[3])
            std::abort();
    return 0;
}
