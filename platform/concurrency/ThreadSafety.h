#pragma once

// Locking rules written as annotations that clang's thread-safety analysis checks
// (-Wthread-safety in the clang build): a field GUARDED_BY a mutex is touched only with
// it held, a function that REQUIRES it is called with it held, one that EXCLUDES it
// without. Only Mutex and RecursiveMutex (with MutexLocker) carry the capability:
// std::mutex does not, so a lock through it goes unseen. Other compilers ignore them.

#if defined(__clang__)
#define TESSERY_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define TESSERY_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) TESSERY_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY TESSERY_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) TESSERY_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) TESSERY_THREAD_ANNOTATION(pt_guarded_by(x))
#define REQUIRES(...) TESSERY_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) TESSERY_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) TESSERY_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) TESSERY_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define EXCLUDES(...) TESSERY_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// The lock order: a mutex ACQUIRED_BEFORE another is never taken while that one is held.
// Checked under -Wthread-safety-beta, where one function takes both.
#define ACQUIRED_BEFORE(...) TESSERY_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) TESSERY_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#define ASSERT_CAPABILITY(x) TESSERY_THREAD_ANNOTATION(assert_capability(x))
#define RETURN_CAPABILITY(x) TESSERY_THREAD_ANNOTATION(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS TESSERY_THREAD_ANNOTATION(no_thread_safety_analysis)
