/*
 * Keeps one process-wide table of framebuffer calls. The loader fills a local table and copies it
 * over the shared one only when each lookup has succeeded, so a failed load leaves the earlier
 * table in use.
 */
#include "engine/platform/CCGLFramebuffer.h"

namespace {
CCGLFramebufferFunctions s_functions;

// F is deduced from the slot, so the untyped address is cast to that member's own function type.
template <class F> bool load(F* slot, void* (*lookup)(const char*), const char* name) {
    *slot = reinterpret_cast<F>(lookup(name));
    return *slot != nullptr;
}
} // namespace

bool CCGLFramebufferFunctions::complete() const {
    return genFramebuffers && deleteFramebuffers && bindFramebuffer && checkFramebufferStatus &&
           framebufferRenderbuffer && framebufferTexture2D && genRenderbuffers && deleteRenderbuffers &&
           bindRenderbuffer && renderbufferStorage;
}

const CCGLFramebufferFunctions& ccGLFramebuffer() {
    return s_functions;
}

bool ccGLLoadFramebufferFunctions(void* (*lookup)(const char* name)) {
    if (!lookup)
        return false;
    CCGLFramebufferFunctions f;
    // The chain stops at the first name that is not found; the slots after it stay null in f,
    // which is then dropped.
    bool ok = load(&f.genFramebuffers, lookup, "glGenFramebuffersOES") &&
              load(&f.deleteFramebuffers, lookup, "glDeleteFramebuffersOES") &&
              load(&f.bindFramebuffer, lookup, "glBindFramebufferOES") &&
              load(&f.checkFramebufferStatus, lookup, "glCheckFramebufferStatusOES") &&
              load(&f.framebufferRenderbuffer, lookup, "glFramebufferRenderbufferOES") &&
              load(&f.framebufferTexture2D, lookup, "glFramebufferTexture2DOES") &&
              load(&f.genRenderbuffers, lookup, "glGenRenderbuffersOES") &&
              load(&f.deleteRenderbuffers, lookup, "glDeleteRenderbuffersOES") &&
              load(&f.bindRenderbuffer, lookup, "glBindRenderbufferOES") &&
              load(&f.renderbufferStorage, lookup, "glRenderbufferStorageOES");
    if (ok)
        s_functions = f;
    return ok;
}
