/*
 * Builds the command lines for a receiver and takes command and reply lines apart, without their
 * carriage return. Both parsers consume the line from the front with one word reader and share one
 * strict integer reader, so a malformed number rejects the whole line.
 */
#include "devices/zvr/zvr_protocol.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace zv::zvr {
namespace {

// The next blank-separated word of text, advancing past it.
std::string_view NextWord(std::string_view* text) {
  size_t start = text->find_first_not_of(' ');
  // An empty word therefore means the end of the text, which both parsers test for.
  if (start == std::string_view::npos) {
    *text = std::string_view();
    return std::string_view();
  }
  size_t end = text->find(' ', start);
  if (end == std::string_view::npos) end = text->size();
  std::string_view word = text->substr(start, end - start);
  text->remove_prefix(end);
  return word;
}

// Its own reader, not the toolkit's: the protocol is also built alone for the
// build machine's simulator, with nothing of base/.
bool ParseInt(std::string_view word, int* value) {
  // Eleven characters is the longest int, -2147483648.
  if (word.empty() || word.size() > 11) return false;
  std::string text(word);
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < -2147483647L - 1 || v > 2147483647L) return false;
  // strtol also takes a leading plus sign or tab; this turns down words such as "+5".
  if (text[0] != '-' && (text[0] < '0' || text[0] > '9')) return false;
  *value = static_cast<int>(v);
  return true;
}

}  // namespace

std::string ChannelCommand(int a, int b, int c) {
  char line[kMaxLine];
  std::snprintf(line, sizeof line, "CH %d %d %d", a, b, c);
  return line;
}

std::string TuneCommand(const TuneRequest& t) {
  // Seven ints of up to 11 characters, "TU " and six blanks make 86, plus the terminator: more
  // than kMaxLine.
  char line[kMaxLine * 2];
  std::snprintf(line, sizeof line, "TU %d %d %d %d %d %d %d", t.frequency_mhz, t.polarity,
                t.symbol_rate, t.lnb_mhz, t.tone, t.input, t.service);
  return line;
}

bool SplitCommand(std::string_view line, std::string* name, std::vector<int>* args) {
  std::string_view rest = line;
  *name = std::string(NextWord(&rest));
  args->clear();
  for (std::string_view word = NextWord(&rest); !word.empty(); word = NextWord(&rest)) {
    int v = 0;
    if (!ParseInt(word, &v)) return false;
    args->push_back(v);
  }
  return !name->empty();
}

bool ParseReply(std::string_view line, Reply* reply) {
  *reply = Reply();
  std::string_view rest = line;
  std::string_view head = NextWord(&rest);
  std::string_view value = NextWord(&rest);
  if (!NextWord(&rest).empty()) return false;
  if (head == "OK") {
    reply->ok = true;
    if (value.empty()) return true;
    // ok is already set here, so "OK x" returns false with ok true; test the return value first.
    reply->has_value = ParseInt(value, &reply->value);
    return reply->has_value;
  }
  if (head == "ERR" && !value.empty()) {
    reply->error = std::string(value);
    return true;
  }
  return false;
}

}  // namespace zv::zvr
