// A scripted kernel for the Linux DVB backends: every call goes into
// `calls` as one line, properties by name; the front ends, their answers
// and the failures are the test's. File descriptors are 10 + the order of
// opening.
#ifndef ZARVELON_TESTS_DVBKERNEL_SCRIPTED_DVB_H_
#define ZARVELON_TESTS_DVBKERNEL_SCRIPTED_DVB_H_

#include <fcntl.h>
#include <linux/dvb/dmx.h>
#include <linux/dvb/frontend.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "devices/dvbkernel/dvb_system.h"

namespace zv::dvb::test {

using Lines = std::vector<std::string>;

// Plays the kernel's part behind the DvbSystem interface and keeps a log of what it was asked. A
// test fills the public fields with devices, answers and errors, hands the object to the code
// under test and then compares the log. Open and Ioctl write their line before they decide on the
// answer, so a call that fails is in the log as well. Property numbers become names through a
// table, and one that is not in it is printed as "property" and its number.
inline std::string PropertyName(uint32_t cmd) {
  static const std::map<uint32_t, const char*> kNames = {
      {DTV_TUNE, "DTV_TUNE"},
      {DTV_CLEAR, "DTV_CLEAR"},
      {DTV_FREQUENCY, "DTV_FREQUENCY"},
      {DTV_MODULATION, "DTV_MODULATION"},
      {DTV_BANDWIDTH_HZ, "DTV_BANDWIDTH_HZ"},
      {DTV_INVERSION, "DTV_INVERSION"},
      {DTV_SYMBOL_RATE, "DTV_SYMBOL_RATE"},
      {DTV_INNER_FEC, "DTV_INNER_FEC"},
      {DTV_DELIVERY_SYSTEM, "DTV_DELIVERY_SYSTEM"},
      {DTV_ISDBT_LAYER_ENABLED, "DTV_ISDBT_LAYER_ENABLED"},
      {DTV_ISDBT_LAYERA_SEGMENT_COUNT, "DTV_ISDBT_LAYERA_SEGMENT_COUNT"},
      {DTV_ISDBT_LAYERA_TIME_INTERLEAVING, "DTV_ISDBT_LAYERA_TIME_INTERLEAVING"},
      {DTV_ISDBT_LAYERB_SEGMENT_COUNT, "DTV_ISDBT_LAYERB_SEGMENT_COUNT"},
      {DTV_ISDBT_LAYERB_TIME_INTERLEAVING, "DTV_ISDBT_LAYERB_TIME_INTERLEAVING"},
      {DTV_ISDBT_LAYERC_SEGMENT_COUNT, "DTV_ISDBT_LAYERC_SEGMENT_COUNT"},
      {DTV_ISDBT_LAYERC_TIME_INTERLEAVING, "DTV_ISDBT_LAYERC_TIME_INTERLEAVING"},
      {DTV_PILOT, "DTV_PILOT"},
      {DTV_ROLLOFF, "DTV_ROLLOFF"},
      {DTV_CODE_RATE_HP, "DTV_CODE_RATE_HP"},
      {DTV_CODE_RATE_LP, "DTV_CODE_RATE_LP"},
      {DTV_GUARD_INTERVAL, "DTV_GUARD_INTERVAL"},
      {DTV_TRANSMISSION_MODE, "DTV_TRANSMISSION_MODE"},
      {DTV_HIERARCHY, "DTV_HIERARCHY"},
      {DTV_STREAM_ID, "DTV_STREAM_ID"},
      {DTV_ENUM_DELSYS, "DTV_ENUM_DELSYS"},
      {DTV_STAT_SIGNAL_STRENGTH, "DTV_STAT_SIGNAL_STRENGTH"},
      {DTV_STAT_CNR, "DTV_STAT_CNR"},
      {DTV_STAT_POST_ERROR_BIT_COUNT, "DTV_STAT_POST_ERROR_BIT_COUNT"},
      {DTV_STAT_POST_TOTAL_BIT_COUNT, "DTV_STAT_POST_TOTAL_BIT_COUNT"},
      {DTV_STAT_ERROR_BLOCK_COUNT, "DTV_STAT_ERROR_BLOCK_COUNT"},
  };
  auto it = kNames.find(cmd);
  return it != kNames.end() ? it->second : "property" + std::to_string(cmd);
}

// The public fields have no lock of their own. Set them up before another thread uses the object,
// and read the log through Calls() or Count() while such a thread may still be running.
class ScriptedDvb : public DvbSystem {
 public:
  struct Device {
    std::string name;
    std::vector<uint32_t> systems;
    // FE_GET_INFO's capabilities: a real demodulator often lacks the autos.
    uint32_t caps = FE_CAN_QAM_AUTO | FE_CAN_INVERSION_AUTO;
  };
  // The value is stored signed for every scale; the scale decides which member of the kernel's
  // union it is written to.
  struct Stat {
    uint8_t scale;
    int64_t value;
  };
  std::map<std::string, Device> frontends;       // frontend path -> what it is
  std::map<std::string, int> open_errors;        // path -> errno
  // Adapters whose front ends share demux0 and dvr0: the numbered ones of
  // the other front ends do not exist.
  std::vector<std::string> shared_demux;         // adapter paths
  std::map<std::string, int> ioctl_errors;       // ioctl name -> errno
  fe_status_t status = static_cast<fe_status_t>(0);
  std::map<uint32_t, Stat> stats;                // DTV_STAT_* -> answer
  uint16_t snr = 0;                              // FE_READ_SNR's answer
  std::deque<long> reads;                        // > 0 bytes, else -errno; empty: EAGAIN
  bool record_reads = false;                     // "read <fd> <size>" lines too
  Lines calls;

