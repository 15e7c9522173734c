// The bytes the test source streams: a generated transport stream or a
// file's contents, ended after a count of packets when asked, with chosen
// packets' sync bytes spoilt. Used on the stream thread only.
#ifndef ZARVELON_PLUGINS_TESTSOURCE_TEST_STREAM_H_
#define ZARVELON_PLUGINS_TESTSOURCE_TEST_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "devices/tsgen/ts_generator.h"
#include "plugins/testsource/test_source_options.h"
#include "zarvelon/platform_types.h"

namespace zv::testsource {

class TestStream {
 public:
  explicit TestStream(const TestSourceOptions& options);
  ~TestStream();
  TestStream(const TestStream&) = delete;
  TestStream& operator=(const TestStream&) = delete;

  // False when the file cannot be opened.
  bool Open();
  // Copies up to max bytes; 0 at the end of the stream.
  size_t Read(uint8_t* out, size_t max);
  uint64_t bytes() const { return offset_; }
  uint64_t packets() const { return offset_ / static_cast<uint64_t>(packet_size_); }

 private:
  bool Refill();

  TestSourceOptions options_;
  int packet_size_;
  std::unique_ptr<zv::ts::TransportStreamGenerator> generator_;
  HANDLE file_ = nullptr;
  std::vector<uint8_t> staging_;
  size_t staged_ = 0;    // bytes in staging_
  size_t taken_ = 0;     // of them handed out
  uint64_t offset_ = 0;  // stream offset of the next byte handed out
  uint64_t limit_;       // end of the stream in bytes, UINT64_MAX for none
  size_t next_corrupt_ = 0;
  bool at_end_ = false;
};

}  // namespace zv::testsource

#endif  // ZARVELON_PLUGINS_TESTSOURCE_TEST_STREAM_H_
