// The serial receiver modules the host lists in HostContext, and the one
// that answers to the selected receiver type.
#ifndef ZARVELON_SOURCEHELPER_SERIAL_RECEIVER_MODULES_H_
#define ZARVELON_SOURCEHELPER_SERIAL_RECEIVER_MODULES_H_

#include <string_view>

#include "zarvelon/records.h"

namespace zv::serial {

// The index of the first listed module whose GetReceiverName equals
// nSerialReceiverType exactly, with case; -1 when none does. Modules
// without the export (or whose name is null) are passed over, and the count
// is taken no further than the handle array reaches.
int FindSerialReceiverModule(const HostContext& host);

// A module export by name, or null (also for a module index out of range).
void* ModuleExport(const HostContext& host, int index, const char* name);

// The bounded text of nSerialReceiverType (the field may lack its NUL).
std::string_view SelectedReceiverType(const HostContext& host);

}  // namespace zv::serial

#endif  // ZARVELON_SOURCEHELPER_SERIAL_RECEIVER_MODULES_H_
