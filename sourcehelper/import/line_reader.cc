/*
 * Splits a file into lines from a 64 KB buffer that Next refills through Fill whenever begin_
 * catches up with end_.
 */
#include "sourcehelper/import/line_reader.h"

#include "platform/platform.h"

namespace zv::imp {

LineReader::LineReader(HANDLE file, char ends, char dropped)
    : file_(file), ends_(ends), dropped_(dropped), buffer_(64 * 1024) {}

bool LineReader::Fill() {
  if (at_end_ || file_ == nullptr) return false;
  const int got = plat::ReadFile(file_, buffer_.data(), static_cast<int>(buffer_.size()));
  if (got <= 0) {
    at_end_ = true;  // a failed read counts as the end, as for SourceHelper_ReadLine
    return false;
  }
  begin_ = 0;
  end_ = got;
  return true;
}

int LineReader::Next(char* line, int size) {
  if (line == nullptr || size <= 0) return 0;
  int stored = 0;
  // With size 10 a call stores at most 8 characters, so a line of 12 arrives as 8 and then 4.
  // Dropped bytes do not count towards the limit.
  while (stored < size - 2) {
    if (begin_ == end_ && !Fill()) break;
    const char c = buffer_[begin_++];
    if (c == ends_) break;
    if (c == dropped_) continue;
    line[stored++] = c;
  }
  line[stored] = '\0';
  return stored;
}

}  // namespace zv::imp
