/*
 * Runs small callables through GuardExport and checks what the caller gets: the body's own result,
 * or after an exception the given failure value and one debug line with the export's name and the
 * reason. DebugLines holds the debug sink for as long as it lives, so it is created before the
 * guarded call, and two of them must not overlap.
 */
#include "platform/guarded_export.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zv {
namespace {

// Collects the debug lines written while it lives.
class DebugLines {
 public:
  // The sink keeps the address of this object, so it must stay in place until the destructor takes
  // the sink out.
  DebugLines() { plat::SetDebugSink(&Collect, this); }
  ~DebugLines() { plat::SetDebugSink(nullptr, nullptr); }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  static void Collect(const char* line, void* user) {
    static_cast<DebugLines*>(user)->lines_.push_back(line);
  }
  std::vector<std::string> lines_;
};

struct ThrowCase {
  const char* label;
  std::function<void()> thrower;
  std::string line;
};

TEST(GuardedExportTest, EveryExceptionBecomesTheFailureValueAndOneLine) {
  // The text of bad_alloc differs between standard libraries, so that expected line is built from
  // what() and not spelled out.
  const ThrowCase cases[] = {
      {"standard", [] { throw std::runtime_error("no room"); }, "Demo_Export failed: no room\n"},
      {"allocation", [] { throw std::bad_alloc(); },
       std::string("Demo_Export failed: ") + std::bad_alloc().what() + "\n"},
      {"not standard", [] { throw 42; }, "Demo_Export failed: unknown exception\n"},
  };
  for (const ThrowCase& c : cases) {
    SCOPED_TRACE(c.label);
    // A new collector for each case, so the count of one line is for this case alone.
    DebugLines debug;
    int result = GuardExport("Demo_Export", -7, [&]() -> int {
      c.thrower();
      return 1;
    });
    EXPECT_EQ(result, -7);
    ASSERT_EQ(debug.lines().size(), 1u);
    EXPECT_EQ(debug.lines()[0], c.line);
  }
}

TEST(GuardedExportTest, ABodyThatReturnsPassesItsResultAndWritesNothing) {
  DebugLines debug;
  char text[] = "x";
  // EXPECT_EQ compares char pointers by address, so the very same pointer has to come back.
  EXPECT_EQ(GuardExport("Demo_Export", static_cast<char*>(nullptr), [&] { return text; }), text);
  EXPECT_EQ(GuardExport("Demo_Export", 0, [] { return 5; }), 5);
  EXPECT_TRUE(debug.lines().empty());
}

TEST(GuardedExportTest, AnExportWithoutResultRunsOnceAndSwallowsItsException) {
  DebugLines debug;
  int runs = 0;
  GuardExport("Demo_Void", [&] { ++runs; });
  GuardExport("Demo_Void", [&] {
    ++runs;
    throw std::logic_error("bad state");
  });
  // One run each: the increment comes before the throw, so a second try of the failing body would
  // give 3.
  EXPECT_EQ(runs, 2);
  ASSERT_EQ(debug.lines().size(), 1u);
  EXPECT_EQ(debug.lines()[0], "Demo_Void failed: bad state\n");
}

}  // namespace
}  // namespace zv
