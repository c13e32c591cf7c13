/*
 * Keeps a stack of clip boxes and makes the GL scissor follow its top. Opening a clip cuts its box
 * to the one on top, pushes the result and applies it; closing pops it and applies the box below,
 * or turns the test off. The destructor pops the last entry without checking whose it is, so clips
 * must end in the reverse order of their opening, as scoped locals do.
 */
#include "common/widgets/ScissorClip.h"

#include <GLES/gl.h>

#include <algorithm>
#include <vector>

#include "engine/director/CCDirector.h"
#include "engine/nodes/CCNode.h"
#include "engine/platform/CCGLView.h"

namespace {

// The boxes of the clips open now, outermost first.
std::vector<CCRect>& openBoxes() {
    static std::vector<CCRect> boxes;
    return boxes;
}

void applyBox(const CCRect& box) {
    if (CCGLView* view = CCDirector::sharedDirector()->getOpenGLView())
        view->setScissorInPoints(box.origin.x, box.origin.y, box.size.width, box.size.height);
    else
        glScissor(GLint(box.origin.x), GLint(box.origin.y), GLsizei(box.size.width),
                  GLsizei(box.size.height));
}

} // namespace

ScissorClip::ScissorClip(float x0, float y0, float x1, float y1) {
    float left = std::min(x0, x1), right = std::max(x0, x1);
    float bottom = std::min(y0, y1), top = std::max(y0, y1);
    std::vector<CCRect>& boxes = openBoxes();
    // The top box has already been cut to those beneath it, so intersecting with it alone covers
    // the whole nest.
    if (!boxes.empty()) {
        const CCRect& outer = boxes.back();
        left = std::max(left, outer.origin.x);
        bottom = std::max(bottom, outer.origin.y);
        right = std::min(right, outer.origin.x + outer.size.width);
        top = std::min(top, outer.origin.y + outer.size.height);
    }
    // Boxes that do not meet give a zero size, not a negative one, which glScissor rejects: outer
    // x 0 to 100 with inner 150 to 200 gives left 150, right 100, width 0. The empty box is still
    // pushed, so the destructor has its own entry to pop.
    CCRect box(left, bottom, std::max(0.f, right - left), std::max(0.f, top - bottom));
    boxes.push_back(box);
    glEnable(GL_SCISSOR_TEST);
    applyBox(box);
}

ScissorClip::~ScissorClip() {
    std::vector<CCRect>& boxes = openBoxes();
    boxes.pop_back();
    if (boxes.empty())
        glDisable(GL_SCISSOR_TEST);
    else
        applyBox(boxes.back());
}

CCRect ScissorClip::currentBox() {
    return openBoxes().empty() ? CCRect() : openBoxes().back();
}

int ScissorClip::depth() {
    return static_cast<int>(openBoxes().size());
}

void ScissorClip::nodeBox(CCNode* node, float* x0, float* y0, float* x1, float* y1) {
    const float scale = CC_CONTENT_SCALE_FACTOR();
    CCPoint first = node->convertToWorldSpace(CCPoint(0, 0));
    const CCSize& size = node->getContentSize();
    CCPoint second = node->convertToWorldSpace(CCPoint(size.width, size.height));
    *x0 = first.x * scale;
    *y0 = first.y * scale;
    *x1 = second.x * scale;
    *y1 = second.y * scale;
}
