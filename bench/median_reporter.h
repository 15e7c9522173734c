// The console report of Google Benchmark, keeping the median time per
// iteration of each benchmark run with repetitions, so that a program can
// print its ratios against a baseline of the same run.
#ifndef ZARVELON_BENCH_MEDIAN_REPORTER_H_
#define ZARVELON_BENCH_MEDIAN_REPORTER_H_

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace zv::bench {

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.aggregate_name != "median") continue;
      medians[r.run_name.function_name] = r.GetAdjustedRealTime();
      if (!r.run_name.args.empty()) {
        medians[r.run_name.function_name + "/" + r.run_name.args] = r.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // By benchmark name, and by name/arguments for those that take them.
  std::map<std::string, double> medians;
};

}  // namespace zv::bench

#endif  // ZARVELON_BENCH_MEDIAN_REPORTER_H_
