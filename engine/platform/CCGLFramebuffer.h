#pragma once
// The OES framebuffer-object calls. The system's GLES 1.1 library does not
// export them, so the backend that makes the context looks them up from the
// platform (eglGetProcAddress) and installs them here; engine code that draws
// into its own framebuffer (the render texture) calls them through this table.
#include <GLES/gl.h>
#include <GLES/glext.h>

struct CCGLFramebufferFunctions {
    PFNGLGENFRAMEBUFFERSOESPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSOESPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFEROESPROC bindFramebuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSOESPROC checkFramebufferStatus = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFEROESPROC framebufferRenderbuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DOESPROC framebufferTexture2D = nullptr;
    PFNGLGENRENDERBUFFERSOESPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSOESPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFEROESPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEOESPROC renderbufferStorage = nullptr;

    // True when every call was found.
    bool complete() const;
};

// The installed table; all null before a backend made a context.
const CCGLFramebufferFunctions& ccGLFramebuffer();

// Looks every call up with `lookup` (a platform's get-proc-address) and
// installs the table; false (and an unchanged table) when one is missing.
bool ccGLLoadFramebufferFunctions(void* (*lookup)(const char* name));
