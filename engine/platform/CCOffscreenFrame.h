#pragma once
// The framebuffer every view draws its frames into, whichever backend shows
// them: a framebuffer object of the frame's size in pixels with an RGBA8
// colour buffer and a 16-bit depth buffer. The headless view reads frames back
// from it; a window copies it into a texture and draws that into the window,
// scaled to fit, so a window shows exactly the pixels a headless run of the
// same scene draws. (The colour is a renderbuffer, not a texture, so that no
// texture name of the engine's, deleted late, can take the frame with it.)
//
// GL names belong to the context that was current at build(); the owner calls
// build() and destroy() with that context current (a destroyed context takes
// the names with it, so the destructor makes no GL call). Main thread only.
#include <string>

class CCOffscreenFrame {
public:
    CCOffscreenFrame() = default;
    CCOffscreenFrame(const CCOffscreenFrame&) = delete;
    CCOffscreenFrame& operator=(const CCOffscreenFrame&) = delete;

    // Makes (or remakes) the framebuffer at width x height pixels, binds it and
    // sets the viewport to it. False with *error saying why when the OES
    // framebuffer calls are missing or the framebuffer is not complete.
    bool build(int width, int height, std::string* error);
    // Binds it as the framebuffer drawn into; nothing when not built.
    void bind() const;
    // Deletes the GL names (the context that made them must be current).
    void destroy();

    bool isBuilt() const { return m_uFramebuffer != 0; }
    int width() const { return m_nWidth; }
    int height() const { return m_nHeight; }

private:
    unsigned int m_uFramebuffer = 0;
    unsigned int m_uColorBuffer = 0;
    unsigned int m_uDepthBuffer = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
