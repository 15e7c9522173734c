// Names of the temporary files ReplaceFileAtomically writes beside a target,
// "<target>.tmp<process id>-<serial>", so that a later save of the same
// target can tell the ones a killed save left behind.
#ifndef ZARVELON_PLATFORM_TEMP_NAMES_H_
#define ZARVELON_PLATFORM_TEMP_NAMES_H_

#include <string>
#include <string_view>

namespace zv::plat {

std::string TemporaryFileName(std::string_view target, unsigned long process, unsigned serial);

// When name (a file name, no folder) is a temporary file of target_name,
// its writer's process id. Letters compare without case where the file
// system ignores it.
bool TemporaryFileOwner(std::string_view name, std::string_view target_name, bool ignore_case,
                        unsigned long* process);

}  // namespace zv::plat

#endif  // ZARVELON_PLATFORM_TEMP_NAMES_H_
