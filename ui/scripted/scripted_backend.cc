// The scripted backend: queued drivers, answers and choices, and the logs a
// test reads afterwards.
#include "ui/scripted/scripted_backend.h"

#include <cstdio>

#include "platform/bounded_text.h"
#include "ui/accessibility.h"
#include "ui/message_flags.h"
#include "ui/scripted/scripted_state.h"

namespace zv::ui {
namespace {

// Plays the user for a test wherever the program opens something modal. Each request takes the
// front entry of its own queue, so the order in which a test queues things is the order in which
// they are used up. RunModal keeps the running view on open_dialogs_, and message boxes and busy
// calls search that stack to find the dialog that owns a window. An empty queue is a problem for a
// folder or file choice, while a message box quietly falls back on its default button.
bool Fits(Answer answer, Buttons buttons) {
  switch (buttons) {
    case Buttons::kOk:
      return answer == Answer::kOk;
    case Buttons::kOkCancel:
      return answer == Answer::kOk || answer == Answer::kCancel;
    case Buttons::kYesNo:
      return answer == Answer::kYes || answer == Answer::kNo;
  }
  return false;
}

// A filter is NUL-separated strings ending in an empty one.
std::vector<std::string> SplitFilter(const char* filter) {
  std::vector<std::string> parts;
  if (filter == nullptr) return parts;
  while (*filter != '\0') {
    parts.emplace_back(filter);
    // Steps over the string and its NUL. "Text\0*.txt\0\0" moves by 5 and then by 6, lands on the
    // closing NUL and yields two parts; without that second NUL the loop would read on past the
    // buffer.
    filter += parts.back().size() + 1;
  }
  return parts;
}

}  // namespace

ScriptedBackend::ScriptedBackend() { InstallBackend(this); }

ScriptedBackend::~ScriptedBackend() {
  // A backend installed after this one stays in place.
  if (&CurrentBackend() == this) InstallBackend(nullptr);
}

void ScriptedBackend::OnDialog(std::string name, DialogDriver driver) {
  drivers_[std::move(name)].push_back(std::move(driver));
}

std::vector<std::string> ScriptedBackend::UnusedDrivers() const {
  std::vector<std::string> names;
  for (const auto& [name, queue] : drivers_) {
    // One name per leftover driver, so a dialog with two of them is listed twice. Queues that were
    // used up stay in the map and add nothing.
    for (size_t i = 0; i < queue.size(); ++i) names.push_back(name);
  }
  return names;
}

void ScriptedBackend::Problem(const std::string& what) {
  // Recorded before the handler runs, so a handler that reads Problems() finds this one in it.
  problems_.push_back(what);
  if (problem_handler_) {
    problem_handler_(what);
  } else {
    std::fprintf(stderr, "scripted dialogs: %s\n", what.c_str());
  }
}

int ScriptedBackend::RunModal(HWND parent, const DialogTemplate& dialog, DialogBehavior& behavior) {
  opened_.push_back(dialog.name);
  // Every dialog a test opens is held to what a screen reader needs.
  for (const std::string& what : AccessibilityProblems(dialog)) Problem(what);
  std::optional<DialogDriver> driver;
  auto queued = drivers_.find(dialog.name);
  if (queued != drivers_.end() && !queued->second.empty()) {
    // Taken off the queue before the dialog runs, so that a nested dialog of the same name gets
    // the next driver and not this one again.
    driver = std::move(queued->second.front());
    queued->second.pop_front();
  }
  ScriptedDialog view(*this, parent, dialog, behavior);
  open_dialogs_.push_back(&view);
  int result = view.Run(driver ? &*driver : nullptr);
  open_dialogs_.pop_back();
  return result;
}

std::optional<Answer> ScriptedBackend::Show(std::string dialog, std::string_view text,
                                            std::string_view caption, Icon icon, Buttons buttons,
                                            int default_button) {
  Answer answer = DefaultAnswer(buttons, default_button);
  if (!answers_.empty()) {
    std::optional<Answer> front = answers_.front();
    answers_.pop_front();
    // Leaves before the log entry below, yet the queued entry is used up.
    if (!front.has_value()) return std::nullopt;
    Answer queued = *front;
    if (Fits(queued, buttons)) {
      answer = queued;
    } else {
      // The misfit is used up as well. A kYes queued for a kOkCancel box is reported, and the box
      // logs and returns its default.
      Problem("queued answer " + std::to_string(static_cast<int>(queued)) +
              " does not fit the box \"" + std::string(text) + "\"");
    }
  }
  messages_.push_back(ShownMessage{std::move(dialog), std::string(text), std::string(caption), icon,
                                   buttons, default_button, answer});
  return answer;
}

Answer ScriptedBackend::MessageBox(HWND owner, std::string_view text, std::string_view caption,
                                   Icon icon, Buttons buttons, int default_button) {
  std::string dialog;
  for (ScriptedDialog* open : open_dialogs_) {
    if (open->Window() == owner) dialog = open->Name();
  }
  // The caller needs an answer even from a box that was not shown.
  return Show(std::move(dialog), text, caption, icon, buttons, default_button)
      .value_or(DefaultAnswer(buttons, default_button));
}

void ScriptedBackend::BeginBusy(HWND window) {
  ++busy_begins_;
  busy_windows_.push_back(window);
  for (ScriptedDialog* open : open_dialogs_) {
    if (open->Window() == window) ++open->window_busy_;
  }
  // Told last, so an observer sees counts that already include this call.
  if (busy_observer_) busy_observer_(true);
}

void ScriptedBackend::EndBusy(HWND window) {
  ++busy_ends_;
  for (ScriptedDialog* open : open_dialogs_) {
    if (open->Window() != window) continue;
    // The depth stops at zero, while busy_ends_ has counted the unmatched call.
    if (open->window_busy_ == 0) {
      open->Problem("busy cursor ended that was never begun");
    } else {
      --open->window_busy_;
    }
  }
  if (busy_observer_) busy_observer_(false);
}

bool ScriptedBackend::PickFolder(std::string_view title, std::string* folder) {
  folder_titles_.emplace_back(title);
  if (folders_.empty()) {
    Problem("folder picker \"" + std::string(title) + "\" opened with no choice queued");
    return false;
  }
  std::optional<std::string> choice = std::move(folders_.front());
  folders_.pop_front();
  // On a cancel the caller's string is left as it was.
  if (!choice) return false;
  *folder = *choice;
  return true;
}

bool ScriptedBackend::GetOpenFileName(ZvOpenFileName* ofn) {
  OpenFileRequest request;
  request.title = ofn->lpstrTitle != nullptr ? ofn->lpstrTitle : "";
  request.initial_dir = ofn->lpstrInitialDir != nullptr ? ofn->lpstrInitialDir : "";
  request.file = ofn->lpstrFile != nullptr ? ofn->lpstrFile : "";
  request.filter = SplitFilter(ofn->lpstrFilter);
  request.max_file = static_cast<int>(ofn->nMaxFile);
  // Logged before the choice is written, because the path goes into the same buffer that held the
  // initial name.
  open_requests_.push_back(request);
  if (files_.empty()) {
    Problem("file-open dialog \"" + request.title + "\" opened with no choice queued");
    return false;
  }
  std::optional<std::string> choice = std::move(files_.front());
  files_.pop_front();
  if (!choice) return false;
  // The platform's dialog fails when the chosen path does not fit.
  if (ofn->lpstrFile == nullptr || static_cast<int>(ofn->nMaxFile) <= 0 ||
      choice->size() + 1 > static_cast<size_t>(ofn->nMaxFile)) {
    // The terminating NUL needs room too: with nMaxFile 10 a path of nine characters fits and one
    // of ten fails, leaving the buffer untouched.
    return false;
  }
  CopyText(ofn->lpstrFile, static_cast<size_t>(ofn->nMaxFile), *choice);
  return true;
}

}  // namespace zv::ui
