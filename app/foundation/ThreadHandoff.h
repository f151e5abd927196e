#pragma once

// Orderings that a library provides out of ThreadSanitizer's sight. Qt's event queue and
// similar hand-offs lock with code that was not built with the sanitizer, so it cannot see that
// what one thread did before handing an object over happens before what another thread does
// after receiving it. These two calls say so, keyed by the object handed over. Elsewhere they
// do nothing.

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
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

} // namespace stelvane
