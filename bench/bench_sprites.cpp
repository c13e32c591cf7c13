// Frame time of a 640 x 960 scene of N blended 64 x 64 sprites drawn by the
// engine (director, node visits, one draw per sprite), beside a plain GLES 1.1
// loop drawing the same quads in the same headless context. The engine's
// overhead is the ratio of the two at the same N.
#include <GLES/gl.h>
#include <benchmark/benchmark.h>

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

void BM_EngineSprites(benchmark::State& state) {
    Stage& s = stage();
    if (!s.view) {
        state.SkipWithError("no headless GL context");
        return;
    }
    CCScene* scene = CCScene::node();
    for (const CCPoint& p : Stage::positions(int(state.range(0)))) {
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
    for (auto _ : state) {
        s.clock.advance(1.0 / 60);
        director->mainLoop();
        glFinish();
    }
}

void BM_PlainGLQuads(benchmark::State& state) {
    Stage& s = stage();
    if (!s.view) {
        state.SkipWithError("no headless GL context");
        return;
    }
    std::vector<ccTexturedQuad> quads;
    for (const CCPoint& p : Stage::positions(int(state.range(0)))) {
        ccTexturedQuad quad{};
        ccSpriteQuadSetVertices(&quad, CCPoint(p.x - kSide / 2, p.y - kSide / 2), CCSize(kSide, kSide));
        ccSpriteQuadSetTexCoords(&quad, CCRect(0, 0, kSide, kSide), false, false, false, kSide, kSide);
        ccSpriteQuadSetColor(&quad, ccc4(255, 255, 255, 255));
        quads.push_back(quad);
    }
    // The director's 2D projection is still in place.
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
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        for (const ccTexturedQuad& quad : quads) {
            const char* base = reinterpret_cast<const char*>(&quad);
            glVertexPointer(3, GL_FLOAT, stride, base + offsetof(ccTexturedVertex, vertices));
            glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + offsetof(ccTexturedVertex, colors));
            glTexCoordPointer(2, GL_FLOAT, stride, base + offsetof(ccTexturedVertex, texCoords));
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        s.view->swapBuffers();
        glFinish();
    }
}

} // namespace

BENCHMARK(BM_EngineSprites)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainGLQuads)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
