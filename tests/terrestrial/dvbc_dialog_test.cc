// The DVB-C tune dialog on the scripted backend.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/terrestrial/dialog_fixture.h"

namespace zv::terr::test {
namespace {

using ui::ScriptedDialog;
using DvbcTest = DialogTest;

// The tests run the DVB-C dialog through driver lambdas, which read and operate its controls while
// RunDvbc is still executing. Rows come from DigitalTV-c.lst, picking one fills the controls, and
// Tune copies the controls into the source record checked afterwards. This helper builds one line
// of that file: four filler fields, then frequency in kHz, QAM index, symbol rate, inversion and
// bandwidth code. The file is input only and keeps its bytes when the dialog closes.
std::string DvbcLine(const std::string& five_to_nine) { return "a\tb\tc\td\t" + five_to_nine + "\t"; }

TEST_F(DvbcTest, EmptyListShowsNoListPart) {
  int full_height = 0;
  RunDvbc([&](ScriptedDialog& d) {
    EXPECT_EQ(d.Caption(), "Tune Test Source");
    EXPECT_LT(d.Height(), DvbcTemplate().height);
    // Despite its name this is the shortened height of a dialog without a list. It is kept for the
    // comparison with the separator after the dialog has closed.
    full_height = d.Height();
    EXPECT_EQ(d.ComboEntries(kDvbcQamMode),
              (std::vector<std::string>{"QAM-16", "QAM-32", "QAM-64", "QAM-128", "QAM-256"}));
    d.Close();
  });
  // The separator's bottom edge ends the dialog.
  for (const ui::Control& c : DvbcTemplate().controls) {
    if (c.id == kDvbcSeparator) {
      EXPECT_EQ(full_height, c.y + c.height);
    }
  }
}

TEST_F(DvbcTest, OpensWithTheSourceRecord) {
  src().nFrequency = 346000;
  src().nSymbolRate = 6900;
  src().fSpectrumInversion = 0;
  src().nBandwidth = 2;
  // The combo has entries 0 to 4, so 7 selects none and its text stays empty.
  src().nQAMMode = 7;
  RunDvbc([&](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(kDvbcFrequency), "346.000");
    EXPECT_EQ(d.Text(kDvbcSymbolRate), "6900");
    EXPECT_TRUE(d.Checked(kDvbcInversionNo));
    EXPECT_TRUE(d.Checked(kDvbcBandwidth8));
    EXPECT_EQ(d.ComboText(kDvbcQamMode), "");
    EXPECT_EQ(d.Focused(), kDvbcFrequency);
    EXPECT_TRUE(d.FocusSelectedAll());
    d.Close();
  });
}

TEST_F(DvbcTest, PickingARowAndTuning) {
  // The lines are in descending order, but the rows must come out ascending. The last line has a
  // QAM index and a bandwidth code outside their ranges, which show as blank cells.
  WriteLines("DigitalTV-c.lst", {DvbcLine("474000\t2\t6900000\t0\t2"),
                                 DvbcLine("346000\t4\t6875000\t1\t1"),
                                 DvbcLine("330000\t9\t1000\t3\t7")});
  src().nQAMMode = 0;
  const int result = RunDvbc([&](ScriptedDialog& d) {
    EXPECT_EQ(d.Height(), DvbcTemplate().height);
    const std::vector<ui::ListColumn> columns = d.Columns(kDvbcMuxList);
    ASSERT_EQ(columns.size(), 5u);
    EXPECT_EQ(columns[0].width, 75);
    EXPECT_EQ(columns[3].title, "Inversion");
    // The file's symbol rate is divided by 1000 for display, so 6875000 becomes 6875. Inversion 0
    // reads as Yes and the nonzero values 1 and 3 as No, the reverse of the source record, where 0
    // is No.
    EXPECT_EQ(Rows(d, kDvbcMuxList),
              (std::vector<std::vector<std::string>>{
                  {"330.000", "1", "", "No", ""},
                  {"346.000", "6875", "QAM-256", "No", "7 MHz"},
                  {"474.000", "6900", "QAM-64", "Yes", "8 MHz"}}));
    // Row 2 is picked first so that row 1 has to replace its inversion and bandwidth choices, not
    // just fill empty controls.
    d.SelectRow(kDvbcMuxList, 2);
    d.SelectRow(kDvbcMuxList, 1);
    EXPECT_EQ(d.Text(kDvbcFrequency), "346.000");
    EXPECT_EQ(d.ComboText(kDvbcQamMode), "QAM-256");
    EXPECT_TRUE(d.Checked(kDvbcInversionNo));
    EXPECT_TRUE(d.Checked(kDvbcBandwidth7));
    d.Click("Tune");
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(src().nFrequency, 346000);
  EXPECT_EQ(src().nSymbolRate, 6875);
  EXPECT_EQ(src().nQAMMode, 4);
  EXPECT_EQ(src().fSpectrumInversion, 0);
  EXPECT_EQ(src().nBandwidth, 1);
  // Double-click tunes too; a mode out of range leaves none chosen.
  EXPECT_EQ(RunDvbc([&](ScriptedDialog& d) { d.DoubleClickRow(kDvbcMuxList, 0); }), 1);
  // This second run starts from the record the first Tune left, which is where the bandwidth of 1
  // checked below comes from.
  EXPECT_EQ(src().nFrequency, 330000);
  EXPECT_EQ(src().nQAMMode, -1);
  EXPECT_EQ(src().nBandwidth, 1) << "no bandwidth button for 7: unchanged";
}

// Tune accepts whatever the controls hold. An empty symbol rate is stored as 0, a combo without a
// choice as -1, and a bandwidth with no matching button stays at 9.
TEST_F(DvbcTest, NothingIsValidated) {
  src().nQAMMode = 7;
  src().nBandwidth = 9;
  src().nSymbolRate = 5;
  const int result = RunDvbc([&](ScriptedDialog& d) {
    d.Type(kDvbcFrequency, "346");
    d.Type(kDvbcSymbolRate, "");
    d.Click("Tune");
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(src().nFrequency, 346000);
  EXPECT_EQ(src().nSymbolRate, 0);
  EXPECT_EQ(src().nQAMMode, -1);
  EXPECT_EQ(src().nBandwidth, 9);
  EXPECT_EQ(RunDvbc([&](ScriptedDialog& d) {
              d.Type(kDvbcFrequency, "1");
              d.Click("Cancel");
            }),
            0);
  // Cancel discards the typed 1, which Tune would have stored as 1000.
  EXPECT_EQ(src().nFrequency, 346000);
}

TEST_F(DvbcTest, TheListIsNeverWritten) {
  const std::string bytes = DvbcLine("474000\t2\t6900000\t0\t2") + "\r\n";
  WriteBytes("DigitalTV-c.lst", bytes);
  RunDvbc([&](ScriptedDialog& d) { d.Close(); });
  EXPECT_EQ(ReadBytes("DigitalTV-c.lst"), bytes);
}

}  // namespace
}  // namespace zv::terr::test
