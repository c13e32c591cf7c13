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
    destroy();
    m_nWidth = width;
    m_nHeight = height;

    glGenTextures(1, &m_uTexture);
    glBindTexture(GL_TEXTURE_2D, m_uTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);

    fb.genFramebuffers(1, &m_uFramebuffer);
    fb.bindFramebuffer(GL_FRAMEBUFFER_OES, m_uFramebuffer);
    fb.framebufferTexture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, m_uTexture, 0);
    fb.genRenderbuffers(1, &m_uDepthBuffer);
    fb.bindRenderbuffer(GL_RENDERBUFFER_OES, m_uDepthBuffer);
    fb.renderbufferStorage(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, width, height);
    fb.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                               m_uDepthBuffer);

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
    if (m_uFramebuffer)
        fb.deleteFramebuffers(1, &m_uFramebuffer);
    if (m_uTexture)
        glDeleteTextures(1, &m_uTexture);
    m_uDepthBuffer = m_uFramebuffer = m_uTexture = 0;
    m_nWidth = m_nHeight = 0;
}
