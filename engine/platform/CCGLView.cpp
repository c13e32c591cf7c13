/*
 * Implements the parts of a view that need nothing but GL: integer viewport and scissor boxes,
 * frame readback and the delayed screenshot. A requested path waits in the view until the backend
 * calls writePendingCapture, which reads the frame through readPixels and hands it to the PNG
 * writer. The view's context must be current for these GL calls.
 */
#include "engine/platform/CCGLView.h"

#include <GLES/gl.h>

#include <algorithm>
#include <string>

#include "engine/platform/CCFramePNG.h"
#include "engine/support/CCLog.h"

uint32_t CCFramePixels::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    // Red lands in the top byte and alpha in the lowest, so opaque red is 0xFF0000FF.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void CCGLView::setViewPortInPoints(float x, float y, float w, float h) {
    glViewport(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(w),
               static_cast<GLsizei>(h));
}

void CCGLView::setScissorInPoints(float x, float y, float w, float h) {
    glScissor(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(w), static_cast<GLsizei>(h));
}

void CCGLView::writePendingCapture() {
    if (m_sCapturePath.empty())
        return;
    std::string path;
    // Taking the path out first ends the request, so a failed capture is logged once and not tried
    // again on the next frame.
    path.swap(m_sCapturePath);
    CCFramePixels frame;
    std::string error;
    if (!readPixels(&frame) || !ccSaveFramePNG(frame, path, &error))
        CCLOGERROR("the frame could not be captured to '%s' %s", path.c_str(), error.c_str());
}

bool CCGLView::readPixels(CCFramePixels* out) {
    if (!out)
        return false;
    CCSize size = getFrameSize();
    float scale = getContentScaleFactor();
    int w = static_cast<int>(size.width * scale);
    int h = static_cast<int>(size.height * scale);
    if (w <= 0 || h <= 0)
        return false;

    // Read straight into the picture and turn it upside down in place: a
    // second frame-sized copy would stand beside it for nothing.
    out->rgba.resize(static_cast<size_t>(w) * h * 4);
    // Rows must follow each other without padding, as the buffer size and the row swap below
    // assume.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out->rgba.data());
    if (glGetError() != GL_NO_ERROR)
        return false;

    // GL counts rows from the bottom; pictures are stored from the top.
    out->width = w;
    out->height = h;
    const size_t row = static_cast<size_t>(w) * 4;
    // Each row trades places with its mirror: with h = 5, rows 0 and 4 then 1 and 3 swap, and row
    // 2 stays.
    for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(&out->rgba[static_cast<size_t>(y) * row],
                         &out->rgba[static_cast<size_t>(y + 1) * row],
                         &out->rgba[static_cast<size_t>(h - 1 - y) * row]);
    return true;
}
