// SourceHelper_myGetOpenFileName and the busy cursor, on the scripted backend.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/bounded_text.h"
#include "ui/busy_cursor.h"
#include "ui/open_file.h"
#include "ui/scripted/scripted_backend.h"
#include "zarvelon/sourcehelper.h"

namespace zv::ui {
namespace {

#ifdef _WIN32
// Drives the file-open export and the busy cursor through a scripted backend instead of a real
// dialog. Tests queue the user's answers first, call the export with a ZvOpenFileName record, then
// check the result, the caller's buffers and the requests the backend recorded. The fixture shares
// one record and its two buffers across calls, so what a successful call writes is what the next
// one starts from. Expected paths are built with the separator chosen here.
constexpr char kSep = '\\';
#else
constexpr char kSep = '/';
#endif

// Builds a path from parts joined by the platform's separator.
std::string P(std::initializer_list<const char*> parts, bool trailing = false) {
  // An empty first part gives a rooted path: {"", "data"} becomes "/data" where the separator is
  // '/'. With trailing set, {""} gives the separator alone, the root folder.
  std::string path;
  bool first = true;
  for (const char* part : parts) {
    if (!first) path += kSep;
    path += part;
    first = false;
  }
  if (trailing) path += kSep;
  return path;
}

class OpenFileTest : public ::testing::Test {
 protected:
  ScriptedBackend backend;
  char file[64] = "";
  char dir[64] = "start";
  ZvOpenFileName ofn;
  // Description and pattern pairs, each string ended by a zero; the literal's own terminator
  // closes the list. Two pairs make the four filter entries checked below.
  const char* filter = "SatcoDX Files (*.sdx)\0*.sdx\0All Files (*.*)\0*.*\0";

  void SetUp() override {
    std::memset(&ofn, 0, sizeof(ofn));
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof(file);
    ofn.lpstrInitialDir = dir;
    ofn.lpstrTitle = "Open";
  }
};

TEST_F(OpenFileTest, ChoiceLeavesItsFolderForTheNextDialog) {
  struct Case {
    const char* what;
    std::optional<std::string> choice;  // nullopt: cancel
    int result;
    std::string file, dir;
  } cases[] = {
      {"chosen", P({"", "data", "sat", "astra.sdx"}), 1, P({"", "data", "sat", "astra.sdx"}),
       P({"", "data", "sat"}, true)},
      {"in the root", P({"", "a.sdx"}), 1, P({"", "a.sdx"}), P({""}, true)},
      {"bare name keeps the folder", std::string("a.sdx"), 1, "a.sdx", "start"},
      {"cancel", std::nullopt, 0, "", "start"},
      {"too long for the buffer", std::string(80, 'x'), 0, "", "start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The record still points at these buffers, so a successful case would otherwise leak into the
    // next.
    CopyText(file, "");
    CopyText(dir, "start");
    if (c.choice) {
      backend.QueueOpenFile(*c.choice);
    } else {
      backend.QueueOpenFileCancel();
    }
    EXPECT_EQ(SourceHelper_myGetOpenFileName(&ofn), c.result);
    // The 80-character choice cannot fit the 64-byte buffer and must leave both texts as a cancel
    // does.
    EXPECT_EQ(std::string(file), c.file);
    EXPECT_EQ(std::string(dir), c.dir);
  }
  EXPECT_TRUE(backend.Problems().empty());
}

TEST_F(OpenFileTest, NextRequestStartsInTheRememberedFolder) {
  backend.QueueOpenFile(P({"", "lists", "one.csv"}));
  backend.QueueOpenFileCancel();
  ASSERT_EQ(SourceHelper_myGetOpenFileName(&ofn), 1);
  EXPECT_EQ(SourceHelper_myGetOpenFileName(&ofn), 0);
  ASSERT_EQ(backend.OpenFileRequests().size(), 2u);
  EXPECT_EQ(backend.OpenFileRequests()[0].initial_dir, "start");
  EXPECT_EQ(backend.OpenFileRequests()[1].initial_dir, P({"", "lists"}, true));
  // Nothing resets the buffers between the two calls, so the first choice is offered again.
  EXPECT_EQ(backend.OpenFileRequests()[1].file, P({"", "lists", "one.csv"}));
  EXPECT_EQ(backend.OpenFileRequests()[1].filter.size(), 4u);
  // The cancel changed nothing.
  EXPECT_EQ(std::string(dir), P({"", "lists"}, true));
}

TEST_F(OpenFileTest, MissingBuffersAreRefusedOrLeftAlone) {
  // One precondition is broken at a time; the file buffer is restored before the size is zeroed.
  EXPECT_EQ(SourceHelper_myGetOpenFileName(nullptr), 0);
  ofn.lpstrFile = nullptr;
  EXPECT_EQ(SourceHelper_myGetOpenFileName(&ofn), 0);
  ofn.lpstrFile = file;
  ofn.nMaxFile = 0;
  EXPECT_EQ(SourceHelper_myGetOpenFileName(&ofn), 0);
  EXPECT_TRUE(backend.OpenFileRequests().empty());  // no dialog for a call that cannot work

  ofn.nMaxFile = sizeof(file);
  ofn.lpstrInitialDir = nullptr;  // chosen, but nowhere to remember it
  backend.QueueOpenFile(P({"", "x", "y.sdx"}));
  EXPECT_EQ(SourceHelper_myGetOpenFileName(&ofn), 1);
  EXPECT_EQ(std::string(file), P({"", "x", "y.sdx"}));
}

// A backend whose dialog throws: the export reports a failure instead.
class ThrowingBackend : public ScriptedBackend {
 public:
  bool GetOpenFileName(ZvOpenFileName*) override { throw std::runtime_error("broken"); }
};

TEST(OpenFileFailure, NoExceptionLeavesTheExport) {
  ThrowingBackend backend;
  char file[16] = "";
  ZvOpenFileName ofn;
  std::memset(&ofn, 0, sizeof(ofn));
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof(file);
  EXPECT_EQ(SourceHelper_myGetOpenFileName(&ofn), 0);
}

TEST(BusyCursor, BeginsAndEndsForItsWindowOnEveryPathOut) {
  ScriptedBackend backend;
  // Used only as a distinct non-null value to compare; nothing here looks behind it.
  HWND window = reinterpret_cast<HWND>(&backend);
  std::vector<bool> seen;
  backend.OnBusy([&](bool begin) { seen.push_back(begin); });
  BeginBusyCursor(window);
  EndBusyCursor(window);
  try {
    // Begins a second time, hence two begins to one end; unwinding from the throw supplies the
    // missing end before the handler runs.
    BusyCursor busy(window);
    EXPECT_EQ(backend.BusyBegins(), 2);
    EXPECT_EQ(backend.BusyEnds(), 1);
    throw std::runtime_error("interrupted");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));
  // Two entries for two begins and two ends: one per pair.
  EXPECT_EQ(backend.BusyWindows(), (std::vector<HWND>{window, window}));
}

}  // namespace
}  // namespace zv::ui
