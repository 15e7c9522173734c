/* Handle and lock types shared by the host and the libraries.
 *
 * On Windows these are the platform's own types. On Linux the handles are
 * opaque pointers owned by the library that made them, and the lock is a
 * recursive mutex that a host initialises, enters, leaves and deletes with
 * the zv_lock_* functions below (header-only, so a host needs no library
 * to set up its locks before it loads ours). */
#ifndef ZARVELON_PLATFORM_TYPES_H_
#define ZARVELON_PLATFORM_TYPES_H_

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#define ZV_EXPORT_C __declspec(dllexport)

static inline void zv_lock_init(CRITICAL_SECTION* cs) { InitializeCriticalSection(cs); }
static inline void zv_lock_delete(CRITICAL_SECTION* cs) { DeleteCriticalSection(cs); }
static inline void zv_lock_enter(CRITICAL_SECTION* cs) { EnterCriticalSection(cs); }
static inline void zv_lock_leave(CRITICAL_SECTION* cs) { LeaveCriticalSection(cs); }

#else /* POSIX */
#include <pthread.h>

typedef void* HANDLE;  /* thread, pipe end or file: see platform/ */
typedef void* HWND;    /* a dialog toolkit window, or null */
typedef void* HMODULE; /* dlopen() handle */
typedef unsigned int DWORD;

typedef struct ZvCriticalSection {
  pthread_mutex_t mutex;
} CRITICAL_SECTION;

#define ZV_EXPORT_C __attribute__((visibility("default")))

/* Recursive, like a Win32 critical section. */
static inline void zv_lock_init(CRITICAL_SECTION* cs) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&cs->mutex, &attr);
  pthread_mutexattr_destroy(&attr);
}
static inline void zv_lock_delete(CRITICAL_SECTION* cs) { pthread_mutex_destroy(&cs->mutex); }
static inline void zv_lock_enter(CRITICAL_SECTION* cs) { pthread_mutex_lock(&cs->mutex); }
static inline void zv_lock_leave(CRITICAL_SECTION* cs) { pthread_mutex_unlock(&cs->mutex); }
#endif

#ifdef __cplusplus
#define ZV_EXTERN_C extern "C"
#else
#define ZV_EXTERN_C
#endif

#endif /* ZARVELON_PLATFORM_TYPES_H_ */
