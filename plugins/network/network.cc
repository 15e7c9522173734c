// Zarvelon_Network: the source plug-in for network streams (RTP or plain
// UDP, multicast or unicast, and TCP). The work is in NetworkSource; the
// exports are the shared ones (plugins/common/plugin_exports.h). Without
// PIDs, channels or a dish, those calls are accepted and ignored.
#include "plugins/common/plugin_exports.h"
#include "plugins/network/network_source.h"
#include "zarvelon/sourcehelper.h"

namespace {

zv::plugin::Source& ThePlugin() {
  static zv::network::NetworkSource source({&SourceHelper_UDPMulticastTuneDialog,
                                            &SourceHelper_UDPUnicastTuneDialog,
                                            &SourceHelper_TCPTuneDialog});
  return source;
}

}  // namespace

ZV_SOURCE_PLUGIN_EXPORTS("Network", ThePlugin())
