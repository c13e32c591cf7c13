/*
 * Makes, binds and deletes a framebuffer object with separate colour and depth renderbuffers,
 * through the OES calls that ccGLFramebuffer() supplies. A build drops the previous names, creates
 * and attaches both buffers, and sets the viewport once GL reports the result complete. The three
 * GL names and the size are all the state kept, and a framebuffer name of zero stands for not
 * built.
 */
#include "engine/platform/CCOffscreenFrame.h"

#include <cstdio>

#include "engine/platform/CCGLFramebuffer.h"

namespace {
void fail(std::string* error, const std::string& text) {
    if (error)
        *error = text;
}
} // namespace

bool CCOffscreenFrame::build(int width, int height, std::string* error) {
    const CCGLFramebufferFunctions& fb = ccGLFramebuffer();
    if (!fb.complete()) {
        fail(error, "frame: the OES framebuffer functions are missing");
        return false;
    }
    // Deletes the names of an earlier build, which the calls below would overwrite and lose. On a
    // first build they are all zero, so nothing is deleted.
    destroy();
    m_nWidth = width;
    m_nHeight = height;

    fb.genFramebuffers(1, &m_uFramebuffer);
    fb.bindFramebuffer(GL_FRAMEBUFFER_OES, m_uFramebuffer);
    fb.genRenderbuffers(1, &m_uColorBuffer);
    fb.bindRenderbuffer(GL_RENDERBUFFER_OES, m_uColorBuffer);
    fb.renderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, width, height);
    fb.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                               m_uColorBuffer);
    fb.genRenderbuffers(1, &m_uDepthBuffer);
    fb.bindRenderbuffer(GL_RENDERBUFFER_OES, m_uDepthBuffer);
    fb.renderbufferStorage(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, width, height);
    fb.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                               m_uDepthBuffer);
    // Leaves the colour buffer, not the depth buffer, as the current renderbuffer; the attachments
    // made above do not change.
    fb.bindRenderbuffer(GL_RENDERBUFFER_OES, m_uColorBuffer);

    const GLenum status = fb.checkFramebufferStatus(GL_FRAMEBUFFER_OES);
    if (status != GL_FRAMEBUFFER_COMPLETE_OES) {
        char code[16];
        std::snprintf(code, sizeof(code), "0x%04X", status);
        fail(error, "frame: the framebuffer of " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels is not complete (status " + code + ")");
        return false;
    }
    glViewport(0, 0, width, height);
    return true;
}

void CCOffscreenFrame::bind() const {
    if (m_uFramebuffer)
        ccGLFramebuffer().bindFramebuffer(GL_FRAMEBUFFER_OES, m_uFramebuffer);
}

void CCOffscreenFrame::destroy() {
    const CCGLFramebufferFunctions& fb = ccGLFramebuffer();
    if (!fb.complete())
        return;
    if (m_uDepthBuffer)
        fb.deleteRenderbuffers(1, &m_uDepthBuffer);
    if (m_uColorBuffer)
        fb.deleteRenderbuffers(1, &m_uColorBuffer);
    if (m_uFramebuffer)
        fb.deleteFramebuffers(1, &m_uFramebuffer);
    // With the names at zero, a second destroy() deletes nothing and bind() does nothing.
    m_uDepthBuffer = m_uColorBuffer = m_uFramebuffer = 0;
    m_nWidth = m_nHeight = 0;
}
