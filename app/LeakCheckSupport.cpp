// Sanitizer builds only. Mesa unloads its driver when the last EGL display
// goes, and the few bytes the driver keeps for the life of the process then
// show up with no module name, where no suppression can match them. Pinning
// the driver in memory keeps the names (tests/lsan.supp lists them).
#include <dlfcn.h>

namespace {

__attribute__((constructor)) void keepGLDriverLoaded() {
    dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    dlopen(QM_DRI_DRIVER, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}

} // namespace
