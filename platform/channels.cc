// The debug-string channel, message boxes and device sleeps: one hook each
// per module (every library links its own copy of this file), so that tests
// can watch what the code they link says and does.
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/platform.h"
#include "platform/system_channels.h"

namespace zv::plat {
namespace {

// Recursive: a sink that itself writes a debug line must not deadlock.
std::recursive_mutex g_debug_lock;
DebugSink g_debug_sink = nullptr;
void* g_debug_user = nullptr;

std::mutex g_box_lock;
MessageBoxHook g_box_hook = nullptr;
void* g_box_user = nullptr;

std::mutex g_sleep_lock;
SleepHook g_sleep_hook = nullptr;
void* g_sleep_user = nullptr;

}  // namespace

void DebugString(const char* line) {
  if (line == nullptr) return;
  // The sink is called under the lock so that once SetDebugSink returns the
  // old sink (and its user data) is never called again.
  std::lock_guard<std::recursive_mutex> hold(g_debug_lock);
  if (g_debug_sink != nullptr) g_debug_sink(line, g_debug_user);
  SystemDebugString(line, g_debug_sink != nullptr);
}

void DebugPrintf(const char* format, ...) {
  char small[512];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    return;
  }
  if (static_cast<size_t>(n) < sizeof small) {
    va_end(again);
    DebugString(small);
    return;
  }
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(big.data(), big.size(), format, again);
  va_end(again);
  DebugString(big.c_str());
}

bool DebugSinkIsSet() {
  std::lock_guard<std::recursive_mutex> hold(g_debug_lock);
  return g_debug_sink != nullptr;
}

void SetDebugSink(DebugSink sink, void* user) {
  std::lock_guard<std::recursive_mutex> hold(g_debug_lock);
  g_debug_sink = sink;
  g_debug_user = user;
}

int MessageBox(HWND owner, const char* text, const char* caption, unsigned flags) {
  if (text == nullptr) text = "";
  if (caption == nullptr) caption = "";
  MessageBoxHook hook;
  void* user;
  {
    std::lock_guard<std::mutex> hold(g_box_lock);
    hook = g_box_hook;
    user = g_box_user;
  }
  if (hook != nullptr) return hook(owner, text, caption, flags, user);
  return SystemMessageBox(owner, text, caption, flags);
}

void SetMessageBoxHook(MessageBoxHook hook, void* user) {
  std::lock_guard<std::mutex> hold(g_box_lock);
  g_box_hook = hook;
  g_box_user = user;
}

void DeviceSleep(unsigned milliseconds) {
  SleepHook hook;
  void* user;
  {
    std::lock_guard<std::mutex> hold(g_sleep_lock);
    hook = g_sleep_hook;
    user = g_sleep_user;
  }
  if (hook != nullptr) {
    hook(milliseconds, user);
  } else {
    Sleep(milliseconds);
  }
}

void SetSleepHook(SleepHook hook, void* user) {
  std::lock_guard<std::mutex> hold(g_sleep_lock);
  g_sleep_hook = hook;
  g_sleep_user = user;
}

}  // namespace zv::plat
