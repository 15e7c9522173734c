/*
 * Counts down to one injected failure per fault kind, in atomics that concurrent callers share
 * without a lock.
 */
#include "platform/faults.h"

#include <atomic>

namespace zv::plat {
namespace {

// Holds only while kDieBeforeRename is the last enumerator.
constexpr int kFaultKinds = static_cast<int>(Fault::kDieBeforeRename) + 1;
// Calls left until the injected failure; 0 means none is armed.
std::atomic<int> g_countdown[kFaultKinds];

}  // namespace

void InjectFault(Fault fault, int nth_call) {
  g_countdown[static_cast<int>(fault)].store(nth_call > 0 ? nth_call : 0);
}

void ClearFaults() {
  for (auto& countdown : g_countdown) countdown.store(0);
}

bool ConsumeFault(Fault fault) {
  std::atomic<int>& countdown = g_countdown[static_cast<int>(fault)];
  int left = countdown.load(std::memory_order_relaxed);
  while (left > 0) {
    // Armed with 3, the third call gets true; a failed exchange reloads left.
    if (countdown.compare_exchange_weak(left, left - 1)) return left == 1;
  }
  return false;
}

}  // namespace zv::plat
