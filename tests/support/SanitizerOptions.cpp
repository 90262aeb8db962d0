// Options of the sanitizers that every test program carries (this file is
// linked into each of them).

#if defined(__SANITIZE_THREAD__)
// The thread sanitizer sees only what was built with it: cairo hands its
// objects between threads through pools guarded by atomic operations of its
// own, which the sanitizer cannot see, so the reuse of such an object by
// another thread looks like a race. Pango starts fontconfig on a thread of
// its own and waits for it with GLib's futex-based locks, as unseen: the
// main thread's first look at the fonts afterwards looks like a race too.
extern "C" const char* __tsan_default_suppressions() { return "race:libcairo.so\nrace:libfontconfig.so\n"; }
#endif
