/*
 * Turns each bus step into one ioctl or a sleep, strictly in order, because the waits only have
 * meaning between their neighbours. A failing step is logged and remembered in the result, and the
 * loop carries on.
 */
#include "devices/dvbkernel/bus_player.h"

#include <sys/ioctl.h>

#include <cstring>

#include "platform/platform.h"

namespace zv::dvb {

bool PlayBus(DvbSystem& system, int frontend, const satbus::Sequence& steps, const char* who) {
  using K = satbus::Step::Kind;
  bool ok = true;
  for (const satbus::Step& step : steps) {
    // Stays 0 for a wait, which therefore cannot count as failed.
    int r = 0;
    switch (step.kind) {
      case K::kClear: {
        dtv_property clear = Property(DTV_CLEAR);
        dtv_properties list{1, &clear};
        r = system.Ioctl(frontend, FE_SET_PROPERTY, &list);
        break;
      }
      case K::kTone:
        r = system.Ioctl(frontend, FE_SET_TONE, IoctlValue(step.value != 0 ? SEC_TONE_ON : SEC_TONE_OFF));
        break;
      case K::kVoltage:
        // Any value other than 13 or 18 switches the supply off.
        r = system.Ioctl(frontend, FE_SET_VOLTAGE,
                         IoctlValue(step.value == 18   ? SEC_VOLTAGE_18
                                    : step.value == 13 ? SEC_VOLTAGE_13
                                                       : SEC_VOLTAGE_OFF));
        break;
      case K::kWait:
        plat::DeviceSleep(static_cast<unsigned>(step.value));
        break;
      case K::kBurst:
        r = system.Ioctl(frontend, FE_DISEQC_SEND_BURST,
                         IoctlValue(step.value == 0 ? SEC_MINI_A : SEC_MINI_B));
        break;
      case K::kMessage: {
        dvb_diseqc_master_cmd cmd;
        std::memset(&cmd, 0, sizeof cmd);
        // Checked before the copy, since cmd.msg has a fixed size and a longer message would run
        // past it.
        if (step.bytes.size() < 3 || step.bytes.size() > sizeof cmd.msg) {
          plat::DebugPrintf("%s: a DiSEqC message of %zu bytes is not sent\n", who, step.bytes.size());
          ok = false;
          // Goes on to the next step of the loop, past the ioctl check below, as the failure is
          // already logged and recorded.
          continue;
        }
        std::memcpy(cmd.msg, step.bytes.data(), step.bytes.size());
        cmd.msg_len = static_cast<uint8_t>(step.bytes.size());
        r = system.Ioctl(frontend, FE_DISEQC_SEND_MASTER_CMD, &cmd);
        break;
      }
    }
    if (r < 0) {
      plat::DebugPrintf("%s: %s failed (%d)\n", who, satbus::StepText(step).c_str(), -r);
      ok = false;
    }
  }
  return ok;
}

}  // namespace zv::dvb
