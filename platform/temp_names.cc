/*
 * Builds the names of temporary files and recognizes them again later, yielding the process id
 * each carries. The parser accepts just the shape the builder produces: target, mark, process
 * number, hyphen, serial. Both work on text alone and touch no file, so deciding whether the owner
 * still runs is left to the caller.
 */
#include "platform/temp_names.h"

namespace zv::plat {
namespace {

constexpr std::string_view kMark = ".tmp";

// Folds ASCII letters only, whatever the locale; other bytes must match exactly.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b, bool ignore_case) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ignore_case ? Lower(a[i]) != Lower(b[i]) : a[i] != b[i]) return false;
  }
  return true;
}

// A run of at most ten digits that fits 32 bits; advances text past it.
bool TakeNumber(std::string_view* text, unsigned long* value) {
  size_t n = 0;
  unsigned long long v = 0;
  // Ten digits are enough for 4294967295, and v cannot overflow 64 bits. An eleventh digit stays
  // in text, where the caller's next check refuses it.
  while (n < text->size() && n < 10 && (*text)[n] >= '0' && (*text)[n] <= '9') {
    v = v * 10 + static_cast<unsigned>((*text)[n] - '0');
    ++n;
  }
  if (n == 0 || v > 0xFFFFFFFFull) return false;
  text->remove_prefix(n);
  *value = static_cast<unsigned long>(v);
  return true;
}

}  // namespace

std::string TemporaryFileName(std::string_view target, unsigned long process, unsigned serial) {
  std::string name(target);
  name.append(kMark).append(std::to_string(process)).append("-").append(std::to_string(serial));
  return name;
}

bool TemporaryFileOwner(std::string_view name, std::string_view target_name, bool ignore_case,
                        unsigned long* process) {
  const size_t head = target_name.size() + kMark.size();
  // The length test comes first so that the substr calls stay in range. For "a.ini.tmp12-3" and
  // target "a.ini", head is 9 and "12-3" is left to parse.
  if (target_name.empty() || name.size() <= head ||
      !SameName(name.substr(0, target_name.size()), target_name, ignore_case) ||
      !SameName(name.substr(target_name.size(), kMark.size()), kMark, ignore_case)) {
    return false;
  }
  std::string_view rest = name.substr(head);
  unsigned long owner = 0, serial = 0;
  if (!TakeNumber(&rest, &owner) || rest.empty() || rest.front() != '-') return false;
  rest.remove_prefix(1);
  // Nothing may follow the serial, so "a.ini.tmp12-3x" is refused. *process is written only after
  // this last check.
  if (!TakeNumber(&rest, &serial) || !rest.empty()) return false;
  *process = owner;
  return true;
}

}  // namespace zv::plat
