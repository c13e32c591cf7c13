/*
 * Packs small pictures onto shared page textures and gives their room back. A picture goes to the
 * first open page whose packer finds a cell for it, or to a new page, and is uploaded there with a
 * border of repeated edge pixels. The list of living pages is shared by placing, freeing and
 * closing; a page leaves it, and is deleted, when its packer becomes empty.
 */
#include "engine/textures/CCTexturePage.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Every page alive; place passes over the closed ones.
std::vector<CCTexturePage*>& pages() {
    static std::vector<CCTexturePage*> all;
    return all;
}

// The padded w x h picture with a one-pixel border repeating its edge pixels.
std::unique_ptr<unsigned char[]> withGutter(const unsigned char* rgba, unsigned int w, unsigned int h) {
    // Row y of the cell copies picture row clamp(y, 1, h) - 1: with h = 3 the five rows come from
    // 0, 0, 1, 2, 2. Within a row the first and last pixels are doubled, so A B becomes A A B B.
    const size_t cellW = w + 2, cellH = h + 2;
    std::unique_ptr<unsigned char[]> cell(new unsigned char[cellW * cellH * 4]);
    for (size_t y = 0; y < cellH; ++y) {
        const size_t from = std::clamp<size_t>(y, 1, h) - 1;
        const unsigned char* src = rgba + from * w * 4;
        unsigned char* dst = cell.get() + y * cellW * 4;
        std::memcpy(dst, src, 4);
        std::memcpy(dst + 4, src, static_cast<size_t>(w) * 4);
        std::memcpy(dst + (cellW - 1) * 4, src + (w - 1) * 4, 4);
    }
    return cell;
}

} // namespace

CCTexturePage::CCTexturePage() : m_packer(kSide) {
    GLuint name = 0;
    glGenTextures(1, &name);
    m_name = name;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Null pixels reserve the storage without filling it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

CCTexturePage::~CCTexturePage() {
    // On a closed page the name belonged to a lost context and could now denote another texture.
    if (!m_closed) {
        GLuint name = m_name;
        glDeleteTextures(1, &name);
    }
}

void CCTexturePage::closePages() {
    for (CCTexturePage* page : pages())
        page->m_closed = true;
}

unsigned int CCTexturePage::pageCount() {
    return static_cast<unsigned int>(pages().size());
}

CCTexturePage::Place CCTexturePage::place(const unsigned char* rgba, unsigned int w, unsigned int h) {
    Place placed;
    if (!rgba || !w || !h || w > kMaxPictureSide || h > kMaxPictureSide)
        return placed;
    unsigned int x = 0, y = 0;
    for (CCTexturePage* page : pages())
        if (!page->m_closed && page->m_packer.place(w + 2, h + 2, &x, &y)) {
            placed.page = page;
            break;
        }
    // The new page joins the list only after the picture fits; an empty one would stay there, as
    // pages are deleted when a picture is freed.
    if (!placed.page) {
        auto* page = new CCTexturePage();
        if (!page->m_packer.place(w + 2, h + 2, &x, &y)) {
            delete page;
            return placed;
        }
        pages().push_back(page);
        placed.page = page;
    }
    const std::unique_ptr<unsigned char[]> cell = withGutter(rgba, w, h);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, placed.page->m_name);
    glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(x), static_cast<GLint>(y),
                    static_cast<GLsizei>(w + 2), static_cast<GLsizei>(h + 2), GL_RGBA, GL_UNSIGNED_BYTE,
                    cell.get());
    // Skips the gutter: a cell at 0, 0 gives the place 1, 1.
    placed.x = x + 1;
    placed.y = y + 1;
    return placed;
}

void CCTexturePage::free(const Place& place) {
    CCTexturePage* page = place.page;
    // A placed picture has x and y of at least 1, so a zero is turned away before the subtraction
    // wraps.
    if (!page || !place.x || !place.y || !page->m_packer.free(place.x - 1, place.y - 1))
        return;
    if (!page->m_packer.empty())
        return;
    auto& open = pages();
    // Unlisted before deletion so that place cannot meet a dead page.
    open.erase(std::remove(open.begin(), open.end(), page), open.end());
    delete page;
}
