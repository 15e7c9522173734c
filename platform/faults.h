// Fault injection, inside the platform layer: each implementation asks
// before the operation whether this call is the one a test asked to fail.
#ifndef ZARVELON_PLATFORM_FAULTS_H_
#define ZARVELON_PLATFORM_FAULTS_H_

#include "platform/platform.h"

namespace zv::plat {

// True when this call of the operation must fail (and consumes the fault).
bool ConsumeFault(Fault fault);

}  // namespace zv::plat

#endif  // ZARVELON_PLATFORM_FAULTS_H_
