#include "LazyResolver.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// NAME is null when the library itself cannot be opened.
[[noreturn]] void fail(const SWLazyLibrary& library, const char* name) {
    const char* reason = dlerror();
    if (!reason) reason = "no reason given";
    const char* failure = library.failure ? library.failure : "The program cannot go on";
    if (name)
        std::fprintf(stderr, "%s: the library %s has no function %s (%s)\n", failure, library.soname, name, reason);
    else
        std::fprintf(stderr, "%s: the library %s cannot be loaded (%s)\n", failure, library.soname, reason);
    std::abort();
}

}  // namespace

extern "C" void* sw_lazy_resolve(SWLazyLibrary* library, std::size_t index) {
    // One resolve at a time. The loader is safe from any thread on its own,
    // but its lock is one the thread sanitizer cannot see, so two threads
    // opening libraries at once (the fonts being prepared in the background
    // while the first screen is built) would look like a race; a lock of
    // ours orders them where it can see. Recursive, in case a library's
    // constructor ever draws through a stub.
    static std::recursive_mutex opening;
    std::lock_guard lock(opening);
    void* handle = __atomic_load_n(&library->handle, __ATOMIC_ACQUIRE);
    if (!handle) {
        handle = dlopen(library->soname, RTLD_NOW | RTLD_GLOBAL);
        if (!handle) fail(*library, nullptr);
        __atomic_store_n(&library->handle, handle, __ATOMIC_RELEASE);
    }
    const char* name = library->names + library->offsets[index];
    void* function = dlsym(handle, name);
    if (!function) fail(*library, name);
    __atomic_store_n(&library->slots[index], function, __ATOMIC_RELEASE);
    return function;
}
