// The test source's arguments, one text of blank-separated words (quotes
// keep blanks in a value):
//
//   generate            a generated stream (the default)
//   file=PATH           the bytes of a file instead
//   packet=188|192|204  packet size of the generated stream; for a file the
//                       size that corrupt= counts in
//   seed=N              seed of the generated payload and of the chunk sizes
//   chunk=MIN-MAX       bytes per SourceHelper_SyncData call, drawn at random
//                       in [MIN, MAX] (chunk=N for a fixed size), 1..1048576
//   corrupt=N[,M...]    spoil the sync byte of packet N (from 0)
//   packets=N           end of the stream after N packets
//   seconds=S           end of the stream after S seconds
//   end=wait|exit|fail  at the end, wait for Zarvelon_Stop (the default), end
//                       the stream thread at once, or end it as a source that
//                       failed (its signal text says so)
//   rate=BITS           pace to BITS per second; 0 as fast as possible
//   tune=1|0|-1         what Zarvelon_Tune reports (locked, nothing, analogue)
//                       when no transmitter is given
//   transmitter=F,T,B,K a transmitter for the scans (repeatable): Zarvelon_Tune
//                       locks when nFrequency is within T of F (in the unit the
//                       dialog tunes in: kHz for DVB-T, MHz for ATSC/QAM) and
//                       nBandwidth is one of B (MHz joined by '+', e.g. 7+8, or
//                       "any"); K is digital (reports 1) or analog (-1).
//                       With transmitters, every other tune reports 0.
//   delay=MS            milliseconds each Zarvelon_Tune takes (0..60000)
//   report=MS           the signal text's packet count is brought up to date
//                       at most every MS ms while streaming (as a device that
//                       reports its counters now and then), and when the
//                       stream ends; 0 (the default) with every chunk
//   caps=N              the capability bits Zarvelon_GetDescription reports
//                       (decimal or 0x hex), e.g. caps=0x1000 antenna power
#ifndef ZARVELON_PLUGINS_TESTSOURCE_TEST_SOURCE_OPTIONS_H_
#define ZARVELON_PLUGINS_TESTSOURCE_TEST_SOURCE_OPTIONS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace zv::testsource {

struct Transmitter {
  int frequency = 0;
  int tolerance = 0;
  uint32_t bandwidths = 0;  // bit n: bandwidth index n (6, 7, 8 MHz); all bits: any
  bool analog = false;
};

struct TestSourceOptions {
  std::string file;  // empty: generated
  int packet_size = 188;
  uint32_t seed = 1;
  uint32_t chunk_min = 1000;
  uint32_t chunk_max = 9000;
  std::vector<uint64_t> corrupt;  // packet numbers, ascending
  uint64_t packets = 0;           // 0: no end by count
  double seconds = 0;             // 0: no end by time
  bool exit_at_end = false;
  bool fail_at_end = false;  // the end is a failure of the source
  uint64_t rate = 8000000;  // bits per second, 0 unpaced
  int tune_result = 1;
  std::vector<Transmitter> transmitters;
  unsigned delay_ms = 0;
  unsigned report_ms = 0;
  uint32_t caps = 0x2 | 0x20;  // tone-burst inputs and positioner
};

inline constexpr uint32_t kAnyBandwidth = 0xFFFFFFFFu;

// What Zarvelon_Tune reports for a tuning: 1 digital, -1 analog, 0 nothing,
// from the transmitters; tune_result when there are none.
int TuneAnswer(const TestSourceOptions& options, int frequency, int bandwidth);

inline constexpr uint32_t kMaxChunk = 1048576;

// Returns false and names the bad word in *error on a usage error.
bool ParseTestSourceOptions(const char* text, TestSourceOptions* options, std::string* error);

}  // namespace zv::testsource

#endif  // ZARVELON_PLUGINS_TESTSOURCE_TEST_SOURCE_OPTIONS_H_
