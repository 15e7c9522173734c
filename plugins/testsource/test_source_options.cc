#include "plugins/testsource/test_source_options.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace zv::testsource {
namespace {

std::vector<std::string> Words(const char* text) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (const char* p = text; *p != '\0'; ++p) {
    char c = *p;
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

bool Unsigned(const std::string& text, uint64_t max, uint64_t* value) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v > max) return false;
  *value = v;
  return true;
}

bool Chunk(const std::string& text, TestSourceOptions* o) {
  size_t dash = text.find('-');
  uint64_t lo = 0, hi = 0;
  if (dash == std::string::npos) {
    if (!Unsigned(text, kMaxChunk, &lo)) return false;
    hi = lo;
  } else if (!Unsigned(text.substr(0, dash), kMaxChunk, &lo) ||
             !Unsigned(text.substr(dash + 1), kMaxChunk, &hi)) {
    return false;
  }
  if (lo == 0 || hi < lo) return false;
  o->chunk_min = static_cast<uint32_t>(lo);
  o->chunk_max = static_cast<uint32_t>(hi);
  return true;
}

bool Corrupt(const std::string& text, TestSourceOptions* o) {
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    uint64_t n = 0;
    if (!Unsigned(text.substr(start, comma - start), UINT64_MAX / 256, &n)) return false;
    o->corrupt.push_back(n);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  std::sort(o->corrupt.begin(), o->corrupt.end());
  return true;
}

bool SignedInt(const std::string& text, int* value) {
  const bool negative = !text.empty() && text[0] == '-';
  uint64_t n = 0;
  if (!Unsigned(negative ? text.substr(1) : text, 2147483647u, &n)) return false;
  *value = negative ? -static_cast<int>(n) : static_cast<int>(n);
  return true;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

bool ParseTransmitter(const std::string& text, TestSourceOptions* o) {
  const std::vector<std::string> parts = Split(text, ',');
  if (parts.size() != 4) return false;
  Transmitter t;
  uint64_t tolerance = 0;
  if (!SignedInt(parts[0], &t.frequency) || !Unsigned(parts[1], 1000000, &tolerance)) return false;
  t.tolerance = static_cast<int>(tolerance);
  if (parts[2] == "any") {
    t.bandwidths = kAnyBandwidth;
  } else {
    for (const std::string& mhz : Split(parts[2], '+')) {
      if (mhz != "6" && mhz != "7" && mhz != "8") return false;
      t.bandwidths |= 1u << (mhz[0] - '6');
    }
  }
  if (parts[3] != "digital" && parts[3] != "analog") return false;
  t.analog = parts[3] == "analog";
  o->transmitters.push_back(t);
  return true;
}

bool Word(const std::string& word, TestSourceOptions* o) {
  if (word == "generate") {
    o->file.clear();
    return true;
  }
  size_t eq = word.find('=');
  if (eq == std::string::npos) return false;
  std::string key = word.substr(0, eq), value = word.substr(eq + 1);
  uint64_t n = 0;
  if (key == "file") {
    o->file = value;
    return !value.empty();
  }
  if (key == "packet") {
    if (value != "188" && value != "192" && value != "204") return false;
    o->packet_size = std::atoi(value.c_str());
    return true;
  }
  if (key == "seed" && Unsigned(value, UINT32_MAX, &n)) {
    o->seed = static_cast<uint32_t>(n);
    return true;
  }
  if (key == "chunk") return Chunk(value, o);
  if (key == "corrupt") return Corrupt(value, o);
  if (key == "packets" && Unsigned(value, UINT64_MAX / 256, &n)) {
    o->packets = n;
    return true;
  }
  if (key == "seconds") {
    char* end = nullptr;
    double s = std::strtod(value.c_str(), &end);
    if (value.empty() || *end != '\0' || !(s >= 0) || s > 1e7) return false;
    o->seconds = s;
    return true;
  }
  if (key == "end") {
    if (value != "wait" && value != "exit" && value != "fail") return false;
    o->exit_at_end = value != "wait";
    o->fail_at_end = value == "fail";
    return true;
  }
  if (key == "rate" && Unsigned(value, 100000000000ull, &n)) {
    o->rate = n;
    return true;
  }
  if (key == "transmitter") return ParseTransmitter(value, o);
  if (key == "delay" && Unsigned(value, 60000, &n)) {
    o->delay_ms = static_cast<unsigned>(n);
    return true;
  }
  if (key == "report" && Unsigned(value, 3600000, &n)) {
    o->report_ms = static_cast<unsigned>(n);
    return true;
  }
  if (key == "caps") {
    const bool hex = value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X');
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(value.c_str(), &end, hex ? 16 : 10);
    if (value.empty() || value[0] == '-' || value[0] == '+' || *end != '\0' || errno != 0 ||
        v > UINT32_MAX) {
      return false;
    }
    o->caps = static_cast<uint32_t>(v);
    return true;
  }
  if (key == "tune") {
    if (value != "1" && value != "0" && value != "-1") return false;
    o->tune_result = std::atoi(value.c_str());
    return true;
  }
  return false;
}

}  // namespace

int TuneAnswer(const TestSourceOptions& options, int frequency, int bandwidth) {
  if (options.transmitters.empty()) return options.tune_result;
  for (const Transmitter& t : options.transmitters) {
    const long long off = static_cast<long long>(frequency) - t.frequency;
    if (off < -t.tolerance || off > t.tolerance) continue;
    const bool fits = t.bandwidths == kAnyBandwidth ||
                      (bandwidth >= 0 && bandwidth < 3 && (t.bandwidths >> bandwidth & 1u) != 0);
    if (!fits) continue;
    return t.analog ? -1 : 1;
  }
  return 0;
}

bool ParseTestSourceOptions(const char* text, TestSourceOptions* options, std::string* error) {
  TestSourceOptions parsed;
  for (const std::string& word : Words(text == nullptr ? "" : text)) {
    if (!Word(word, &parsed)) {
      *error = word;
      return false;
    }
  }
  *options = parsed;
  return true;
}

}  // namespace zv::testsource