  // A scripted error is looked up first and so wins over the checks for missing devices. A failed
  // opening uses up no descriptor: if the first opening succeeds and the second fails, the third
  // gets 11.
  int Open(const char* path, int flags) override {
    std::lock_guard<std::mutex> guard(lock_);
    std::string p = path;
    // The access mode is a field of several bits, not a flag, hence the mask. Anything but O_RDWR
    // is logged as " r".
    std::string mode = (flags & O_ACCMODE) == O_RDWR ? " rw" : " r";
    if (flags & O_NONBLOCK) mode += " nonblock";
    calls.push_back("open " + p + mode);
    if (open_errors.count(p)) return -open_errors[p];
    for (const std::string& adapter : shared_demux) {
      for (const char* kind : {"/demux", "/dvr"}) {
        const std::string prefix = adapter + kind;
        // With /dev/dvb/adapter0 in the list, its demux1 begins with the prefix but is not demux0,
        // so it does not exist; demux0 passes.
        if (p.compare(0, prefix.size(), prefix) == 0 && p != prefix + "0") return -ENOENT;
      }
    }
    // Only front ends have to be declared. Demux and dvr paths open without an entry.
    if (p.find("/frontend") != std::string::npos && !frontends.count(p)) return -ENOENT;
    int fd = next_fd_++;
    paths_[fd] = p;
    return fd;
  }
  // Descriptor numbers are not handed out again, so a number in the log means the same opening for
  // the whole test.
  int Close(int fd) override {
    std::lock_guard<std::mutex> guard(lock_);
    calls.push_back("close " + std::to_string(fd));
    return 0;
  }
  // Each call takes one entry from reads. The result may be larger than size, which lets a test
  // act out a kernel that reports too much: an entry of 188 * 9 with room for 188 * 4 fills 752
  // bytes and returns 1692.
  long Read(int fd, void* buffer, size_t size) override {
    std::lock_guard<std::mutex> guard(lock_);
    if (record_reads) calls.push_back("read " + std::to_string(fd) + " " + std::to_string(size));
    if (reads.empty()) return -EAGAIN;
    long r = reads.front();
    reads.pop_front();
    // Packets of PID 0 with an empty payload, so a synchroniser finds them.
    auto* bytes = static_cast<uint8_t*>(buffer);
    // The fill stops at the smaller of the two sizes, so the buffer is not overrun. For 0 or an
    // error it stays untouched. The pattern restarts with each call, so the first byte is a sync
    // byte every time.
    for (size_t i = 0; r > 0 && i < std::min(static_cast<size_t>(r), size); ++i)
      bytes[i] = i % 188 == 0 ? 0x47 : 0;
    return r;
  }
  int Ioctl(int fd, unsigned long request, void* arg) override {
    std::lock_guard<std::mutex> guard(lock_);
    std::string f = std::to_string(fd) + " ";
    // These ioctls carry a plain number in the argument itself, so the pointer is converted and
    // must not be dereferenced.
    auto value = [&] { return std::to_string(reinterpret_cast<uintptr_t>(arg)); };
    switch (request) {
      case FE_SET_VOLTAGE: return Call(f + "FE_SET_VOLTAGE " + value(), "FE_SET_VOLTAGE");
      case FE_SET_TONE: return Call(f + "FE_SET_TONE " + value(), "FE_SET_TONE");
      case FE_DISEQC_SEND_BURST:
        return Call(f + "FE_DISEQC_SEND_BURST " + value(), "FE_DISEQC_SEND_BURST");
      case FE_DISEQC_SEND_MASTER_CMD: {
        auto* cmd = static_cast<dvb_diseqc_master_cmd*>(arg);
        std::string line = f + "FE_DISEQC_SEND_MASTER_CMD";
        char hex[8];
        for (int i = 0; i < cmd->msg_len; ++i) {
          std::snprintf(hex, sizeof hex, " %02X", cmd->msg[i]);
          line += hex;
        }
        return Call(line, "FE_DISEQC_SEND_MASTER_CMD");
      }
      case FE_READ_SNR: {
        int r = Call(f + "FE_READ_SNR", "FE_READ_SNR");
        // The answer is written only when the call succeeds; after a scripted error the caller's
        // variable keeps its old value.
        if (r == 0) *static_cast<uint16_t*>(arg) = snr;
        return r;
      }
      case DMX_SET_BUFFER_SIZE:
        return Call(f + "DMX_SET_BUFFER_SIZE " + value(), "DMX_SET_BUFFER_SIZE");
      case DMX_STOP: return Call(f + "DMX_STOP", "DMX_STOP");
      case DMX_SET_PES_FILTER: {
        auto* p = static_cast<dmx_pes_filter_params*>(arg);
        return Call(f + "DMX_SET_PES_FILTER pid=" + std::to_string(p->pid) +
                        " in=" + std::to_string(p->input) + " out=" + std::to_string(p->output) +
                        " type=" + std::to_string(p->pes_type) +
                        " flags=" + std::to_string(p->flags),
                    "DMX_SET_PES_FILTER");
      }
      case FE_GET_INFO: {
        auto* info = static_cast<dvb_frontend_info*>(arg);
        std::strncpy(info->name, frontends[paths_[fd]].name.c_str(), sizeof info->name - 1);
        info->caps = static_cast<fe_caps>(frontends[paths_[fd]].caps);
        return Call(f + "FE_GET_INFO", "FE_GET_INFO");
      }
      case FE_READ_STATUS: {
        int r = Call(f + "FE_READ_STATUS", "FE_READ_STATUS");
        if (r == 0) *static_cast<fe_status_t*>(arg) = status;
        return r;
      }
      case FE_SET_PROPERTY:
      case FE_GET_PROPERTY: {
        // Both directions share the loop. Only a set shows "=value", since in a get the data field
        // is where the answer goes.
        const bool set = request == FE_SET_PROPERTY;
        auto* list = static_cast<dtv_properties*>(arg);
        std::string line = f + (set ? "FE_SET_PROPERTY" : "FE_GET_PROPERTY");
        for (uint32_t i = 0; i < list->num; ++i) {
          dtv_property& p = list->props[i];
          line += " " + PropertyName(p.cmd);
          if (set) line += "=" + std::to_string(p.u.data);
          if (!set && p.cmd == DTV_ENUM_DELSYS) {
            const std::vector<uint32_t>& systems = frontends[paths_[fd]].systems;
            // The systems are returned one per byte, with their count in len.
            p.u.buffer.len = static_cast<uint32_t>(systems.size());
            for (size_t k = 0; k < systems.size(); ++k)
              p.u.buffer.data[k] = static_cast<uint8_t>(systems[k]);
          }
          if (!set && stats.count(p.cmd)) {
            const Stat& s = stats[p.cmd];
            p.u.st.len = 1;
            p.u.st.stat[0].scale = s.scale;
            // Decibel figures can be negative and use the signed member; the other scales are read
            // as unsigned.
            if (s.scale == FE_SCALE_DECIBEL)
              p.u.st.stat[0].svalue = s.value;
            else
              p.u.st.stat[0].uvalue = static_cast<uint64_t>(s.value);
          } else if (!set && p.cmd != DTV_ENUM_DELSYS) {
            // A length of 0 tells the caller that there is no figure. DTV_ENUM_DELSYS is left out
            // because its answer shares the union, and this write would overwrite the first system
            // in the list.
            p.u.st.len = 0;
          }
        }
        return Call(line, set ? "FE_SET_PROPERTY" : "FE_GET_PROPERTY");
      }
      default:
        return Call(f + "unknown ioctl", "");
    }
  }

