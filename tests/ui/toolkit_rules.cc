/*
 * Runs one dialog through a series of toolkit rules and compares what its behavior hears with what
 * each rule expects. A click posted in OnInit starts the series from OnCommand; each rule acts on
 * the view, while events and values read back are gathered in order in the rule's outcome. Rules
 * share the dialog, so later ones build on the state earlier ones leave. At the end a worker
 * closes the dialog, OnDestroy tries one late call, and ExpectToolkitRules checks the finished
 * report.
 */
#include "tests/ui/toolkit_rules.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "ui/dialog.h"
#include "ui/template_builder.h"

namespace zv::ui {
namespace {

enum RuleId : int {
  kStart = 10,
  kEdit,
  kLabel,
  kCombo,
  kList,
  kCheck,
  kRadioA,
  kRadioB,
  kRadioC,
  kOtherA,
  kOtherB,
  kOffButton,
  kGoneButton,
  kBar,
  kSeparator,
  kBelow,  // cut off when the dialog shrinks
};

// The worker writes 0 to 39, so the rule's expected strings "read 40 in order", "text edit x40"
// and "read 39" follow from this number and change with it.
constexpr int kWorkerUpdates = 40;

const DialogTemplate& RulesTemplate() {
  static const DialogTemplate t = [] {
    using K = ControlKind;
    TemplateBuilder b("toolkit rules", "Toolkit rules", 200, 160);
    b.Add(kStart, K::kButton, "Start", 140, 6, 50, 14, kDefaultButton | kGroupStart);
    b.Add(kEdit, K::kEdit, "", 6, 6, 60, 12, kGroupStart).Name("Text");
    b.Add(kLabel, K::kLabel, "Label", 70, 8, 60, 8);
    b.Add(kCombo, K::kComboList, "", 6, 22, 60, 60, kGroupStart).Name("Choice");
    b.Add(kList, K::kReportList, "", 6, 40, 120, 50, kGroupStart).Name("Rows");
    b.Add(kCheck, K::kCheckBox, "Check", 130, 40, 60, 10, kGroupStart);
    b.Add(kRadioA, K::kRadio, "A", 130, 52, 20, 10, kGroupStart);
    b.Add(kRadioB, K::kRadio, "B", 150, 52, 20, 10);
    b.Add(kRadioC, K::kRadio, "C", 170, 52, 20, 10);
    b.Add(kOtherA, K::kRadio, "X", 130, 64, 20, 10, kGroupStart);
    b.Add(kOtherB, K::kRadio, "Y", 150, 64, 20, 10);
    b.Add(kOffButton, K::kButton, "Off", 130, 76, 30, 14, kGroupStart | kDisabled);
    b.Add(kGoneButton, K::kButton, "Gone", 162, 76, 30, 14, kHidden);
    b.Add(kBar, K::kProgress, "", 6, 96, 120, 10).Name("Progress");
    // The separator's bottom, 112 + 1 = 113, becomes the dialog's edge in the shrinking rule. The
    // button under it starts at 120 and so falls wholly outside.
    b.Add(kSeparator, K::kSeparator, "", 6, 112, 188, 1);
    b.Add(kBelow, K::kButton, "Below", 6, 120, 50, 14, kGroupStart);
    return b.Take();
  }();
  return t;
}

std::string OnOff(bool on) { return on ? "on" : "off"; }

class RulesDialog : public DialogBehavior {
 public:
  explicit RulesDialog(RulesReport& report) : report_(report) {}

  void OnInit(DialogView& view) override {
    view.ListSetColumns(kList, {{"Row", 60, Align::kLeft}});
    view.PostClick(kStart);
  }

  void OnCommand(DialogView& view, int id) override {
    Hear("command " + Name(id));
    if (id == kStart && !started_) {
      // Set before the rules run, because they pump events: another start command arriving
      // meanwhile must not begin the series again inside itself.
      started_ = true;
      RunRules(view);
    }
  }
  void OnTextChanged(DialogView&, int id) override { Hear("text " + Name(id)); }
  void OnSelectionChanged(DialogView&, int id) override { Hear("selection " + Name(id)); }
  void OnCloseRequest(DialogView&) override { Hear("close request"); }
  std::string RowText(int, int row, int) override { return "row " + std::to_string(row); }

  void OnDestroy(DialogView& view) override {
    // A worker that asks once the dialog is closing returns without running.
    std::atomic<bool> ran{false};
    std::thread late([&] { view.RunOnDialogThread([&] { ran = true; }); });
    // The dialog's own thread blocks here, so a late call that waited for this thread to run it
    // would hang the join.
    late.join();
    report_.destroy_call_skipped = !ran;
  }

