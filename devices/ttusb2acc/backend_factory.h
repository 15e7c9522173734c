// Makes the backend that the receiver settings name. No fallback: a backend
// that cannot exist on this platform is an error, never the simulation.
#ifndef ZARVELON_DEVICES_TTUSB2ACC_BACKEND_FACTORY_H_
#define ZARVELON_DEVICES_TTUSB2ACC_BACKEND_FACTORY_H_

#include <memory>
#include <string>

#include "devices/ttusb2acc/receiver.h"
#include "devices/ttusb2acc/receiver_settings.h"

namespace zv::ttusb {

// Null with *error set when the backend cannot be made.
std::unique_ptr<ReceiverBackend> CreateBackend(const ReceiverSettings& settings,
                                               std::string* error);

// Reads the settings file and installs its backend in the device library.
// False with *error set (and no devices) on any failure.
bool InstallBackendFromFile(const std::string& path, std::string* error);

}  // namespace zv::ttusb

#endif  // ZARVELON_DEVICES_TTUSB2ACC_BACKEND_FACTORY_H_
