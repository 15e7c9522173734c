/*
 * Finds the receiver module that goes by the selected type: it asks the listed modules in turn for
 * their name export, calls it and compares the answer. The count is clamped and the index and
 * handle are tested before an export is looked up.
 */
#include "sourcehelper/serial/receiver_modules.h"

#include <cstring>

#include "platform/platform.h"
#include "zarvelon/serial_receiver.h"

namespace zv::serial {
namespace {

int ListedModules(const HostContext& host) {
  constexpr int kCapacity = ZV_MAX_SERIAL_MODULES;
  if (host.nSerialReceiverModules < 0) return 0;
  return host.nSerialReceiverModules < kCapacity ? host.nSerialReceiverModules : kCapacity;
}

}  // namespace

std::string_view SelectedReceiverType(const HostContext& host) {
  const char* field = host.nSerialReceiverType;
  const void* end = std::memchr(field, '\0', sizeof host.nSerialReceiverType);
  // The view points into host and copies nothing, so it follows later changes to the field and has
  // no NUL behind it when the field is full.
  size_t n = end == nullptr ? sizeof host.nSerialReceiverType
                            : static_cast<size_t>(static_cast<const char*>(end) - field);
  return std::string_view(field, n);
}

void* ModuleExport(const HostContext& host, int index, const char* name) {
  if (index < 0 || index >= ListedModules(host)) return nullptr;
  HMODULE module = host.hSerialReceiverModules[index];
  return module == nullptr ? nullptr : plat::FindExport(module, name);
}

int FindSerialReceiverModule(const HostContext& host) {
  const std::string_view wanted = SelectedReceiverType(host);
  for (int i = 0; i < ListedModules(host); ++i) {
    auto get_name = reinterpret_cast<GetReceiverName_t>(ModuleExport(host, i, "GetReceiverName"));
    if (get_name == nullptr) continue;
    const char* name = get_name();
    if (name != nullptr && wanted == name) return i;
  }
  return -1;
}

}  // namespace zv::serial
