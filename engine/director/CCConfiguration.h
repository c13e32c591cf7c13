#pragma once
// What the GL implementation supports, probed once from the current context the
// first time textures or the render texture ask.
#include <string>

#include "engine/support/CCObject.h"

class CCConfiguration : public CCObject {
public:
    // The instance; probes the current context on the first call that finds one.
    static CCConfiguration* sharedConfiguration();

    // 1 for OpenGL ES 1.0, 2 for 1.1, 3 for 2.0, else 0; read from GL_VERSION.
    int getGlesVersion() const;
    int getMaxTextureSize() const { return m_nMaxTextureSize; }
    int getMaxModelviewStackDepth() const { return m_nMaxModelviewStackDepth; }
    bool isSupportsPVRTC() const { return m_bSupportsPVRTC; }
    bool isSupportsNPOT() const { return m_bSupportsNPOT; }
    // Textures of any size with edge clamping and no mipmaps: the limited
    // extension above or a full one (Mesa names GL_OES_texture_npot).
    bool isSupportsAnySizeTextures() const { return m_bSupportsAnySizeTextures; }
    bool isSupportsBGRA8888() const { return m_bSupportsBGRA8888; }
    bool isSupportsDiscardFramebuffer() const { return m_bSupportsDiscardFramebuffer; }
    bool isInitialized() const { return m_bInitialized; }
    // Whether the extension text names the extension.
    bool checkForGLExtension(const std::string& name) const;

private:
    CCConfiguration() = default;
    bool init();

    int m_nMaxTextureSize = 0;
    int m_nMaxModelviewStackDepth = 0;
    bool m_bSupportsPVRTC = false;
    bool m_bSupportsNPOT = false;
    bool m_bSupportsAnySizeTextures = false;
    bool m_bSupportsBGRA8888 = false;
    bool m_bSupportsDiscardFramebuffer = false;
    bool m_bInitialized = false;
    std::string m_sGLExtensions;
};

// The version code of a GL_VERSION text: the number after "OpenGL ES" (and an
// optional profile such as "-CM"), 1.0 -> 1, 1.1 -> 2, 2.0 -> 3, else 0.
int ccGlesVersionFromText(const char* versionText);
