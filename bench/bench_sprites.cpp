// Frame time of a 640 x 960 scene of N blended 64 x 64 sprites drawn by the
// engine (director, node visits, one draw per sprite), beside a plain GLES 1.1
// loop drawing the same quads in the same headless context, frames of the two
// taken in turn. The engine's overhead is the ratio of the main thread's CPU
// time of the two at the same N (wall time hides it behind the rasteriser's
// threads).
#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/director/CCDirector.h"
#include "engine/nodes/CCScene.h"
#include "engine/platform/CCClock.h"
#include "engine/platform/headless/CCHeadlessGLView.h"
#include "engine/sprites/CCSprite.h"
#include "engine/sprites/CCSpriteQuad.h"
#include "engine/support/CCAutoreleasePool.h"
#include "engine/textures/CCTexture2D.h"

namespace {

constexpr int kWidth = 640, kHeight = 960, kSide = 64;

// One context, one texture for the whole run.
struct Stage {
    Stage() {
        std::string error;
        view = CCHeadlessGLView::create(kWidth, kHeight, 1.f, &error);
        if (!view) {
            std::fprintf(stderr, "no headless GL: %s\n", error.c_str());
            return;
        }
        CCDirector* director = CCDirector::sharedDirector();
        director->setClock(&clock);
        director->setOpenGLView(view);
        director->setProjection(kCCDirectorProjection2D);
        director->setDepthTest(false);
        // Half-transparent picture: every sprite really blends.
        std::vector<uint8_t> pixels(kSide * kSide * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            unsigned x = (i / 4) % kSide, y = (i / 4) / kSide;
            pixels[i] = uint8_t(x * 4), pixels[i + 1] = uint8_t(y * 4), pixels[i + 2] = 128,
            pixels[i + 3] = 160;
        }
        texture = new CCTexture2D();
        texture->initWithData(pixels.data(), kCCTexturePixelFormat_RGBA8888, kSide, kSide,
                              CCSize(kSide, kSide));
    }
    // The same scattered positions for both loops.
    static std::vector<CCPoint> positions(int count) {
        std::vector<CCPoint> out;
        uint32_t seed = 12345;
        auto next = [&seed](int range) {
            seed = seed * 1664525u + 1013904223u;
            return float((seed >> 8) % uint32_t(range));
        };
        for (int i = 0; i < count; ++i)
            out.emplace_back(next(kWidth), next(kHeight));
        return out;
    }

    CCHeadlessGLView* view = nullptr;
    CCTexture2D* texture = nullptr;
    CCManualClock clock;
};

Stage& stage() {
    static Stage s;
    return s;
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Wall and main-thread CPU time of a run of frames.
struct FrameTimes {
    double wall = 0, cpu = 0;
    template <typename Frame> void measure(Frame&& frame) {
        const double wallBefore = wallSeconds(), cpuBefore = threadCpuSeconds();
        frame();
        cpu += threadCpuSeconds() - cpuBefore;
        wall += wallSeconds() - wallBefore;
    }
};

// The engine's frames: a scene of N sprites run by the director.
void prepareEngineScene(Stage& s, int count) {
    CCScene* scene = CCScene::node();
    for (const CCPoint& p : Stage::positions(count)) {
        CCSprite* sprite = CCSprite::spriteWithTexture(s.texture);
        // Pictures from files are premultiplied; draw the way they do.
        sprite->setBlendFunc({CC_BLEND_SRC, CC_BLEND_DST});
        sprite->setPosition(p);
        scene->addChild(sprite);
    }
    CCDirector* director = CCDirector::sharedDirector();
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    director->mainLoop(); // switches to the scene
}

void engineFrame(Stage& s) {
    s.clock.advance(1.0 / 60);
    CCDirector::sharedDirector()->mainLoop();
    glFinish();
}

// The floor: the same quads, already placed, drawn by a plain GLES 1.1 loop.
std::vector<ccTexturedQuad> rawQuads(int count) {
    std::vector<ccTexturedQuad> quads;
    for (const CCPoint& p : Stage::positions(count)) {
        ccTexturedQuad quad{};
        ccSpriteQuadSetVertices(&quad, CCPoint(p.x - kSide / 2, p.y - kSide / 2), CCSize(kSide, kSide));
        ccSpriteQuadSetTexCoords(&quad, CCRect(0, 0, kSide, kSide), false, false, false, kSide, kSide);
        ccSpriteQuadSetColor(&quad, ccc4(255, 255, 255, 255));
        quads.push_back(quad);
    }
    return quads;
}

void rawFrame(Stage& s, const std::vector<ccTexturedQuad>& quads) {
    // The director's 2D projection is in place; its frame leaves these off.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindTexture(GL_TEXTURE_2D, s.texture->getName());
    constexpr GLsizei stride = sizeof(ccTexturedVertex);
    glClear(GL_COLOR_BUFFER_BIT);
    for (const ccTexturedQuad& quad : quads) {
        const char* base = reinterpret_cast<const char*>(&quad);
        glVertexPointer(3, GL_FLOAT, stride, base + offsetof(ccTexturedVertex, vertices));
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + offsetof(ccTexturedVertex, colors));
        glTexCoordPointer(2, GL_FLOAT, stride, base + offsetof(ccTexturedVertex, texCoords));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    s.view->swapBuffers();
    glFinish();
}

// One engine frame, then one raw frame, in turn, so both meet the same
// machine (other programs, clock changes). Per frame: engine_ms and raw_ms
// wall time, engine_cpu_ms and raw_cpu_ms the main thread's own CPU time (the
// rasteriser's threads are not in it), cpu_ratio the engine's CPU over the raw
// loop's: the engine's own overhead.
void BM_EngineBesideRaw(benchmark::State& state) {
    Stage& s = stage();
    if (!s.view) {
        state.SkipWithError("no headless GL context");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    prepareEngineScene(s, count);
    const std::vector<ccTexturedQuad> quads = rawQuads(count);
    FrameTimes engine, raw;
    for (auto _ : state) {
        engine.measure([&s] { engineFrame(s); });
        raw.measure([&s, &quads] { rawFrame(s, quads); });
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = engine.wall * 1e3 / frames;
    state.counters["engine_cpu_ms"] = engine.cpu * 1e3 / frames;
    state.counters["raw_ms"] = raw.wall * 1e3 / frames;
    state.counters["raw_cpu_ms"] = raw.cpu * 1e3 / frames;
    state.counters["cpu_ratio"] = raw.cpu > 0 ? engine.cpu / raw.cpu : 0;
}

} // namespace

BENCHMARK(BM_EngineBesideRaw)
    ->Arg(500)
    ->Arg(2000)
    ->Iterations(100)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
