// Flags and counters of the records that one thread writes while another
// polls them (fStop, fThreadDone, fSyncThreadDone, nSyncLossCount). The
// records declare them as plain or volatile ints; these accessors make each
// access a single atomic 32-bit operation with release/acquire ordering, so
// what a thread wrote before raising a flag is visible to whoever sees it.
#ifndef ZARVELON_BASE_SHARED_WORD_H_
#define ZARVELON_BASE_SHARED_WORD_H_

namespace zv {

inline int LoadShared(const volatile int* word) { return __atomic_load_n(word, __ATOMIC_ACQUIRE); }
inline void StoreShared(volatile int* word, int value) {
  __atomic_store_n(word, value, __ATOMIC_RELEASE);
}
inline void AddShared(volatile int* word, int value) {
  __atomic_fetch_add(word, value, __ATOMIC_ACQ_REL);
}

}  // namespace zv

#endif  // ZARVELON_BASE_SHARED_WORD_H_
