// The ATSC, QAM and ISDB-T tune dialog and its scan on the scripted backend.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "tests/terrestrial/dialog_fixture.h"

namespace zv::terr::test {
namespace {

using ui::ScriptedDialog;
using AtscTest = DialogTest;
using Rows_t = std::vector<std::vector<std::string>>;

// The steps run in one open dialog, so each starts from the text the step before it left. Typing
// into either field fills the other, and the typed field must keep its text as typed; a rewrite
// would disturb the user in the middle of a number.
TEST_F(AtscTest, ChannelAndFrequencyFollowEachOther) {
  RunAtsc(AtscLayout::kAtsc, [&](ScriptedDialog& d) {
    EXPECT_EQ(d.Caption(), "Tune Test Source");
    struct Step {
      int field;
      const char* typed;
      int other;
      const char* shown;
    };
    // A value with no counterpart turns the other field to "0", not to blank: 60 lies between
    // channel 2 (57) and channel 3 (63), 70 is one past the last channel, 69, and an empty
    // frequency has no channel. 180 lies halfway between 177 and 183 and is expected to show
    // channel 7.
    const Step steps[] = {
        {kAtscChannel, "7", kAtscFrequency, "177"}, {kAtscFrequency, "180", kAtscChannel, "7"},
        {kAtscFrequency, "60", kAtscChannel, "0"},  {kAtscChannel, "70", kAtscFrequency, "0"},
        {kAtscChannel, "14", kAtscFrequency, "473"}, {kAtscFrequency, "", kAtscChannel, "0"},
    };
    for (const Step& s : steps) {
      d.Type(s.field, s.typed);
      EXPECT_EQ(d.Text(s.other), s.shown) << s.typed;
      EXPECT_EQ(d.Text(s.field), s.typed) << "the typed field is not rewritten";
    }
    d.Close();
  });
  // The ATSC layout leaves fQAM at 0 and the QAM layout leaves it at 1. The flag also decides
  // which list file is read, ATSC.lst or QAM.lst.
  EXPECT_EQ(host().fQAM, 0);
}

// fHRC picks the cable plan: channel 1 is 74 with the flag set and 75 without it. It is set before
// the dialog opens because the HRC and IRC buttons take their first state from it.
TEST_F(AtscTest, QamFollowsIrcAndHrc) {
  host().fHRC = 1;
  RunAtsc(AtscLayout::kQam, [&](ScriptedDialog& d) {
    EXPECT_TRUE(d.Checked(kAtscHrc));
    EXPECT_FALSE(d.Checked(kAtscIrc));
    d.Type(kAtscChannel, "1");
    EXPECT_EQ(d.Text(kAtscFrequency), "74");
    // The click changes fHRC at once, without waiting for the dialog to close. Channel 1 is then
    // typed again so that its frequency is worked out under the new plan, 75 in place of 74.
    d.Click("IRC");
    EXPECT_EQ(host().fHRC, 0);
    d.Type(kAtscChannel, "1");
    EXPECT_EQ(d.Text(kAtscFrequency), "75");
    // The reverse direction goes through the same plan. Cable channel numbers do not rise with
    // frequency, so 93 gives channel 95 although channel 1 is at 75.
    d.Type(kAtscFrequency, "93");
    EXPECT_EQ(d.Text(kAtscChannel), "95");
    d.Click("HRC");
    EXPECT_EQ(host().fHRC, 1);
    d.Close();
  });
  EXPECT_EQ(host().fQAM, 1);
}

TEST_F(AtscTest, OpeningHighlightsTheTunedEntryOrTheFirst) {
  // The lines are out of order because loading sorts by frequency: 473 stands second in the file
  // but ends up in row 2, counted from 0. A tuned 600 matches no entry, so row 0 is highlighted
  // and the field shows that entry's 57 instead of 600.
  WriteLines("ATSC.lst", {"183\tEight", "473\tFourteen", "57\tTwo"});
  struct Case {
    int tuned;
    int row;
    const char* shown;
  };
  for (const Case& c : {Case{473, 2, "473"}, Case{600, 0, "57"}}) {
    src().nFrequency = c.tuned;
    RunAtsc(AtscLayout::kAtsc, [&](ScriptedDialog& d) {
      EXPECT_EQ(Rows(d, kAtscMuxList),
                (Rows_t{{"2", "57", "Two"}, {"8", "183", "Eight"}, {"14", "473", "Fourteen"}}));
      EXPECT_TRUE(d.Highlighted(kAtscMuxList, c.row));
      EXPECT_EQ(d.LastEnsuredVisible(kAtscMuxList), c.row);
      EXPECT_EQ(d.Text(kAtscFrequency), c.shown);
      // The highlight does not count as a selection.
      EXPECT_EQ(host().nSelectedATSCMux, -1);
      // Delete goes by the selection, which is still -1, so it reports an error here although a
      // row is highlighted.
      d.Click(kAtscDelete);
      EXPECT_TRUE(Messaged("Please select the mux you want to delete.", ui::Icon::kError));
      d.Close();
    });
  }
}

TEST_F(AtscTest, ListColumns) {
  RunAtsc(AtscLayout::kQam, [&](ScriptedDialog& d) {
    const std::vector<ui::ListColumn> columns = d.Columns(kAtscMuxList);
    // The loop below indexes three columns, so another count has to end the check before it reads
    // past the end.
    ASSERT_EQ(columns.size(), 3u);
    const char* titles[] = {"Channel", "Frequency", "Description"};
    const int widths[] = {60, 70, 130};
    const ui::Align aligns[] = {ui::Align::kCenter, ui::Align::kCenter, ui::Align::kLeft};
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(columns[k].title, titles[k]);
      EXPECT_EQ(columns[k].width, widths[k]);
      EXPECT_EQ(columns[k].align, aligns[k]);
    }
    d.Close();
  });
}

TEST_F(AtscTest, AddWarnsTwiceThenAppendsUnsorted) {
  // Both refusals are checked before a driver for "add_channel" is registered: frequency 0 has no
  // channel, and channel 15 is 479, which the second line already holds. Neither click may get as
  // far as opening the second dialog.
  WriteLines("ATSC.lst", {"473\tFourteen", "479\tFifteen"});
  RunAtsc(AtscLayout::kAtsc, [&](ScriptedDialog& d) {
    d.Type(kAtscFrequency, "0");
    d.Click(kAtscAdd);
    EXPECT_TRUE(Messaged("Please enter a valid channel/frequency first", ui::Icon::kWarning));
    EXPECT_EQ(d.Focused(), kAtscChannel);
    d.Type(kAtscChannel, "15");
    d.Click(kAtscAdd);
    EXPECT_TRUE(Messaged("This channel/frequency is already defined", ui::Icon::kWarning));
    // Two drivers are queued under one name and each serves one opening, in the order registered.
    // The first Add is therefore cancelled and the second accepted.
    backend().OnDialog("add_channel", [&](ScriptedDialog& a) {
      EXPECT_EQ(a.Caption(), "Add Channel");
      EXPECT_EQ(a.Text(kAddValue), "Channel 7 Frequency 177 MHz");
      EXPECT_EQ(a.Focused(), kAddDescription);
      a.Click("Cancel");
    });
    const std::string long_text(70, 'z');
    backend().OnDialog("add_channel", [&](ScriptedDialog& a) {
      a.Type(kAddDescription, long_text);
      a.Click("OK");
    });
    d.Type(kAtscChannel, "7");
    d.Click(kAtscAdd);
    // The cancelled Add leaves the two loaded rows as they were, and channel 7 is still in the
    // field for the second click.
    EXPECT_EQ(d.ListRowCount(kAtscMuxList), 2);
    d.Click(kAtscAdd);
    // The 70 typed characters are cut twice: szNewMuxName holds 63 of them, and the list entry,
    // and with it the file, holds 47.
    EXPECT_EQ(std::string(host().szNewMuxName), long_text.substr(0, 63));
    EXPECT_EQ(Rows(d, kAtscMuxList), (Rows_t{{"14", "473", "Fourteen"},
                                             {"15", "479", "Fifteen"},
                                             {"7", "177", long_text.substr(0, 47)}}));
    // 177 is lower than both loaded frequencies yet stands last, because Add appends without
    // sorting. The new row is selected and nSelectedATSCMux follows it, so an Edit or Delete right
    // after would act on the new mux.
    EXPECT_EQ(d.ListSelection(kAtscMuxList), 2);
    EXPECT_EQ(host().nSelectedATSCMux, 2);
    EXPECT_EQ(d.Focused(), kAtscMuxList);
    d.Close();
  });
  EXPECT_EQ(ReadBytes("ATSC.lst"),
            "473\tFourteen\r\n479\tFifteen\r\n177\t" + std::string(47, 'z') + "\r\n");
}

TEST_F(AtscTest, AddToAFullListShowsAMessage) {
  std::vector<std::string> lines;
  // Frequencies from 1000 up fill every place without colliding with channel 7 at 177, so the
  // refusal comes from the full list and not from the duplicate check.
  for (int k = 0; k < ZV_ATSC_MUXES; ++k) lines.push_back(std::to_string(1000 + k) + "\tx");
  WriteLines("ATSC.lst", lines);
  RunAtsc(AtscLayout::kAtsc, [&](ScriptedDialog& d) {
    d.Type(kAtscChannel, "7");
    d.Click(kAtscAdd);
    EXPECT_TRUE(
        Messaged("The list is full: delete a mux before adding another", ui::Icon::kWarning));
    // The message comes in place of the "add_channel" dialog, for which no driver is registered
    // here.
    EXPECT_EQ(d.ListRowCount(kAtscMuxList), ZV_ATSC_MUXES);
    d.Close();
  });
  EXPECT_TRUE(backend().UnusedDrivers().empty());
}

TEST_F(AtscTest, DeleteRemovesAtOnceAndSelectsTheNextRow) {
  WriteLines("ATSC.lst", {"57\tA", "63\tB", "69\tC"});
  RunAtsc(AtscLayout::kAtsc, [&](ScriptedDialog& d) {
    // Deleting row 1 moves 69 up from row 2 into its place. The selection stays on index 1, so it
    // now means the next mux and the frequency field changes to 69.
    d.SelectRow(kAtscMuxList, 1);
    d.Click(kAtscDelete);
    EXPECT_TRUE(backend().Messages().empty()) << "no question";
    EXPECT_EQ(Rows(d, kAtscMuxList), (Rows_t{{"2", "57", "A"}, {"4", "69", "C"}}));
    EXPECT_EQ(d.ListSelection(kAtscMuxList), 1);
    EXPECT_EQ(host().nSelectedATSCMux, 1);
    EXPECT_EQ(d.Text(kAtscFrequency), "69");
    // This removes the last row. No row follows it, so the selection falls back to -1 and row 0
    // has to be selected before the next Delete.
    d.Click(kAtscDelete);
    EXPECT_EQ(host().nSelectedATSCMux, -1);
    d.SelectRow(kAtscMuxList, 0);
    d.Click(kAtscDelete);
    EXPECT_EQ(d.ListRowCount(kAtscMuxList), 0);
    d.Close();
  });
  // An emptied list is not written: the file stays as it was.
  EXPECT_EQ(ReadBytes("ATSC.lst"), "57\tA\r\n63\tB\r\n69\tC\r\n");
}

TEST_F(AtscTest, EditDescriptionShowsTheChannel) {
  WriteLines("QAM.lst", {"75\tCable one"});
  RunAtsc(AtscLayout::kQam, [&](ScriptedDialog& d) {
    // With nothing selected, "..." must stop at the message. The driver for the edit dialog is
    // registered after this click, so an opening here would find none.
    d.Click("...");
    EXPECT_TRUE(
        Messaged("Please select the mux who's description you want to change.", ui::Icon::kError));
    // The dialog names the mux by its channel, not by its frequency: 75 is channel 1 of the IRC
    // plan. Enter accepts the text just as a confirming button would.
    backend().OnDialog("edit_description", [&](ScriptedDialog& e) {
      EXPECT_EQ(e.Text(kEditWhat), "Channel");
      EXPECT_EQ(e.Text(kEditValue), "1");
      EXPECT_EQ(e.Text(kEditDescription), "Cable one");
      e.Type(kEditDescription, "Renamed");
      e.PressEnter();
    });
    d.SelectRow(kAtscMuxList, 0);
    d.Click("...");
    EXPECT_EQ(d.Cell(kAtscMuxList, 0, 2), "Renamed");
    d.Close();
  });
  // The new description reaches the file with the frequency unchanged, once the dialog has been
  // closed.
  EXPECT_EQ(ReadBytes("QAM.lst"), "75\tRenamed\r\n");
}

TEST_F(AtscTest, EachDialogLoadsTheListOfItsOwnFile) {
  WriteLines("ATSC.lst", {"473\tBroadcast"});
  WriteLines("QAM.lst", {"75\tCable"});
  const std::string atsc = ReadBytes("ATSC.lst"), qam = ReadBytes("QAM.lst");
  // Opens the given dialog and checks that it lists one mux with this description. A failed
  // ASSERT_EQ returns from the inner lambda alone, before d.Close(), and the calls after it still
  // run.
  auto shows = [&](AtscLayout layout, const char* description) {
    RunAtsc(layout, [&](ScriptedDialog& d) {
      ASSERT_EQ(d.ListRowCount(kAtscMuxList), 1);
      EXPECT_EQ(d.Cell(kAtscMuxList, 0, 2), description);
      d.Close();
    });
  };
  // ATSC then QAM without a reset, then back; and the same after a reset.
  shows(AtscLayout::kAtsc, "Broadcast");
  shows(AtscLayout::kQam, "Cable");
  shows(AtscLayout::kAtsc, "Broadcast");
  // The reset makes the helper forget which file its list came from, so the next opening has to
  // load again. The expected rows are the same with and without it.
  SourceHelper_ResetFirstTimeFlag();
  shows(AtscLayout::kQam, "Cable");
  shows(AtscLayout::kAtsc, "Broadcast");
  // The other tune dialogs' lists stay apart too.
  RunDvbt([&](ScriptedDialog& d) { d.Close(); });
  shows(AtscLayout::kQam, "Cable");
  // Each opening ended with a Close, which is where lists are written. Unchanged bytes show that
  // no list went into the other layout's file, and opening the DVB-T dialog without a list creates
  // no DVBT.lst.
  EXPECT_EQ(ReadBytes("ATSC.lst"), atsc);
  EXPECT_EQ(ReadBytes("QAM.lst"), qam);
  EXPECT_FALSE(Exists("DVBT.lst"));
}

TEST_F(AtscTest, IsdbtActsOnlyThroughFrequencyTuneAndCancel) {
  WriteLines("QAM.lst", {"75\tCable"});
  // fQAM is set by hand because this layout leaves it alone; the value 1 makes the dialog load
  // QAM.lst, and it must still be 1 at the end.
  host().fQAM = 1;
  src().nFrequency = 500;
  const int result = RunAtsc(AtscLayout::kIsdbt, [&](ScriptedDialog& d) {
    for (int id : {kAtscChannel, kAtscCableMode, kAtscMuxList, kAtscEdit, kAtscAdd, kAtscDelete,
                   kAtscScan, kAtscProgress, kAtscStatus}) {
      EXPECT_FALSE(d.Enabled(id)) << id;
    }
    EXPECT_TRUE(d.Enabled(kAtscFrequency));
    // The list of fQAM's file is loaded as in the ATSC dialog, but it is
    // inert: the field shows nFrequency, not the first entry's.
    EXPECT_EQ(d.Cell(kAtscMuxList, 0, 2), "Cable");
    EXPECT_EQ(d.Text(kAtscFrequency), "500");
    EXPECT_FALSE(d.Highlighted(kAtscMuxList, 0));
    // 551 would be channel 27 in the ATSC plan (473 + 13 * 6), so an empty channel field shows
    // that this layout does not consult that plan.
    d.Type(kAtscFrequency, "551");
    EXPECT_EQ(d.Text(kAtscChannel), "") << "no ISDB-T channel plan";
    d.Click("Tune");
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(src().nFrequency, 551);
  EXPECT_EQ(host().fQAM, 1);
}

TEST_F(AtscTest, TuneAndDoubleClick) {
  WriteLines("ATSC.lst", {"177\tSeven", "183\tEight"});
  // The three openings share one source record. Tune and a double click return 1 and store a
  // frequency; Cancel returns 0 and stores nothing. An empty field is accepted by Tune and stored
  // as 0.
  EXPECT_EQ(RunAtsc(AtscLayout::kAtsc,
                    [&](ScriptedDialog& d) {
                      d.Type(kAtscFrequency, "");
                      d.Click("Tune");
                    }),
            1);
  EXPECT_EQ(src().nFrequency, 0);
  // Row 1 is 183. The double click both picks the row and closes the dialog, so no click on Tune
  // is needed.
  EXPECT_EQ(RunAtsc(AtscLayout::kAtsc, [&](ScriptedDialog& d) { d.DoubleClickRow(kAtscMuxList, 1); }),
            1);
  EXPECT_EQ(src().nFrequency, 183);
  EXPECT_EQ(RunAtsc(AtscLayout::kAtsc,
                    [&](ScriptedDialog& d) {
                      d.Type(kAtscChannel, "14");
                      d.Click("Cancel");
                    }),
            0);
  // Channel 14 had put 473 into the field, but the cancelled dialog leaves the 183 of the double
  // click.
  EXPECT_EQ(src().nFrequency, 183);
}

TEST_F(AtscTest, UhfOnlyScanStartsAtFourteen) {
  // Each tune takes a moment, so the scan is seen running.
  UseSource("transmitter=473,0,any,digital transmitter=57,0,any,digital delay=1");
  // A frequency that is in no channel plan, so that its return after the scan can be told from a
  // frequency the scan tuned to.
  src().nFrequency = 999;
  RunAtsc(AtscLayout::kAtsc, [&](ScriptedDialog& d) {
    d.Click("UHF Only");
    d.Click("Scan");
    PumpUntil(d, [&] { return d.Visible(kAtscProgress); });
    WaitForScan(d);
    EXPECT_FALSE(d.Visible(kAtscProgress));
    // The range is in channel numbers. Channels 14 to 69 make the 56 tunes expected below, from
    // 473 to 473 + 55 * 6 = 803. The transmitter at 57 is channel 2, which this scan passes by, so
    // one row is found.
    EXPECT_EQ(d.ProgressRange(kAtscProgress), std::make_pair(14, 69));
    EXPECT_EQ(Rows(d, kAtscMuxList), (Rows_t{{"14", "473", ""}}));
    d.Close();
  });
  const std::vector<std::string> log = TuneLog();
  ASSERT_EQ(log.size(), 56u);
  EXPECT_EQ(log.front().substr(0, 4), "473 ");
  EXPECT_EQ(log.back().substr(0, 4), "803 ");
  EXPECT_EQ(src().nFrequency, 999);
}

TEST_F(AtscTest, ScanFindsChannelEightAt183AndSortsAtTheEnd) {
  WriteLines("ATSC.lst", {"803\tTop"});
  // The digital transmitter becomes an entry. The analog one at 69, channel 4, is logged as NTSC
  // but gets no row. 803 has no transmitter, yet its loaded entry stays, since a scan adds to the
  // list and does not clear it.
  UseSource("transmitter=183,0,any,digital transmitter=69,0,any,analog");
  RunAtsc(AtscLayout::kAtsc, [&](ScriptedDialog& d) {
    d.Click("Scan");
    EXPECT_EQ(d.Text(kAtscScan), "Stop");
    WaitForScan(d);
    EXPECT_EQ(d.Text(kAtscScan), "Scan");
    EXPECT_EQ(d.Text(kAtscStatus), "");
    EXPECT_EQ(Rows(d, kAtscMuxList), (Rows_t{{"8", "183", ""}, {"69", "803", "Top"}}));
    // The refill highlights against the last channel's frequency, 803.
    EXPECT_TRUE(d.Highlighted(kAtscMuxList, 1));
    EXPECT_EQ(d.Text(kAtscFrequency), "803");
    d.Close();
  });
  const std::vector<std::string> log = TuneLog();
  // Channels 2 to 69 give 68 tunes, starting at channel 2's 57.
  ASSERT_EQ(log.size(), 68u);
  EXPECT_EQ(log.front(), "57 0 1 0");
  EXPECT_TRUE(Logged("8 - locked\n"));
  EXPECT_TRUE(Logged("4 - NTSC\n"));
  // A channel where nothing was found is logged as its bare number.
  EXPECT_TRUE(Logged("5\n"));
  EXPECT_EQ(src().fQuiet, 0);
}

TEST_F(AtscTest, QamScanCoversTheCablePlan) {
  // fHRC is 1, so the plan starts at 74 and its channel 134 lies at 854. One tune for each channel
  // from 1 to 134 gives the 134 log entries.
  host().fHRC = 1;
  UseSource("transmitter=854,0,any,digital");
  RunAtsc(AtscLayout::kQam, [&](ScriptedDialog& d) {
    d.Click("Scan");
    WaitForScan(d);
    EXPECT_EQ(Rows(d, kAtscMuxList), (Rows_t{{"134", "854", ""}}));
    d.Close();
  });
  const std::vector<std::string> log = TuneLog();
  ASSERT_EQ(log.size(), 134u);
  EXPECT_EQ(log.front().substr(0, 3), "74 ");
  // QAM.lst did not exist before. A find has no description, but the TAB after its frequency is
  // still written.
  EXPECT_EQ(ReadBytes("QAM.lst"), "854\t\r\n");
}

TEST_F(AtscTest, StoppedScanLeavesItsFindsAtTheEnd) {
  WriteLines("ATSC.lst", {"803\tTop"});
  UseSource("transmitter=57,0,any,digital transmitter=479,0,any,digital delay=2");
  RunAtsc(AtscLayout::kAtsc, [&](ScriptedDialog& d) {
    d.Click("Scan");
    // The count reaches 2 when 57 joins the loaded 803. The delay keeps the scan running from
    // there, so the stop arrives before all 68 channels are tuned.
    PumpUntil(d, [&] { return host().nATSCMuxCount == 2; });
    EXPECT_FALSE(d.Enabled(kAtscAdd));
    // The button is addressed by its id because its caption reads "Stop" during the scan. The
    // click returns with the scan already ended, so the checks that follow need no pumping.
    d.Click(kAtscScan);
    EXPECT_FALSE(ScanRunning(host()));
    EXPECT_EQ(d.Text(kAtscScan), "Scan");
    EXPECT_FALSE(d.Visible(kAtscProgress));
    EXPECT_EQ(d.Text(kAtscStatus), "");
    EXPECT_TRUE(d.Enabled(kAtscAdd));
    // Not sorted, not refilled: the find stays at the end.
    EXPECT_EQ(host().aATSCMuxes[1].nFrequency, 57);
    d.Close();
  });
  // Closing saves the entries in memory order, so the find stays behind 803 in the file too.
  EXPECT_EQ(ReadBytes("ATSC.lst"), "803\tTop\r\n57\t\r\n");
  EXPECT_LT(TuneLog().size(), 68u);
}

// After a stop the finds have rows, unsorted: Add shows and selects the
// mux it added, Delete of the last row leaves no entry without a row.
TEST_F(AtscTest, AfterAStoppedScanRowsAndEntriesStayInStep) {
  WriteLines("ATSC.lst", {"803\tTop"});
  UseSource("transmitter=57,0,any,digital transmitter=479,0,any,digital delay=2");
  RunAtsc(AtscLayout::kAtsc, [&](ScriptedDialog& d) {
    d.Click("Scan");
    PumpUntil(d, [&] { return host().nATSCMuxCount == 2; });
    d.Click(kAtscScan);
    ASSERT_FALSE(ScanRunning(host()));
    EXPECT_EQ(Rows(d, kAtscMuxList), (Rows_t{{"69", "803", "Top"}, {"2", "57", ""}}));
    backend().OnDialog("add_channel", [&](ScriptedDialog& a) {
      a.Type(kAddDescription, "Added");
      a.Click("OK");
    });
    // The new mux must take index 2 in both the rows and aATSCMuxes. If the find at 57 had an
    // entry but no row, the row number and the entry index would differ by one and Delete would
    // remove the wrong mux.
    d.Type(kAtscChannel, "7");
    d.Click(kAtscAdd);
    EXPECT_EQ(Rows(d, kAtscMuxList),
              (Rows_t{{"69", "803", "Top"}, {"2", "57", ""}, {"7", "177", "Added"}}));
    EXPECT_EQ(d.ListSelection(kAtscMuxList), 2);
    EXPECT_EQ(host().nSelectedATSCMux, 2);
    d.Click(kAtscDelete);
    EXPECT_EQ(d.ListRowCount(kAtscMuxList), host().nATSCMuxCount);
    EXPECT_EQ(host().nSelectedATSCMux, -1);
    d.SelectRow(kAtscMuxList, 1);
    d.Click(kAtscDelete);
    EXPECT_EQ(Rows(d, kAtscMuxList), (Rows_t{{"69", "803", "Top"}}));
    EXPECT_EQ(host().nATSCMuxCount, 1);
    d.Close();
  });
  EXPECT_EQ(ReadBytes("ATSC.lst"), "803\tTop\r\n");
}

// One scan, one plan: IRC and HRC wait while it runs, as "...", add and
// delete do.
TEST_F(AtscTest, IrcAndHrcAreDisabledWhileAQamScanRuns) {
  UseSource("transmitter=75,0,any,digital delay=2");
  host().fHRC = 0;
  RunAtsc(AtscLayout::kQam, [&](ScriptedDialog& d) {
    EXPECT_TRUE(d.Enabled(kAtscIrc));
    d.Click("Scan");
    // Checked right after the click, without pumping: the buttons must be disabled by the time
    // Click returns, or a click could still change the plan of the scan just started.
    for (int id : {kAtscIrc, kAtscHrc, kAtscEdit, kAtscAdd, kAtscDelete}) {
      EXPECT_FALSE(d.Enabled(id)) << id;
    }
    d.Click(kAtscScan);
    ASSERT_FALSE(ScanRunning(host()));
    EXPECT_TRUE(d.Enabled(kAtscIrc));
    EXPECT_TRUE(d.Enabled(kAtscHrc));
    d.Close();
  });
  EXPECT_EQ(host().fHRC, 0);
}

#ifndef _WIN32
// A FIFO where the list belongs: the dialog opens at once, its status line
// says why the list is empty, and closing leaves the FIFO as it was.
TEST_F(AtscTest, AFifoWhereTheListBelongsIsNamedInTheStatusLine) {
  const std::string fifo = folder() + "/QAM.lst";
  // Opening a FIFO for reading normally blocks until a writer comes. There is none here, so a
  // plain open would hang the dialog.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  RunAtsc(AtscLayout::kQam, [&](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(kAtscStatus), "QAM.lst not read: not a regular file");
    EXPECT_EQ(d.ListRowCount(kAtscMuxList), 0);
    // Adding still works in memory. The list is then not empty when the dialog closes, so an
    // attempt to save it would have something to write.
    backend().OnDialog("add_channel", [&](ScriptedDialog& a) { a.Click("OK"); });
    d.Type(kAtscChannel, "2");
    d.Click(kAtscAdd);
    EXPECT_EQ(d.ListRowCount(kAtscMuxList), 1);
    d.Close();
  });
  struct stat st {};
  // lstat looks at the path itself, so a regular file put in the FIFO's place by a save would
  // show.
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
#endif

TEST_F(AtscTest, TuneDuringAScanStopsItFirst) {
  UseSource("delay=2 tune=0");
  const int result = RunAtsc(AtscLayout::kAtsc, [&](ScriptedDialog& d) {
    d.Click("Scan");
    PumpUntil(d, [&] { return TuneLog().size() >= 2; });
    // Channel 20 is 473 + 6 * 6 = 509. The scan tunes through the same source and puts the old
    // frequency back when it ends, so it has to be over before 509 is stored, or the choice would
    // be lost.
    d.Type(kAtscChannel, "20");
    d.Click("Tune");
    EXPECT_FALSE(ScanRunning(host()));
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(src().nFrequency, 509);
  EXPECT_EQ(src().fQuiet, 0);
}

TEST_F(AtscTest, SourceWithoutTuneCannotScan) {
  UseSourceWithoutTune();
  RunAtsc(AtscLayout::kQam, [&](ScriptedDialog& d) {
    d.Click("Scan");
    // The scan ends by itself with a reason in the status line. The button must return to "Scan"
    // and Add must be enabled again, as after a completed scan.
    WaitForScan(d);
    EXPECT_EQ(d.Text(kAtscStatus), kCannotScanText);
    EXPECT_EQ(d.Text(kAtscScan), "Scan");
    EXPECT_TRUE(d.Enabled(kAtscAdd));
    d.Close();
  });
  EXPECT_TRUE(Logged("SourceHelper: the source has no Zarvelon_Tune; the scan ends\n"));
}

TEST_F(AtscTest, FullListDuringAScan) {
  std::vector<std::string> lines;
  for (int k = 0; k < ZV_ATSC_MUXES; ++k) lines.push_back(std::to_string(1000 + k) + "\tx");
  WriteLines("ATSC.lst", lines);
  UseSource("transmitter=177,0,any,digital");
  RunAtsc(AtscLayout::kAtsc, [&](ScriptedDialog& d) {
    d.Click("Scan");
    WaitForScan(d);
    d.Close();
  });
  // The lock on channel 7 finds no room and is logged as such. The scan does not break off there:
  // it still tunes all 68 channels.
  EXPECT_EQ(host().nATSCMuxCount, ZV_ATSC_MUXES);
  EXPECT_EQ(TuneLog().size(), 68u);
  EXPECT_TRUE(Logged("7 - locked, list full\n"));
}

}  // namespace
}  // namespace zv::terr::test
