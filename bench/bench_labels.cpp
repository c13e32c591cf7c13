// One label's cost from a text of any length: making a CCLabelTTF (cut,
// layout, pixels, texture) from 1 KB, 100 KB and 4 MB of text, as one word,
// one line of words and many short lines, in the boxes the game's long texts
// come in, a box as large as the screen and no box. Only what the box shows
// is laid out, so a box's 4 MB rows cost what its 1 KB rows do; what is left
// is the box's pixels. A frame is 33 ms.
//
// And a scrolling text view's column of labels (the help text's: 360 pixels
// wide, 24-pixel text, at most 600 lines) from the same texts: laid out with
// the first label made, as the view opens, and with every label made, as
// after a scroll to its end. Its cost is bounded by its 600 lines, however
// long the text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelColumn.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/platform/CCClock.h"
#include "engine/platform/headless/CCHeadlessGLView.h"
#include "engine/support/CCAutoreleasePool.h"

namespace {

// A headless context for the labels' textures, made once.
struct Stage {
    Stage() {
        std::string error;
        view = CCHeadlessGLView::create(640, 960, 1.f, &error);
        if (!view) {
            std::fprintf(stderr, "no headless GL: %s\n", error.c_str());
            return;
        }
        CCDirector* director = CCDirector::sharedDirector();
        director->setClock(&clock);
        director->setOpenGLView(view);
    }
    CCManualClock clock;
    CCHeadlessGLView* view = nullptr;
};

Stage& stage() {
    static Stage s;
    return s;
}

enum Shape { kOneWord, kOneLine, kManyLines };
const char* const kShapeNames[] = {"one word", "one line", "many lines"};

std::string textOf(Shape shape, size_t bytes) {
    const std::string piece = shape == kOneWord   ? "abcdefghij"
                              : shape == kOneLine ? "a tip word "
                                                  : "a short line of a tip\n";
    std::string text;
    text.reserve(bytes + piece.size());
    while (text.size() < bytes)
        text += piece;
    text.resize(bytes);
    return text;
}

// Pixels, at content scale 1: a box of 0 x 0 is a label without one.
struct Box {
    const char* name;
    float width, height, fontSize;
};
const Box kBoxes[] = {
    {"tip message box", 460, 170, 24},
    {"gift title box", 280, 34, 24},
    {"whole screen box", 640, 960, 20},
    {"no box", 0, 0, 24},
};

void BM_LabelFromText(benchmark::State& state) {
    if (!stage().view) {
        state.SkipWithError("no headless GL context");
        return;
    }
    const Shape shape = static_cast<Shape>(state.range(0));
    const size_t bytes = static_cast<size_t>(state.range(1));
    const Box& box = kBoxes[state.range(2)];
    const std::string text = textOf(shape, bytes);
    for (auto _ : state) {
        CCLabelTTF* label = box.width > 0
                                ? CCLabelTTF::labelWithString(text.c_str(), CCSize(box.width, box.height),
                                                              CCTextAlignmentLeft, "Helvetica", box.fontSize)
                                : CCLabelTTF::labelWithString(text.c_str(), "Helvetica", box.fontSize);
        benchmark::DoNotOptimize(label);
        CCPoolManager::sharedPoolManager()->pop();
    }
    state.SetLabel(std::string(kShapeNames[shape]) + ", " + box.name);
}

void rows(benchmark::internal::Benchmark* b) {
    for (int box = 0; box < 4; ++box)
        for (long bytes : {1L << 10, 100L << 10, 4L << 20})
            for (int shape = kOneWord; shape <= kManyLines; ++shape)
                b->Args({shape, bytes, box});
}
BENCHMARK(BM_LabelFromText)->Apply(rows)->Unit(benchmark::kMillisecond);

void BM_TextViewColumnFromText(benchmark::State& state) {
    if (!stage().view) {
        state.SkipWithError("no headless GL context");
        return;
    }
    const Shape shape = static_cast<Shape>(state.range(0));
    const std::string text = textOf(shape, static_cast<size_t>(state.range(1)));
    const bool everyLabel = state.range(2) != 0;
    size_t labels = 0;
    for (auto _ : state) {
        const CCLabelColumn column(text.c_str(), 360, CCTextAlignmentLeft, "Helvetica", 24, 600);
        labels = column.labelCount();
        for (size_t i = 0; i < (everyLabel ? labels : 1); ++i)
            benchmark::DoNotOptimize(column.makeLabel(i));
        CCPoolManager::sharedPoolManager()->pop();
    }
    state.SetLabel(std::string(kShapeNames[shape]) + ", " + (everyLabel ? "every one of " : "the first of ") +
                   std::to_string(labels) + " labels");
}

void columnRows(benchmark::internal::Benchmark* b) {
    for (int every = 0; every <= 1; ++every)
        for (long bytes : {1L << 10, 100L << 10, 4L << 20})
            for (int shape = kOneWord; shape <= kManyLines; ++shape)
                b->Args({shape, bytes, every});
}
BENCHMARK(BM_TextViewColumnFromText)->Apply(columnRows)->Unit(benchmark::kMillisecond);

} // namespace
