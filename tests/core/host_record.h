// A host's side of the records for tests: a zeroed HostContext with its
// locks initialised and 256 delivery buffers, attached to the helper.
#ifndef ZARVELON_TESTS_CORE_HOST_RECORD_H_
#define ZARVELON_TESTS_CORE_HOST_RECORD_H_

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "zarvelon/records.h"
#include "zarvelon/sourcehelper.h"

namespace zv::test {

class HostRecord {
 public:
  HostRecord() : host_(new HostContext), memory_(ZV_BUFFER_COUNT * kBufferBytes, 0) {
    std::memset(host_.get(), 0, sizeof(HostContext));
    SourceContext& src = source();
    zv_lock_init(&src.csBufferCount);
    zv_lock_init(&src.csByteCount);
    for (int k = 0; k < ZV_BUFFER_COUNT; ++k) src.aBuffers[k].pData = &memory_[k * kBufferBytes];
    SourceHelper_Init(host_.get());
  }
  ~HostRecord() {
    SourceHelper_Init(nullptr);
    zv_lock_delete(&source().csBufferCount);
    zv_lock_delete(&source().csByteCount);
  }
  HostRecord(const HostRecord&) = delete;
  HostRecord& operator=(const HostRecord&) = delete;

  HostContext& host() { return *host_; }
  SourceContext& source() { return host_->SourceContext; }

  int BuffersReady() {
    zv_lock_enter(&source().csBufferCount);
    int n = source().nBuffersReady;
    zv_lock_leave(&source().csBufferCount);
    return n;
  }
  int BytesDelivered() {
    zv_lock_enter(&source().csByteCount);
    int n = source().nBytesDelivered;
    zv_lock_leave(&source().csByteCount);
    return n;
  }
  // The first nFill bytes of descriptor k.
  std::vector<uint8_t> Buffer(int k) {
    const BufferDescriptor& d = source().aBuffers[k];
    return std::vector<uint8_t>(d.pData, d.pData + d.nFill);
  }

  // The fill limit: the least a host must give each buffer.
  static constexpr int kBufferBytes = ZV_SYNC_FILL_LIMIT;

 private:
  std::unique_ptr<HostContext> host_;
  std::vector<uint8_t> memory_;
};

}  // namespace zv::test

#endif  // ZARVELON_TESTS_CORE_HOST_RECORD_H_
