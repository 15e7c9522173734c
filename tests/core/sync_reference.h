// The synchroniser read the plain way, one exact read per packet, over a
// byte string: what the block-reading thread must reproduce to the byte.
#ifndef ZARVELON_TESTS_CORE_SYNC_REFERENCE_H_
#define ZARVELON_TESTS_CORE_SYNC_REFERENCE_H_

#include <cstdint>
#include <cstring>
#include <vector>

namespace zv::test {

struct ReferenceRing {
  std::vector<std::vector<uint8_t>> data;  // 256 buffers of the fill limit
  std::vector<int> fill;
  int ready = 0;
  int bytes = 0;
  int losses = 0;
  std::vector<int> syncs;  // spacing of every acquisition
};

inline ReferenceRing RunReference(const std::vector<uint8_t>& stream, int sync, int size) {
  constexpr int kWindow = 8192;
  constexpr int kLimit = 32806;
  ReferenceRing r;
  r.data.assign(256, std::vector<uint8_t>(kLimit));
  r.fill.assign(256, 0);
  size_t pos = 0;
  auto read = [&](uint8_t* dest, int n) {
    if (stream.size() - pos < static_cast<size_t>(n)) return false;
    std::memcpy(dest, stream.data() + pos, n);
    pos += n;
    return true;
  };
  std::vector<uint8_t> window(kWindow);
  std::vector<uint8_t> scratch(kWindow);
  int k = 0;
  int d = 0;
  int drop = 0;
  for (;;) {
    while (d == 0) {
      if (!read(window.data(), kWindow)) return r;
      for (int i = 0; i < kWindow && d == 0; ++i) {
        if (window[i] != sync) continue;
        for (int s = size; i + s < kWindow; ++s) {
          if (window[i + s] == sync && i + 2 * s < kWindow && window[i + 2 * s] == sync) {
            d = s;
            int skip = ((kWindow - i) / d + 1) * d + i - kWindow;
            std::vector<uint8_t> thrown(skip);
            if (!read(thrown.data(), skip)) return r;
            r.syncs.push_back(d);
            break;
          }
        }
      }
    }
    bool lost = false;
    while (r.fill[k] + size <= kLimit) {
      uint8_t* at = r.data[k].data() + r.fill[k];
      if (!read(at, size)) return r;
      if (at[0] != sync) {
        ++r.losses;
        d = 0;
        r.fill[k] = 0;
        drop = 1;
        lost = true;
        break;
      }
      r.fill[k] += size;
      if (d > size && !read(scratch.data(), d - size)) return r;
    }
    if (lost) continue;
    if (drop < 10) {
      r.fill[k] = 0;
      ++drop;
      continue;
    }
    // Handed over only once the next packet has begun with the sync byte;
    // with no whole packet after it, at the end, it is handed over too.
    std::vector<uint8_t> next(size);
    bool more = read(next.data(), size);
    if (more && next[0] != sync) {
      ++r.losses;
      d = 0;
      r.fill[k] = 0;
      drop = 1;
      continue;
    }
    r.bytes += r.fill[k];
    k = (k + 1) % 256;
    ++r.ready;
    r.fill[k] = 0;
    if (!more) return r;
    std::memcpy(r.data[k].data(), next.data(), size);
    r.fill[k] = size;
    if (d > size && !read(scratch.data(), d - size)) return r;
  }
}

}  // namespace zv::test

#endif  // ZARVELON_TESTS_CORE_SYNC_REFERENCE_H_
