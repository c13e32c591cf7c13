#include "common/widgets/StretchStrip.h"

#include <GLES/gl.h>

#include "engine/support/ccTypes.h"
#include "engine/textures/CCTexture2D.h"

void StretchStrip::draw(CCTexture2D* texture, bool nearest) const {
    if (!texture)
        return;
    // Texture coordinates are fractions of the picture; a texture padded to a
    // power of two holds the picture in its lower part.
    StretchVertex scaled[8];
    for (int i = 0; i < 8; ++i) {
        scaled[i] = vertices[i];
        scaled[i].u = texture->glS(scaled[i].u * texture->getMaxS());
        scaled[i].v = texture->glT(scaled[i].v * texture->getMaxT());
    }
    glBindTexture(GL_TEXTURE_2D, texture->getName());
    if (nearest) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const char* base = reinterpret_cast<const char*>(scaled);
    glVertexPointer(3, GL_FLOAT, sizeof(StretchVertex), base + offsetof(StretchVertex, x));
    glColorPointer(4, GL_FLOAT, sizeof(StretchVertex), base + offsetof(StretchVertex, r));
    glTexCoordPointer(2, GL_FLOAT, sizeof(StretchVertex), base + offsetof(StretchVertex, u));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 8);
    // The texture may be a page shared with other pictures: leave it linear.
    if (nearest) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    glBlendFunc(CC_BLEND_SRC, CC_BLEND_DST);
}
