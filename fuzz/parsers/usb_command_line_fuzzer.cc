// The USB plug-in's command line ("freq pol sr lnbf 22khz {input}") with
// SourceHelper_ConvertPolarity, on arbitrary text. Invariants: the polarity
// conversion changes at most the one letter after the first blank and keeps
// the text's length; a line that is accepted without the dialog holds five
// or six integers, which become frequency, polarity, symbol rate, LNB
// frequency, tone and input in that order; a refused line keeps what the
// line before it gave.
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_file.h"
#include "plugins/ttusb20/usb_source.h"
#include "zarvelon/sourcehelper.h"

namespace {
int NoDialog(HWND) { return 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  std::string text(reinterpret_cast<const char*>(bytes), size);
  text = text.substr(0, text.find('\0'));

  std::vector<char> converted(text.begin(), text.end());
  converted.push_back('\0');
  char* letter = SourceHelper_ConvertPolarity(converted.data());
  const size_t blank = text.find(' ');
  ZV_FUZZ_CHECK((letter == nullptr) == (blank == std::string::npos));
  ZV_FUZZ_CHECK(std::strlen(converted.data()) == text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (letter != nullptr && i == blank + 1) continue;
    ZV_FUZZ_CHECK(converted[i] == text[i]);
  }
  if (letter != nullptr) ZV_FUZZ_CHECK(letter == converted.data() + blank + 1);

  zv::ttusb20::UsbSource source(&NoDialog);
  SourceContext ctx;
  std::memset(&ctx, 0, sizeof ctx);
  char first[] = "11111 H 22222 33333 1 4";
  ZV_FUZZ_CHECK(source.ParseCommandLine(&ctx, first, 1) == 1);
  std::vector<char> args(text.begin(), text.end());
  args.push_back('\0');
  const int accepted = source.ParseCommandLine(&ctx, args.data(), 1);
  ZV_FUZZ_CHECK(accepted == 0 || accepted == 1);
  const zv::ttusb20::ParsedArguments p = source.parsed();
  if (accepted == 0 || source.need_tune_dialog()) {
    ZV_FUZZ_CHECK(p.frequency == 11111 && p.symbol_rate == 22222 && p.lnb_frequency == 33333);
    return 0;
  }
  // Accepted: the integers of the line as the plug-in sees it (white space
  // as blanks, leading blanks off, the polarity letter converted), in order.
  std::string seen = text;
  for (char& c : seen) {
    if (c >= '\t' && c <= '\r') c = ' ';
  }
  seen.erase(0, seen.find_first_not_of(' '));
  std::vector<char> line(seen.begin(), seen.end());
  line.push_back('\0');
  SourceHelper_ConvertPolarity(line.data());
  std::vector<long> numbers;
  const char* at = line.data();
  while (numbers.size() < 6) {
    while (*at == ' ') ++at;
    if (*at == '\0') break;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(at, &end, 10);
    if (end == at || errno != 0 || value < INT_MIN || value > INT_MAX) break;
    numbers.push_back(value);
    at = end;
  }
  ZV_FUZZ_CHECK(numbers.size() >= 5);
  ZV_FUZZ_CHECK(p.frequency == static_cast<int>(numbers[0]));
  ZV_FUZZ_CHECK(p.polarity == static_cast<int>(numbers[1]));
  ZV_FUZZ_CHECK(p.symbol_rate == static_cast<int>(numbers[2]));
  ZV_FUZZ_CHECK(p.lnb_frequency == static_cast<int>(numbers[3]));
  ZV_FUZZ_CHECK(p.tone == static_cast<int>(numbers[4]));
  if (numbers.size() == 6) ZV_FUZZ_CHECK(p.input == static_cast<int>(numbers[5]));
  return 0;
}
