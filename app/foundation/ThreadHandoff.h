#pragma once

// Orderings that a library provides out of ThreadSanitizer's sight. Qt's event queue and
// similar hand-offs lock with code that was not built with the sanitizer, so it cannot see that
// what one thread did before handing an object over happens before what another thread does
// after receiving it. These two calls say so, keyed by the object handed over. Elsewhere they
// do nothing.

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>

// Exported by the runtime, not declared by its header.
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

namespace stelvane {

// Before handing `token` to another thread.
inline void handingOver([[maybe_unused]] const void* token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void*>(token));
#endif
}

// After receiving `token` from another thread; harmless for a token never handed over.
inline void receivedFrom([[maybe_unused]] const void* token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void*>(token));
#endif
}

// While it lives, the sanitizer records none of this thread's reads and writes: for the memory
// that Qt fills as it queues a call, after the hand-off of what the call carries and before
// the post that orders it.
class UnseenBySanitizer {
public:
    UnseenBySanitizer()
    {
#if defined(__SANITIZE_THREAD__)
        __tsan_ignore_thread_begin();
#endif
    }
    ~UnseenBySanitizer()
    {
#if defined(__SANITIZE_THREAD__)
        __tsan_ignore_thread_end();
#endif
    }
    UnseenBySanitizer(const UnseenBySanitizer&) = delete;
    UnseenBySanitizer& operator=(const UnseenBySanitizer&) = delete;
};

} // namespace stelvane
