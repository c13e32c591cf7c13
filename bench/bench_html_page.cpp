// The web view's HTML page drawing: a normal notice page beside the worst page
// of each hostile class the notices may bring (the selector matching, the
// table grid, one picture under many spellings). Each row draws its page
// once an iteration; peak_mb is how far the process's peak resident size rose
// above what it held before the row, normal_page included, so a hostile row's
// cost is its figures less the normal page's. The normal page is also drawn
// through the game's drawing process (notice-painter), as the game draws it.
//   build/release/bench/bench_html_page --benchmark_filter=<row>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/ProcessMemory.h"
#include "engine/platform/CCFramePNG.h"
#include "engine/platform/CCHtmlPainter.h"
#include "engine/platform/html/CCHtmlPage.h"

namespace {

namespace fs = std::filesystem;

// The folder the pages' pictures come from: one 1024 x 1024 picture, x.png;
// removed at exit.
struct PictureFolder {
    fs::path path;
    ~PictureFolder() {
        std::error_code error;
        fs::remove_all(path, error);
    }
};

const fs::path& pictureFolder() {
    static const PictureFolder folder{[] {
        fs::path path = fs::temp_directory_path() / ("bench_html_page." + std::to_string(getpid()));
        fs::create_directories(path);
        CCFramePixels frame;
        frame.width = 1024;
        frame.height = 1024;
        frame.rgba.resize(static_cast<size_t>(frame.width) * frame.height * 4);
        for (size_t i = 0; i < frame.rgba.size(); ++i)
            frame.rgba[i] = static_cast<unsigned char>(i * 7 / 3);
        ccSaveFramePNG(frame, (path / "x.png").string());
        return path;
    }()};
    return folder.path;
}

std::string repeat(const std::string& part, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += part;
    return out;
}

// Two notices of the local server's first page, a small table, a picture and
// a link.
std::string normalPage() {
    return "<html><body style='background-color:transparent;width:100%;margin:auto 0px;'>"
           "<h3>欢迎来到幻兽大陆</h3><p>本地服务器已开启，<span style=\"color:#ffd700\">你的进度保存在本机"
           "</span>。<br>祝召唤师旅途愉快！</p><hr style='border-color: #929292; margin-top: 0; width:100%;'>"
           "<h3 style=\"color:#7fd4ff\">素材狩猎周</h3><ul><li>限时关卡经验值<span style=\"color:#ff8c5a\">"
           "2倍</span></li><li>每周一零点刷新</li></ul><table><tr><th>时间</th><th>奖励</th></tr>"
           "<tr><td>周一</td><td>金币</td></tr></table><p><img src='x.png' width=64 height=64></p>"
           "<p><a href=\"https://quilmora.example/notices\">查看全部公告</a></p></body></html>";
}

// 40 nested blocks and one rule of `selectors` descendant steps whose first
// step matches nothing: the matcher tries every way up the tree.
std::string selectorPage(size_t selectors) {
    return "<style>p" + repeat(" div", selectors - 1) + "{color:red}</style>" + repeat("<div>", 40) + "字" +
           repeat("</div>", 40);
}

// The costliest matching a page may still ask for: a rule of five steps over
// `depth` nested blocks (46: just under the bound on tries).
std::string boundedSelectorPage(size_t depth) {
    return "<style>p div div div div{color:red}</style>" + repeat("<div>", depth) + "字" +
           repeat("</div>", depth);
}

std::string spanPage(long long span) {
    return "<table><tr><td colspan=" + std::to_string(span) + ">x</td></tr></table>";
}

// One picture under `count` spellings: ./x.png, .//x.png, ././x.png, ...
std::string picturePage(size_t count) {
    std::string page = "<p>图</p>";
    for (size_t i = 0; i < count; ++i) {
        std::string src;
        for (size_t bit = i + 1; bit > 1; bit /= 2)
            src += bit % 2 ? ".//" : "./";
        page += "<img src='" + src + "x.png' width=8 height=8>";
    }
    return page;
}

// The pages of each class the layout once did unbounded work on (now
// refused by the checks or bounded), by index.
std::string hostilePage(int index) {
    const std::string words = repeat("a ", 26000);
    switch (index) {
    case 0: // an open comment one byte into a style block: the layout looped for ever
        return "<style> /*</style><p>hello</p>";
    case 1: // an open comment the check read to the end, a 12-step selector behind it
        return "<style>/*/ p" + repeat(" div", 11) + "{color:red}</style>" + repeat("<div>", 40) + "字" +
               repeat("</div>", 40);
    case 2: // a closing brace in a pseudo-class's brackets
        return "<style>q" + repeat(" div", 24) + ":not(}) {color:red}</style>" + repeat("<div>", 58) + "字" +
               repeat("</div>", 58);
    case 3: // sibling steps over every word
        return "<style>" + repeat("br+br,", 799) + "br+br{color:red}</style><p>" + words +
               repeat("<br>", 900) + "</p>";
    case 4: // generated text for every element
        return "<style>*::before{content:\"" + words.substr(0, 28000) + "\"}</style>" +
               repeat("<p>x</p>", 900);
    case 5: // a dotted border 20,000,000 points long
        return "<div style='border:4px dotted #ff0000;height:20000000px;width:20000000px'>字</div>";
    default: // dashed
        return "<div style='border:4px dashed #ff0000;height:20000000px;width:20000000px'>字</div>";
    }
}

void drawPage(benchmark::State& state, const std::string& html) {
    CCHtmlPageOptions options;
    options.width = 268;
    options.viewHeight = 250;
    options.scale = 2;
    const fs::path folder = pictureFolder();
    options.imagePath = [folder](const std::string& src) { return (folder / src).string(); };
    malloc_trim(0);
    const double before = statusMegabytes("VmRSS");
    resetPeakMemory();
    bool drawn = false;
    for (auto _ : state) {
        CCHtmlPicture picture;
        drawn = ccRenderHtmlPage(html, options, picture);
        benchmark::DoNotOptimize(picture.pixels.get());
    }
    state.counters["peak_mb"] = statusMegabytes("VmHWM") - before;
    state.counters["drawn"] = drawn ? 1 : 0;
}

void normal_page(benchmark::State& state) {
    drawPage(state, normalPage());
}
void selectors(benchmark::State& state) {
    drawPage(state, selectorPage(static_cast<size_t>(state.range(0))));
}
void selectors_within_bound(benchmark::State& state) {
    drawPage(state, boundedSelectorPage(static_cast<size_t>(state.range(0))));
}
void colspan(benchmark::State& state) {
    drawPage(state, spanPage(state.range(0)));
}
void picture_spellings(benchmark::State& state) {
    drawPage(state, picturePage(static_cast<size_t>(state.range(0))));
}

void hostile_page(benchmark::State& state) {
    drawPage(state, hostilePage(static_cast<int>(state.range(0))));
}

CCHtmlPaintRequest normalRequest() {
    CCHtmlPaintRequest request;
    request.page = normalPage();
    request.width = 268;
    request.viewHeight = 250;
    request.scale = 2;
    request.pictureFolders = {pictureFolder().string()};
    return request;
}

// Polls as the main loop would, a little apart, until the page is answered.
bool drawnApart(CCHtmlPainter& painter, const CCHtmlPaintRequest& request) {
    painter.start(request);
    while (painter.poll(0) == CCHtmlPainter::State::Drawing)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    return painter.state() == CCHtmlPainter::State::Done && painter.answer().drawn;
}

// The normal page through the drawing process: the first page of a game (the
// process started, then ended and reaped with the painter) and the pages
// after it (the process kept). peak_mb is the game's side only.
void normal_page_process_first(benchmark::State& state) {
    CCHtmlPainter::settings().program = QM_NOTICE_PAINTER;
    const CCHtmlPaintRequest request = normalRequest();
    bool drawn = false;
    for (auto _ : state) {
        CCHtmlPainter painter;
        drawn = drawnApart(painter, request);
    }
    state.counters["drawn"] = drawn ? 1 : 0;
}
void normal_page_process_next(benchmark::State& state) {
    CCHtmlPainter::settings().program = QM_NOTICE_PAINTER;
    const CCHtmlPaintRequest request = normalRequest();
    CCHtmlPainter painter;
    bool drawn = drawnApart(painter, request);
    for (auto _ : state)
        drawn = drawnApart(painter, request);
    state.counters["drawn"] = drawn ? 1 : 0;
}

BENCHMARK(normal_page)->Unit(benchmark::kMillisecond);
BENCHMARK(normal_page_process_first)->Unit(benchmark::kMillisecond);
BENCHMARK(normal_page_process_next)->Unit(benchmark::kMillisecond);
BENCHMARK(hostile_page)->DenseRange(0, 6)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(selectors)->Arg(10)->Arg(12)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(selectors_within_bound)->Arg(46)->Unit(benchmark::kMillisecond);
BENCHMARK(colspan)->Arg(20000000)->Arg(2147483647)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(picture_spellings)->Arg(300)->Arg(990)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
