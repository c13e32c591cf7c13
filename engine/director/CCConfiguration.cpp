/*
 * Probes the current GL context once and keeps its limits and extension flags for later callers.
 * sharedConfiguration repeats the probe on each call until a context answers, and the registered
 * purge clears the flag so that the next call probes again. The version is not stored:
 * getGlesVersion asks GL each time and leaves the reading to a parser that needs no context.
 */
#include "engine/director/CCConfiguration.h"
#include "engine/support/CCWorldReset.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cctype>
#include <cstring>

CCConfiguration* CCConfiguration::sharedConfiguration() {
    static CCConfiguration* s_configuration = [] {
        // The next context may differ: its limits are read again.
        ccRegisterWorldPurge("CCConfiguration", kCCPurgeEngine + 80,
                             [] { sharedConfiguration()->m_bInitialized = false; });
        return new CCConfiguration();
    }();
    if (!s_configuration->m_bInitialized)
        s_configuration->init();
    return s_configuration;
}

bool CCConfiguration::init() {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Without a current context GL answers nothing; ask again next time.
    if (!extensions)
        return false;
    // The text has to be stored before the checks below, which search this member and not GL.
    m_sGLExtensions = extensions;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_nMaxTextureSize);
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &m_nMaxModelviewStackDepth);
    m_bSupportsPVRTC = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
    m_bSupportsNPOT = checkForGLExtension("GL_APPLE_texture_2D_limited_npot");
    m_bSupportsAnySizeTextures = m_bSupportsNPOT || checkForGLExtension("GL_OES_texture_npot") ||
                                 checkForGLExtension("GL_ARB_texture_non_power_of_two");
    m_bSupportsBGRA8888 = checkForGLExtension("GL_IMG_texture_format_BGRA888");
    m_bSupportsDiscardFramebuffer = checkForGLExtension("GL_EXT_discard_framebuffer");
    // Set last, so a probe that found no context leaves the flag false and is repeated.
    m_bInitialized = true;
    return true;
}

bool CCConfiguration::checkForGLExtension(const std::string& name) const {
    return m_sGLExtensions.find(name) != std::string::npos;
}

int CCConfiguration::getGlesVersion() const {
    return ccGlesVersionFromText(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
}

int ccGlesVersionFromText(const char* text) {
    // "OpenGL ES-CM 1.1 Mesa 21.1.0": the version is the number right after the
    // prefix; a "1.0" further on belongs to the vendor's own version.
    static const char kPrefix[] = "OpenGL ES";
    if (!text || std::strncmp(text, kPrefix, sizeof(kPrefix) - 1) != 0)
        return 0;
    const char* p = text + sizeof(kPrefix) - 1;
    // Steps over a profile such as "-CM"; "OpenGL ES 2.0" has none and goes straight to the space.
    if (*p == '-') {
        ++p;
        while (std::isalpha(static_cast<unsigned char>(*p)))
            ++p;
    }
    if (*p != ' ')
        return 0;
    while (*p == ' ')
        ++p;
    int major = 0, minor = 0;
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return 0;
    // Capped so that an absurd digit string cannot overflow.
    while (std::isdigit(static_cast<unsigned char>(*p)))
        major = std::min(major * 10 + (*p++ - '0'), 10000);
    // A digit must follow the dot, so "1." gives 0; p[1] is at worst the terminator.
    if (*p != '.' || !std::isdigit(static_cast<unsigned char>(p[1])))
        return 0;
    ++p;
    while (std::isdigit(static_cast<unsigned char>(*p)))
        minor = std::min(minor * 10 + (*p++ - '0'), 10000);
    // Both parts must match exactly: "1.10" reads as minor 10 and gives 0, as does "3.0".
    if (major == 1 && minor == 0)
        return 1;
    if (major == 1 && minor == 1)
        return 2;
    if (major == 2 && minor == 0)
        return 3;
    return 0;
}
