#include "base/list_file.h"

#include "platform/platform.h"

namespace zv::lists {

ReadResult ReadListFile(const std::string& path, std::string* contents, std::string* error) {
  contents->clear();
  error->clear();
  if (plat::ReadWholeFile(path.c_str(), contents, error)) return ReadResult::kRead;
  contents->clear();
  if (error->empty()) return ReadResult::kMissing;
  plat::DebugPrintf("SourceHelper: %s not read: %s\n", path.c_str(), error->c_str());
  return ReadResult::kRefused;
}

LineReader::LineReader(std::string_view text, std::string name, size_t room)
    : text_(text), name_(std::move(name)), room_(room) {}

std::string_view LineReader::Take(size_t* at) const {
  const size_t start = *at;
  size_t end = text_.find_first_of("\r\n", start);
  if (end == std::string_view::npos) end = text_.size();
  *at = end;
  if (*at < text_.size() && text_[*at] == '\r') ++*at;
  if (*at < text_.size() && text_[*at] == '\n' && (*at == end || text_[end] == '\r')) ++*at;
  return text_.substr(start, end - start);
}

bool LineReader::Next(std::string_view* line) {
  while (at_ < text_.size()) {
    const size_t start = at_;
    const std::string_view taken = Take(&at_);
    ++number_;
    if (taken.empty()) continue;
    if (taken.size() > room_) {
      plat::DebugPrintf("SourceHelper: %s line %d skipped: longer than %d characters\n",
                        name_.c_str(), number_, static_cast<int>(room_));
      continue;
    }
    last_ = start;
    *line = taken;
    return true;
  }
  last_ = text_.size();
  return false;
}

std::string LineReader::FromLastLine(int* count) const {
  std::string kept;
  int lines = 0;
  for (size_t at = last_; at < text_.size();) {
    const std::string_view taken = Take(&at);
    if (taken.empty()) continue;
    kept += taken;
    kept += "\r\n";
    ++lines;
  }
  if (count != nullptr) *count = lines;
  return kept;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

void AppendText(std::string* line, std::string_view text) {
  for (const char c : text) *line += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
}

bool WriteListFile(const std::string& path, const std::string& contents) {
  if (plat::ReplaceFileAtomically(path.c_str(), contents)) return true;
  plat::DebugPrintf("SourceHelper: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace zv::lists