 private:
  static std::string Name(int id) {
    switch (id) {
      case kStart:
        return "start";
      case kEdit:
        return "edit";
      case kCombo:
        return "combo";
      case kList:
        return "list";
      case kCheck:
        return "check";
      case kRadioA:
        return "A";
      case kRadioB:
        return "B";
      case kRadioC:
        return "C";
      case kOtherA:
        return "X";
      case kOtherB:
        return "Y";
      case kOffButton:
        return "off";
      case kGoneButton:
        return "gone";
      case kBelow:
        return "below";
      default:
        return std::to_string(id);
    }
  }

  void Hear(const std::string& what) {
    // Events outside a rule are dropped, among them the start command that sets the series going.
    if (current_ == nullptr) return;
    // During the worker rule the edit's events are counted rather than listed, so the outcome
    // holds one line with the total instead of 40 equal ones.
    if (counting_texts_ && what == "text edit") {
      ++texts_;
    } else {
      current_->heard.push_back(what);
    }
  }

  // Runs one rule: body acts and may note read-backs with Hear.
  void Rule(const char* name, std::vector<std::string> expected,
            const std::function<void()>& body) {
    report_.outcomes.push_back(RuleOutcome{name, {}, std::move(expected)});
    // The pointer is good only until the next push_back, which may move the outcomes. Rules
    // therefore must not nest, and it is cleared as soon as the body returns.
    current_ = &report_.outcomes.back();
    body();
    current_ = nullptr;
  }

