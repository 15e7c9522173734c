// Reads a transport stream and sums up what a receiver engineer checks
// first: packets per PID, sync and continuity errors, and the PSI/SI tables
// (PAT, PMT, SDT) reassembled across packets with their CRCs checked.
//
// Feed takes any number of bytes; a packet cut between two calls is joined.
// Not thread-safe; one analyser per stream.
#ifndef ZARVELON_BASE_TS_ANALYSER_H_
#define ZARVELON_BASE_TS_ANALYSER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zv::ts {

struct StreamSummary {
  uint64_t packets = 0;      // whole packets seen
  uint64_t bytes = 0;        // bytes fed
  uint64_t sync_errors = 0;  // packets whose first byte is not 0x47 (not analysed further)
  uint64_t continuity_errors = 0;
  uint64_t transport_errors = 0;  // packets with transport_error_indicator set
  std::map<uint16_t, uint64_t> pid_packets;
  // Sections with section_syntax_indicator set, by CRC result.
  uint64_t psi_sections_good = 0;
  uint64_t psi_sections_bad = 0;
  // Sections that never completed: cut by a continuity error, by the next
  // unit start, or longer than a section may be.
  uint64_t psi_sections_incomplete = 0;
  uint64_t pat_good = 0, pat_bad = 0;
  uint64_t pmt_good = 0, pmt_bad = 0;
  uint64_t sdt_good = 0, sdt_bad = 0;
  // From the last good tables: program number -> PMT PID, program number ->
  // elementary PIDs, service id -> service and provider name (of this
  // transport's SDT, as UTF-8).
  std::map<uint16_t, uint16_t> pmt_pids;
  std::map<uint16_t, std::vector<uint16_t>> program_streams;
  std::map<uint16_t, std::string> service_names;
  std::map<uint16_t, std::string> provider_names;
};

class StreamAnalyser {
 public:
  // packet_size 188, 192 (4-byte prefix first) or 204 (16 trailing bytes);
  // other values count as 188.
  explicit StreamAnalyser(int packet_size = 188);

  void Feed(const uint8_t* packets, size_t bytes);
  const StreamSummary& summary() const { return summary_; }

 private:
  struct SectionBuffer {
    bool collecting = false;
    std::vector<uint8_t> bytes;
  };
  struct PidState {
    int last_cc = -1;
    bool duplicate_seen = false;
  };

  void Packet(const uint8_t* p);
  bool CheckContinuity(const uint8_t* p, uint16_t pid);
  bool IsPsiPid(uint16_t pid) const;
  void PsiPayload(uint16_t pid, bool unit_start, const uint8_t* data, size_t size);
  // Adds bytes to the section being collected; returns how many it took.
  size_t Collect(uint16_t pid, SectionBuffer* buffer, const uint8_t* data, size_t size);
  void Section(uint16_t pid, const std::vector<uint8_t>& section);
  void Pat(const std::vector<uint8_t>& s);
  void Pmt(const std::vector<uint8_t>& s);
  void Sdt(const std::vector<uint8_t>& s);

  size_t packet_size_;
  StreamSummary summary_;
  std::vector<uint8_t> partial_;  // start of a packet cut by the end of a Feed
  std::vector<PidState> pids_;    // 8192, by PID
  std::map<uint16_t, SectionBuffer> sections_;
};

}  // namespace zv::ts

#endif  // ZARVELON_BASE_TS_ANALYSER_H_