  // Returns a copy made under the lock, so it does not change while other threads go on calling.
  Lines Calls() {
    std::lock_guard<std::mutex> guard(lock_);
    return calls;
  }
  // Compares whole lines, descriptor included: "11 DMX_STOP" does not count "13 DMX_STOP".
  size_t Count(const std::string& line) {
    std::lock_guard<std::mutex> guard(lock_);
    size_t n = 0;
    for (const std::string& c : calls) n += c == line ? 1 : 0;
    return n;
  }

 private:
  // Expects lock_ to be held by the caller; the mutex is not recursive, so locking here again
  // would hang. Errors go by ioctl name, not by line, so a scripted EIO makes each call of that
  // ioctl return -EIO until the test removes it.
  int Call(const std::string& line, const char* name) {
    calls.push_back(line);
    auto it = ioctl_errors.find(name);
    return it != ioctl_errors.end() ? -it->second : 0;
  }
  std::mutex lock_;
  int next_fd_ = 10;
  // Leads from a descriptor back to its path, which is how FE_GET_INFO and DTV_ENUM_DELSYS find
  // the right Device.
  std::map<int, std::string> paths_;
};

}  // namespace zv::dvb::test

#endif  // ZARVELON_TESTS_DVBKERNEL_SCRIPTED_DVB_H_
