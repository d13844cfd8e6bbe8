// Linked into every program of the ThreadSanitizer build (and only there).
//
// Qt starts child processes (QProcess) with clone(CLONE_VM | CLONE_VFORK): the child runs in the
// parent's memory until it executes the new program. The ThreadSanitizer runtime of GCC 12 takes
// every clone for a fork and, in the child, resets its own state for a fresh process; in shared
// memory that is the parent's state. The parent then ignores its main thread's accesses and
// synchronisation from there on (every later hand-over from it shows as a race) and dies at its
// next thread start ("starting new threads after multi-threaded fork is not supported").
//
// This definition comes first for the whole process, Qt's call included: it starts such a child
// as a plain copy of the parent instead, which the runtime handles as the fork it takes it for.
// Qt's child code works either way (it reports a failed start through a pipe, not through the
// shared memory). Every other clone passes through unchanged.

#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) {
    va_list rest;
    va_start(rest, arg);
    pid_t* parentTid = va_arg(rest, pid_t*);
    void* tls = va_arg(rest, void*);
    pid_t* childTid = va_arg(rest, pid_t*);
    va_end(rest);
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    // The next definition is the sanitizer's own interception, which goes on to the C library.
    static const auto next = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    constexpr int kSharedUntilExec = CLONE_VM | CLONE_VFORK;
    if ((flags & kSharedUntilExec) == kSharedUntilExec && !(flags & CLONE_THREAD))
        flags &= ~kSharedUntilExec;
    return next(fn, stack, flags, arg, parentTid, tls, childTid);
}
