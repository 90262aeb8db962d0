#include "LazyResolver.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

// NAME is null when the library itself cannot be opened.
[[noreturn]] void fail(const char* soname, const char* name) {
    const char* reason = dlerror();
    if (!reason) reason = "no reason given";
    if (name)
        std::fprintf(stderr, "The screen cannot be drawn: the library %s has no function %s (%s)\n", soname, name,
                     reason);
    else
        std::fprintf(stderr, "The screen cannot be drawn: the library %s cannot be loaded (%s)\n", soname, reason);
    std::abort();
}

}  // namespace

extern "C" void* sw_lazy_resolve(SWLazyLibrary* library, std::size_t index) {
    // Two threads may open the library at once: the loader opens it once and
    // counts both; it is never closed, so the count does not matter.
    void* handle = __atomic_load_n(&library->handle, __ATOMIC_ACQUIRE);
    if (!handle) {
        handle = dlopen(library->soname, RTLD_NOW | RTLD_GLOBAL);
        if (!handle) fail(library->soname, nullptr);
        __atomic_store_n(&library->handle, handle, __ATOMIC_RELEASE);
    }
    const char* name = library->names + library->offsets[index];
    void* function = dlsym(handle, name);
    if (!function) fail(library->soname, name);
    __atomic_store_n(&library->slots[index], function, __ATOMIC_RELEASE);
    return function;
}