  // Lets the platform deliver what was posted: the posted clicks go
  // through the same queue as the user's.
  static void Settle(DialogView& view) {
    // Pumps 20 times with pauses, at least 40 ms in all. Rules that expect silence need this too,
    // since an unwanted event must have time to show up.
    for (int i = 0; i < 20; ++i) {
      view.PumpEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  void RunRules(DialogView& view) {
    // The edit's event has to arrive during SetText, as it is expected ahead of both reads; the
    // label's text changes with no event of its own.
    Rule("SetText tells an edit's change once, a label's not at all",
         {"text edit", "read 12", "read Other"}, [&] {
           view.SetText(kEdit, "12");
           view.SetText(kLabel, "Other");
           Hear("read " + view.GetText(kEdit));
           Hear("read " + view.GetText(kLabel));
         });
    Rule("ComboSelect is quiet; out of range leaves no selection",
         {"read 1 b", "read -1", "read 3"}, [&] {
           for (const char* entry : {"a", "b", "c"}) view.ComboAdd(kCombo, entry);
           view.ComboSelect(kCombo, 1);
           Hear("read " + std::to_string(view.ComboSelection(kCombo)) + " " + view.GetText(kCombo));
           view.ComboSelect(kCombo, 5);
           Hear("read " + std::to_string(view.ComboSelection(kCombo)));
           Hear("read " + std::to_string(view.ComboCount(kCombo)));
         });
    Rule("ListSelect tells once when the selection changes",
         {"selection list", "read 1", "selection list", "read -1"}, [&] {
           view.ListAddRows(kList, 3);
           view.ListSelect(kList, 1);
           view.ListSelect(kList, 1);
           Hear("read " + std::to_string(view.ListSelection(kList)));
           view.ListSelect(kList, -1);
           Hear("read " + std::to_string(view.ListSelection(kList)));
         });
    // Starts with the three rows the previous rule added. Deleting row 0 moves the selection from
    // 2 to 1, and clearing gives -1 with 0 rows, all without an event. The closing select shows
    // that the list still reports changes after being cleared.
    Rule("Columns, deleting and clearing keep quiet",
         {"selection list", "read 2", "read 1", "read -1 0", "selection list"}, [&] {
           view.ListSelect(kList, 2);
           view.ListSetColumns(kList, {{"Row", 70, Align::kCenter}});
           Hear("read " + std::to_string(view.ListSelection(kList)));
           view.ListDeleteRow(kList, 0);
           Hear("read " + std::to_string(view.ListSelection(kList)));
           view.ListClear(kList);
           Hear("read " + std::to_string(view.ListSelection(kList)) + " " +
                std::to_string(view.ListRowCount(kList)));
           view.ListAddRows(kList, 2);
           view.ListSelect(kList, 0);
         });
    Rule("SetCheck is quiet", {"read on on"}, [&] {
      view.SetCheck(kRadioA, true);
      view.SetCheck(kOtherA, true);
      Hear("read " + OnOff(view.IsChecked(kRadioA)) + " " + OnOff(view.IsChecked(kOtherA)));
    });
    // Relies on the previous rule having checked A and X: B's click must turn A off and leave X
    // on.
    Rule("A click on a radio checks it and clears only its own group",
         {"command B", "read off on off on off"}, [&] {
           view.PostClick(kRadioB);
           Settle(view);
           Hear("read " + OnOff(view.IsChecked(kRadioA)) + " " + OnOff(view.IsChecked(kRadioB)) +
                " " + OnOff(view.IsChecked(kRadioC)) + " " + OnOff(view.IsChecked(kOtherA)) + " " +
                OnOff(view.IsChecked(kOtherB)));
         });
    Rule("A click on a check box toggles it first", {"command check", "read on"}, [&] {
      view.PostClick(kCheck);
      Settle(view);
      Hear("read " + OnOff(view.IsChecked(kCheck)));
    });
    Rule("Disabled and hidden controls take no clicks", {"command off"}, [&] {
      view.PostClick(kOffButton);
      view.PostClick(kGoneButton);
      // Both clicks must be dealt with before the button is enabled; one still waiting could
      // otherwise be taken afterwards and add a second "command off".
      Settle(view);
      view.Enable(kOffButton, true);
      view.PostClick(kOffButton);
      Settle(view);
    });
    Rule("Workers' updates wait until the dialog's thread handled them, while it waits in a stop",
         {"read 40 in order", "text edit x40", "read 39"}, [&] { WorkerUpdates(view); });
    Rule("A shortened dialog takes no clicks below its edge", {"command below"}, [&] {
      view.PostClick(kBelow);
      // Lets the first click arrive while the button is still inside the dialog, so the single
      // expected command can only be that one.
      Settle(view);
      view.ShrinkToBottomOf(kSeparator);
      view.PostClick(kBelow);
      Settle(view);
    });
    // The last rule: a worker closes the dialog.
    std::thread closer([&] { view.CloseFromWorker(kRulesResult); });
    // This thread does not pump while it joins, so CloseFromWorker has to return without waiting
    // for the dialog to close.
    closer.join();
  }

  void WorkerUpdates(DialogView& view) {
    std::atomic<bool> finished{false};
    // These two are plain variables: the worker alone writes them, and this thread reads them only
    // after the join.
    int applied = 0;
    bool in_order = true;
    std::thread worker([&] {
      for (int i = 0; i < kWorkerUpdates; ++i) {
        // Fresh for each update, so a call that returned without running leaves ran false and
        // counts as out of order. The dialog's thread fills both in before the call returns.
        bool ran = false;
        std::string shown;
        view.RunOnDialogThread([&] {
          view.SetText(kEdit, std::to_string(i));
          view.ProgressSetRange(kBar, 0, kWorkerUpdates);
          view.ProgressSetPos(kBar, i);
          shown = view.GetText(kEdit);
          ran = true;
        });
        // The call returned only after the dialog's thread ran it.
        if (ran && shown == std::to_string(i)) {
          ++applied;
        } else {
          in_order = false;
        }
      }
      finished = true;
    });
    // The stop: the dialog's thread waits for the worker, handling events.
    counting_texts_ = true;
    // Resetting the count after the worker has started loses nothing, because its updates run on
    // this thread, and only once the loop below pumps.
    texts_ = 0;
    // Joining straight away would deadlock: the worker waits for this thread to run each update,
    // so it has to pump until the worker is finished.
    while (!finished) {
      view.PumpEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    counting_texts_ = false;
    Hear("read " + std::to_string(applied) + (in_order ? " in order" : " out of order"));
    Hear("text edit x" + std::to_string(texts_));
    Hear("read " + view.GetText(kEdit));
  }

  RulesReport& report_;
  RuleOutcome* current_ = nullptr;
  bool started_ = false;
  bool counting_texts_ = false;
  int texts_ = 0;
};

}  // namespace

RulesReport RunToolkitRules() {
  RulesReport report;
  // The dialog writes through a reference to the report, which is declared first and so outlives
  // it.
  RulesDialog dialog(report);
  report.result = RunModal(nullptr, RulesTemplate(), dialog);
  return report;
}

void ExpectToolkitRules(const RulesReport& report) {
  EXPECT_EQ(report.result, kRulesResult) << "the worker's close did not end the dialog";
  EXPECT_TRUE(report.destroy_call_skipped) << "a worker's call ran after the dialog closed";
  // With no outcomes the loop below would pass without checking anything, so an empty report has
  // to fail here.
  ASSERT_FALSE(report.outcomes.empty()) << "the suite never started";
  for (const RuleOutcome& outcome : report.outcomes) {
    SCOPED_TRACE(outcome.rule);
    // The whole list is compared, so an extra, missing or misplaced event fails the rule.
    EXPECT_EQ(outcome.heard, outcome.expected);
  }
}

}  // namespace zv::ui
