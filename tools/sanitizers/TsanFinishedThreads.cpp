// Linked into every program of the ThreadSanitizer build (and only there).
//
// Qt's own threads (the QML engine's loader thread, the threads of Qt's pool) are detached, and Qt
// waits for their end with its own lock, which the runtime cannot see. So once such a thread has
// finished, nothing in the runtime's sight orders what it did before the static destructors that
// run at exit: a destructor freeing what the thread read (the registry of compiled QML files that
// qmlcachegen writes into each QML module, which the loader thread looks files up in) shows as a
// race, often with neither side's stack left to name.
//
// Every thread started through this definition releases a mark of its own when its function
// returns, and a handler at exit acquires them before the destructors run: a finished thread's work comes
// before the destructors, as a join of it would tell the runtime. A thread still running at exit
// has released nothing yet, so a race between it and the destructors is still reported.

#include <dlfcn.h>
#include <pthread.h>

#include <cstdlib>

extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);

namespace {

char finishedThreads;

struct ThreadStart {
    void* (*routine)(void*);
    void* argument;
};

void* runThread(void* raw) {
    const ThreadStart start = *static_cast<ThreadStart*>(raw);
    delete static_cast<ThreadStart*>(raw);
    void* const result = start.routine(start.argument);
    __tsan_release(&finishedThreads);
    return result;
}

void acquireFinishedThreads() {
    __tsan_acquire(&finishedThreads);
}

} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    // The next definition is the sanitizer's own interception, which goes on to the C library.
    static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    // Handlers run at exit in the reverse order of their registration, so registered again at
    // every thread start, the acquisition runs before the destructors of every static made
    // before the last thread started (Qt makes many of its own on first use, the QML engine's
    // among them).
    std::atexit(acquireFinishedThreads);
    auto* start = new ThreadStart{routine, argument};
    const int result = next(thread, attributes, runThread, start);
    if (result != 0)
        delete start;
    return result;
}
