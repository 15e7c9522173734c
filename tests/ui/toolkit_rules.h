// The toolkit's rules as one suite that every backend must pass the same
// way. The suite is a dialog: once open it clicks its own Start button
// (through the platform's queue), runs every case through DialogView only,
// records what the behaviour heard, and finally closes itself from a
// worker thread. Each backend's test opens it on that backend and compares
// the report with the one expectation written here.
#ifndef ZARVELON_TESTS_UI_TOOLKIT_RULES_H_
#define ZARVELON_TESTS_UI_TOOLKIT_RULES_H_

#include <string>
#include <vector>

namespace zv::ui {

struct RuleOutcome {
  std::string rule;
  std::vector<std::string> heard;     // events and read-backs, in order
  std::vector<std::string> expected;  // the same for a conforming backend
};

struct RulesReport {
  int result = 0;  // what RunModal returned (the worker closes with kRulesResult)
  std::vector<RuleOutcome> outcomes;
  bool destroy_call_skipped = false;  // a worker's call during the close did not run
};

inline constexpr int kRulesResult = 7;

// Opens the suite's dialog on the current backend and runs every rule.
RulesReport RunToolkitRules();
// Fails the current test for every rule the report breaks.
void ExpectToolkitRules(const RulesReport& report);

}  // namespace zv::ui

#endif  // ZARVELON_TESTS_UI_TOOLKIT_RULES_H_
