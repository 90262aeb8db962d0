// The run-time half of the lazy stubs (lazy-stubs.py): what a library's
// stubs hand the resolver, and the resolver itself.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// One library's stubs, laid out by the generated assembly.
struct SWLazyLibrary {
    const char* soname;
    const char* names;              // the functions' names, one after the other
    const std::uint32_t* offsets;   // where each name starts in names
    void** slots;                   // each function's slot: its entry, then the function
    std::size_t count;
    void* handle;                   // the opened library, once opened (never closed)
    const char* failure;            // what the program cannot do without it ("The screen cannot be drawn")
};

// The function INDEX of LIBRARY: the library is opened by its soname the
// first time (once for all threads, with its symbols global, looked up in
// the system's library folders), the function looked up and written into
// its slot. A library or a function that cannot be found is told on stderr,
// after the library's failure text, and the program aborts: the call cannot
// be made.
void* sw_lazy_resolve(SWLazyLibrary* library, std::size_t index);
}
