/*
 * Keeps a plug-in's two status texts and gives the default answers for calls it does not override.
 * Writers and readers copy under one lock, so a reader gets a whole text, old or new.
 */
#include "plugins/common/source.h"

#include <string>

#include "platform/bounded_text.h"

namespace zv::plugin {

void SourceTexts::SetSignal(std::string_view text) {
  std::lock_guard<std::mutex> guard(lock_);
  CopyText(signal_, text);
}

void SourceTexts::SetTuner(std::string_view text) {
  std::lock_guard<std::mutex> guard(lock_);
  CopyText(tuner_, text);
}

int SourceTexts::ReadSignal(char* out) const {
  if (out == nullptr) return 1;
  std::lock_guard<std::mutex> guard(lock_);
  CopyText(out, ZV_PLUGIN_TEXT_SIZE, signal_);
  return 1;
}

int SourceTexts::ReadTuner(char* out) const {
  if (out == nullptr) return 1;
  std::lock_guard<std::mutex> guard(lock_);
  CopyText(out, ZV_PLUGIN_TEXT_SIZE, tuner_);
  return 1;
}

void Source::SetStreamFailedText(std::string_view reason) {
  // The joined string is a temporary; it lasts until SetSignal has copied it.
  texts_.SetSignal(std::string(ZV_STREAM_FAILED_PREFIX).append(reason));
}

int Source::ParseCommandLine(SourceContext*, char*, int) { return 1; }
int Source::TuneDialog(HWND) { return 1; }
int Source::SendDiSEqC(const unsigned char*, int) { return 1; }

}  // namespace zv::plugin
