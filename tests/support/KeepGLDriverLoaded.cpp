// Leak checking in the tests needs to see who allocated what. Mesa unloads its
// driver when the last EGL display goes, and the few bytes the driver keeps
// for the life of the process then show up with no module name, where no
// suppression can match them. Pinning the driver in memory keeps the names.
#include <dlfcn.h>

namespace {

__attribute__((constructor)) void keepGLDriverLoaded() {
    dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
#ifdef QM_TEST_DRI_DRIVER
    dlopen(QM_TEST_DRI_DRIVER, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
#endif
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer finds the thread storage of a library loaded at run
// time by guessing its start from the memory just before it. For LLVM (which
// the GL driver loads) the guess now and then lands on garbage, and the leak
// checker then crashes at exit after every test passed ("DTLS ... at 0xda0",
// "Tracer caught signal 11"), window programs included. Untracked, those
// blocks are simply not scanned; nothing of ours lives there.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif
