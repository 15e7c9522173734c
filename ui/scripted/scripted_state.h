// Private to the scripted backend: what it keeps per control, and the
// hand-over of calls from worker threads to the dialog's thread.
#ifndef ZARVELON_UI_SCRIPTED_SCRIPTED_STATE_H_
#define ZARVELON_UI_SCRIPTED_SCRIPTED_STATE_H_

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ui/scripted/scripted_backend.h"

namespace zv::ui {

struct ScriptedDialog::State {
  Control control;
  std::string text;
  bool checked = false;
  bool enabled = true;
  bool visible = true;
  std::vector<std::string> entries;  // drop-down entries
  int selection = -1;                // drop-down entry or list row
  std::vector<ListColumn> columns;
  std::vector<bool> highlighted;  // one per list row
  int ensured_visible = -1;
  int low = 0, high = 100, pos = 0;  // progress
};

// Calls from worker threads wait here until the dialog's thread runs them.
struct ScriptedDialog::WorkerChannel {
  struct Call {
    const std::function<void()>* fn;
    bool done = false;
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Call*> calls;
  std::vector<int> close_requests;
  bool closed = false;
  std::thread::id dialog_thread = std::this_thread::get_id();
};

}  // namespace zv::ui

#endif  // ZARVELON_UI_SCRIPTED_SCRIPTED_STATE_H_
