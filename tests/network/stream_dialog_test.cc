// The UDP/TCP dialog on the scripted backend, in each of its three modes,
// with its list file beside the test program (hExeModule null).
#include "sourcehelper/network/stream_dialog.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "sourcehelper/network/stream_list.h"
#include "tests/core/host_record.h"
#include "ui/scripted/scripted_backend.h"
#include "ui/template_builder.h"
#include "zarvelon/sourcehelper.h"

namespace zv::net {
namespace {

using Strings = std::vector<std::string>;
const Strings kInterfaces = {"192.168.1.10", "10.0.0.2"};

// Each test gets its own host record and scripted backend, but the list files are real files at
// fixed paths, so one test could see what another left. That is why they are removed both before
// and after each test. A test sets up the source and a list, runs the dialog through Open, then
// checks the source and the file.
class StreamDialogTest : public testing::Test {
 protected:
  StreamDialogTest() {
    // A problem the backend reports fails the running test, even if the test's own checks pass.
    backend_.SetProblemHandler([](const std::string& what) { ADD_FAILURE() << what; });
    RemoveLists();
  }
  ~StreamDialogTest() override { RemoveLists(); }
  // Results are ignored, since most tests write only one of the three lists and the others are not
  // there to delete.
  static void RemoveLists() {
    for (int mode : {kModeMulticast, kModeUnicast, kModeTcp}) {
      plat::DeleteFile(StreamListPath(mode).c_str());
    }
  }
  void WriteList(int mode, const std::string& contents) {
    // A failed ASSERT leaves this helper only; the calling test goes on, already marked as failed.
    ASSERT_TRUE(plat::ReplaceFileAtomically(StreamListPath(mode).c_str(), contents));
  }
  std::string ReadList(int mode) {
    std::string contents;
    // A list that cannot be read gives "(none)", which keeps a missing file apart from an empty
    // one.
    if (!plat::ReadWholeFile(StreamListPath(mode).c_str(), &contents)) return "(none)";
    return contents;
  }
  // Opens the mode's dialog offering kInterfaces; returns its result.
  int Open(int mode, ui::DialogDriver driver) {
    // The driver is registered under the template's name before RunModal, which returns only once
    // the dialog has ended. So the driver itself must end it, by OK, Cancel or closing. The dialog
    // object is gone when Open returns: checks on its controls belong inside the driver, checks on
    // the source and the file after it.
    backend_.OnDialog(StreamTemplate(mode).name, std::move(driver));
    StreamDialog dialog(record_.host(), mode, kInterfaces);
    return ui::RunModal(nullptr, StreamTemplate(mode), dialog);
  }
  // Scripts the editor that the dialog opens over itself. Call it before clicking kStreamEdit,
  // because the editor runs inside that click.
  void OnEditor(ui::DialogDriver driver) {
    backend_.OnDialog("edit_stream_description", std::move(driver));
  }
  std::vector<ui::ShownMessage> Messages() const { return backend_.Messages(); }
  HostContext& host() { return record_.host(); }
  SourceContext& source() { return record_.source(); }

  // Declared before the backend, so it is built first and destroyed last. It holds the source that
  // a dialog reads on opening and fills on OK.
  test::HostRecord record_;
  ui::ScriptedBackend backend_;
};

TEST(StreamTemplateTest, EachLayoutHasItsTitleFieldsAndTheHiddenDescription) {
  struct Case {
    int mode;
    const char* name;
    const char* title;
    // Compared as a whole, so the order of the labels in the template counts too.
    Strings labels;
  };
  const Case cases[] = {
      {kModeMulticast, "stream_multicast", "Multicast RTP/UDP Source",
       {"UDP Address", "Port Number", "Interface Address", "Recently Used"}},
      {kModeUnicast, "stream_unicast", "Unicast RTP/UDP Source", {"Port Number", "Recently Used"}},
      {kModeTcp, "stream_tcp", "TCP/IP Source", {"IP Address", "Port Number", "Recently Used"}},
  };
  for (const Case& c : cases) {
    const ui::DialogTemplate& t = StreamTemplate(c.mode);
    EXPECT_EQ(t.name, c.name);
    EXPECT_EQ(t.caption, c.title);
    EXPECT_STREQ(StreamDialogTitle(c.mode), c.title);
    Strings labels, buttons;
    bool hidden_description = false, digits_port = false, combo = false;
    for (const ui::Control& control : t.controls) {
      if (control.kind == ui::ControlKind::kLabel) labels.push_back(control.caption);
      if (control.kind == ui::ControlKind::kButton) buttons.push_back(control.caption);
      // The flag starts as false, so a template without this control fails in the same way as one
      // that shows it. The port field below works alike.
      if (control.id == kStreamDescription) hidden_description = (control.flags & ui::kHidden) != 0;
      if (control.id == kStreamPort) digits_port = (control.flags & ui::kDigitsOnly) != 0;
      if (control.id == kStreamOk) {
        EXPECT_TRUE(control.flags & ui::kDefaultButton);
      }
      if (control.id == kStreamDelete) {
        EXPECT_TRUE(control.flags & ui::kSmallButton);
      }
      combo = combo || control.kind == ui::ControlKind::kComboList;
    }
    EXPECT_EQ(labels, c.labels) << c.name;
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(buttons, (Strings{"OK", "Cancel", "...", "delete"})) << c.name;
    EXPECT_TRUE(hidden_description) << c.name;
    EXPECT_TRUE(digits_port) << c.name;
    // Only multicast has an interface to choose, so a combo list in another mode is as wrong as a
    // missing one here.
    EXPECT_EQ(combo, c.mode == kModeMulticast) << c.name;
    EXPECT_EQ(ui::TemplateProblems(t), Strings{}) << c.name;
  }
  const ui::DialogTemplate& editor = EditDescriptionTemplate();
  EXPECT_EQ(editor.caption, "Edit Stream Description");
  EXPECT_EQ(ui::TemplateProblems(editor), Strings{});
}

TEST_F(StreamDialogTest, OpeningSetsTheColumnsRowsAndFieldsOfEachMode) {
  struct Case {
    int mode;
    const char* file;
    std::vector<std::pair<std::string, int>> columns;
    Strings first_row;
    int focus;
  };
  const Case cases[] = {
      {kModeMulticast, "239.1.1.1\t1234\t10.0.0.2\tNews\r\n",
       {{"Address", 75}, {"Port", 45}, {"Interface", 75}, {"Description", 150}},
       {"239.1.1.1", "1234", "10.0.0.2", "News"}, kStreamAddress},
      {kModeUnicast, "5000\tCamera\r\n", {{"Port", 45}, {"Description", 300}},
       {"5000", "Camera"}, kStreamPort},
      {kModeTcp, "relay\t8000\tRelay\r\n", {{"Address", 75}, {"Port", 45}, {"Description", 220}},
       {"relay", "8000", "Relay"}, kStreamAddress},
  };
  for (const Case& c : cases) {
    WriteList(c.mode, c.file);
    // A value no opening would give, so the -1 seen in the driver proves that opening resets the
    // selection.
    host().nSelectedRecentStream = 7;
    zv::CopyText(source().szAddress, "239.9.9.9");
    // One of the offered addresses; the combo list can show it. An address that is not offered
    // would come up as "(any)".
    zv::CopyText(source().szInterface, "10.0.0.2");
    source().nPort = 0;
    EXPECT_EQ(Open(c.mode, [&](ui::ScriptedDialog& d) {
      EXPECT_EQ(host().nSelectedRecentStream, -1);
      EXPECT_EQ(host().nStreamSourceMode, c.mode);
      EXPECT_EQ(host().nRecentStreamCount, 1);
      std::vector<ui::ListColumn> columns = d.Columns(kStreamList);
      // An ASSERT, because the loop indexes both vectors. Inside the lambda it leaves only the
      // driver, not the test.
      ASSERT_EQ(columns.size(), c.columns.size());
      for (size_t i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(columns[i].title, c.columns[i].first);
        EXPECT_EQ(columns[i].width, c.columns[i].second);
        // The description is the last column in each mode, at index 3 for multicast and 1 for
        // unicast. It alone is aligned left.
        const bool description = i + 1 == columns.size();
        EXPECT_EQ(columns[i].align, description ? ui::Align::kLeft : ui::Align::kCenter);
      }
      EXPECT_EQ(d.Row(kStreamList, 0), c.first_row);
      // The unicast layout has no address field to read.
      if (c.mode != kModeUnicast) {
        EXPECT_EQ(d.Text(kStreamAddress), "239.9.9.9");
      }
      EXPECT_EQ(d.Text(kStreamPort), "") << "a port of 0 is not shown";
      if (c.mode == kModeMulticast) {
        Strings offered = {"(any)"};
        offered.insert(offered.end(), kInterfaces.begin(), kInterfaces.end());
        EXPECT_EQ(d.ComboEntries(kStreamInterface), offered);
        EXPECT_EQ(d.ComboText(kStreamInterface), "10.0.0.2");
      }
      EXPECT_FALSE(d.Visible(kStreamDescription));
      EXPECT_EQ(d.Focused(), c.focus);
      EXPECT_TRUE(d.FocusSelectedAll());
      // Closing makes the dialog's result 0, where OK gives 1.
      d.Close();
    }), 0) << c.mode;
  }
}

TEST_F(StreamDialogTest, ThePortBringsTheFirstMatchingDescriptionAlong) {
  // Two lines share port 6000 with different descriptions, so the test can tell which of them is
  // taken.
  WriteList(kModeUnicast, "5000\tCamera\r\n6000\tStudio\r\n6000\tStudio two\r\n");
  source().nPort = 6000;
  EXPECT_EQ(Open(kModeUnicast, [&](ui::ScriptedDialog& d) {
    EXPECT_EQ(d.Text(kStreamPort), "6000");
    EXPECT_EQ(d.Text(kStreamDescription), "Studio");
    d.Click(kStreamOk);
  }), 1);
  // Unicast streams are equal when their ports are. Saving 6000 with "Studio" therefore drops both
  // old 6000 lines, and "Studio two" is gone from the file.
  EXPECT_EQ(ReadList(kModeUnicast), "6000\tStudio\r\n5000\tCamera\r\n");
}

TEST_F(StreamDialogTest, UnicastChoosingTheSecondRowMovesItToTheTop) {
  WriteList(kModeUnicast, "5000\tCamera\r\n6000\tStudio\r\n");
  // Unicast has no address, so OK must leave this text in the source as it is.
  zv::CopyText(source().szAddress, "untouched");
  EXPECT_EQ(Open(kModeUnicast, [&](ui::ScriptedDialog& d) {
    d.SelectRow(kStreamList, 1);
    // Rows count from 0, and the host learns of the selection at once, before OK.
    EXPECT_EQ(host().nSelectedRecentStream, 1);
    EXPECT_EQ(d.Text(kStreamPort), "6000");
    d.Click(kStreamOk);
  }), 1);
  EXPECT_EQ(source().nPort, 6000);
  EXPECT_STREQ(source().szAddress, "untouched");
  EXPECT_EQ(ReadList(kModeUnicast), "6000\tStudio\r\n5000\tCamera\r\n");
}

TEST_F(StreamDialogTest, TcpSelectingARowFillsAddressAndPortAndDoubleClickIsOk) {
  WriteList(kModeTcp, "alpha\t1000\tA\r\nbeta\t2000\tB\r\n");
  EXPECT_EQ(Open(kModeTcp, [&](ui::ScriptedDialog& d) {
    d.SelectRow(kStreamList, 1);
    EXPECT_EQ(d.Text(kStreamAddress), "beta");
    EXPECT_EQ(d.Text(kStreamPort), "2000");
    EXPECT_EQ(d.Text(kStreamDescription), "B");
    // Row 1 is selected at this point. The double click has to move to row 0 first and then act as
    // OK, or beta would be tuned.
    d.DoubleClickRow(kStreamList, 0);
  }), 1);
  EXPECT_STREQ(source().szAddress, "alpha");
  EXPECT_EQ(source().nPort, 1000);
  EXPECT_EQ(ReadList(kModeTcp), "alpha\t1000\tA\r\nbeta\t2000\tB\r\n");
}

// A long host name picked from the TCP list tunes that host, not a cut one.
TEST_F(StreamDialogTest, TcpRowWithAHostNameOfTheFullLengthTunesItWhole) {
  // 255 letters and the 4 of ".org" make the longest address an entry can hold.
  const std::string name = std::string(255, 'n') + ".org";  // 259 characters
  WriteList(kModeTcp, "alpha\t1000\tA\r\n" + name + "\t443\tlong\r\n");
  EXPECT_EQ(Open(kModeTcp, [&](ui::ScriptedDialog& d) { d.DoubleClickRow(kStreamList, 1); }), 1);
  EXPECT_EQ(std::string(source().szAddress), name);
  EXPECT_EQ(ReadList(kModeTcp), name + "\t443\tlong\r\nalpha\t1000\tA\r\n");
}

#ifndef _WIN32
// A FIFO named TCP.lst: the dialog opens at once with an empty list, and OK
// leaves the FIFO where it is.
TEST_F(StreamDialogTest, AFifoWhereTheListBelongsOpensEmptyAndIsNotReplaced) {
  const std::string path = StreamListPath(kModeTcp);
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(Open(kModeTcp, [&](ui::ScriptedDialog& d) {
    EXPECT_EQ(d.ListRowCount(kStreamList), 0);
    d.Type(kStreamAddress, "example.org");
    d.Type(kStreamPort, "80");
    // Pressed by its caption here, where other tests use the control's id.
    d.Click("OK");
  }), 1);
  EXPECT_STREQ(source().szAddress, "example.org");
  struct stat st {};
  // lstat looks at the path itself and follows no link. A save that renamed a new file into place
  // would show up here as a regular file.
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
#endif

TEST_F(StreamDialogTest, MulticastWithoutInterfaceStoresAndWritesAnEmptyOne) {
  // Not among the offered addresses, so the dialog opens on "(any)" and OK has to overwrite the
  // text with an empty one.
  zv::CopyText(source().szInterface, "stale");
  EXPECT_EQ(Open(kModeMulticast, [&](ui::ScriptedDialog& d) {
    // An interface this computer does not have: received on any.
    EXPECT_EQ(d.ComboText(kStreamInterface), "(any)");
    d.Type(kStreamAddress, "239.1.1.1");
    d.Type(kStreamPort, "1234");
    d.Click(kStreamOk);
  }), 1);
  EXPECT_STREQ(source().szInterface, "");
  EXPECT_STREQ(source().szAddress, "239.1.1.1");
  // Four fields need three TABs: the two in a row enclose the empty interface, and the last one
  // precedes the empty description.
  EXPECT_EQ(ReadList(kModeMulticast), "239.1.1.1\t1234\t\t\r\n");
}

// "(any)" is a choice like the others: a row without an interface picks
// it, and picking it after an interface goes back to none.
TEST_F(StreamDialogTest, MulticastAnyInterfaceIsChosenByARowAndByTheUser) {
  WriteList(kModeMulticast, "239.1.1.1\t1\t10.0.0.2\tKnown\r\n239.3.3.3\t3\t\tAny\r\n");
  struct Case {
    int row;             // selected first
    const char* choose;  // then chosen by the user, or null
    const char* shown;
    const char* stored;
  } const cases[] = {
      {1, nullptr, "(any)", ""},
      {0, nullptr, "10.0.0.2", "10.0.0.2"},
      {0, "(any)", "(any)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // Neither row has this interface, so a change in the combo list must come from selecting a
    // row.
    zv::CopyText(source().szInterface, "192.168.1.10");
    EXPECT_EQ(Open(kModeMulticast, [&](ui::ScriptedDialog& d) {
      EXPECT_EQ(d.ComboText(kStreamInterface), "192.168.1.10");
      d.SelectRow(kStreamList, 0);
      d.SelectRow(kStreamList, c.row);
      if (c.choose != nullptr) d.Choose(kStreamInterface, c.choose);
      EXPECT_EQ(d.ComboText(kStreamInterface), c.shown);
      d.Click(kStreamOk);
    }), 1);
    EXPECT_STREQ(source().szInterface, c.stored);
    WriteList(kModeMulticast, "239.1.1.1\t1\t10.0.0.2\tKnown\r\n239.3.3.3\t3\t\tAny\r\n");
  }
}

TEST_F(StreamDialogTest, MulticastRowChoosesItsInterfaceOnlyWhenOffered) {
  WriteList(kModeMulticast,
            "239.1.1.1\t1\t10.0.0.2\tKnown\r\n239.2.2.2\t2\t172.16.0.9\tUnknown\r\n");
  EXPECT_EQ(Open(kModeMulticast, [&](ui::ScriptedDialog& d) {
    d.SelectRow(kStreamList, 0);
    EXPECT_EQ(d.ComboText(kStreamInterface), "10.0.0.2");
    d.SelectRow(kStreamList, 1);
    EXPECT_EQ(d.Text(kStreamAddress), "239.2.2.2");
    EXPECT_EQ(d.ComboText(kStreamInterface), "10.0.0.2") << "the choice stays";
    d.Click(kStreamOk);
  }), 1);
  EXPECT_STREQ(source().szInterface, "10.0.0.2");
  // The chosen interface differs from the entry's, so both lines stay.
  EXPECT_EQ(ReadList(kModeMulticast),
            "239.2.2.2\t2\t10.0.0.2\tUnknown\r\n239.1.1.1\t1\t10.0.0.2\tKnown\r\n"
            "239.2.2.2\t2\t172.16.0.9\tUnknown\r\n");
}

TEST_F(StreamDialogTest, EntriesEqualToTheCurrentStreamAreAllDroppedAndItIsWrittenOnce) {
  // Two lines equal h with port 1, one at each side of another stream. The last line differs from
  // them only by its capital H.
  WriteList(kModeTcp, "h\t1\tFirst\r\nother\t2\tO\r\nh\t1\tSecond\r\nH\t1\tCase differs\r\n");
  EXPECT_EQ(Open(kModeTcp, [&](ui::ScriptedDialog& d) {
    d.Type(kStreamAddress, "h");
    d.Type(kStreamPort, "1");
    d.Click(kStreamOk);
  }), 1);
  // The typed stream is saved with an empty description: typing an address and port does not bring
  // "First" along. The line with H stays, as addresses are compared with regard to case.
  EXPECT_EQ(ReadList(kModeTcp), "h\t1\t\r\nother\t2\tO\r\nH\t1\tCase differs\r\n");
}

TEST_F(StreamDialogTest, TheTypedPortIsReadAsAnUnsignedNumber) {
  // The number wraps at 32 bits and is stored in an int: 4294967295 is 2^32 - 1 and becomes -1,
  // while 4294967296 is 2^32 and becomes 0.
  const std::pair<const char*, int> cases[] = {{"", 0}, {"0", 0}, {"65535", 65535},
                                               {"4294967295", -1}, {"4294967296", 0}};
  for (const auto& [typed, port] : cases) {
    // A port none of the cases expects, so a 0 afterwards was really stored. It also fills the
    // field on opening, and typing "" replaces it.
    source().nPort = 99;
    EXPECT_EQ(Open(kModeUnicast, [&](ui::ScriptedDialog& d) {
      d.Type(kStreamPort, typed);
      d.Click(kStreamOk);
    }), 1);
    EXPECT_EQ(source().nPort, port) << typed;
  }
}

TEST_F(StreamDialogTest, CancelAndTheCloseBoxSaveNothingAfterADelete) {
  const std::string file = "5000\tCamera\r\n6000\tStudio\r\n";
  WriteList(kModeUnicast, file);
  for (bool close_box : {false, true}) {
    // Neither line has port 1. Selecting a row and deleting it puts other ports in the field, so a
    // 1 afterwards shows that none of them reached the source.
    source().nPort = 1;
    EXPECT_EQ(Open(kModeUnicast, [&](ui::ScriptedDialog& d) {
      d.SelectRow(kStreamList, 0);
      d.Click(kStreamDelete);
      if (close_box) {
        d.Close();
      } else {
        d.Click(kStreamCancel);
      }
    }), 0);
    // The delete changed only the list in memory. The second round can use the same file because
    // the first left it alone.
    EXPECT_EQ(ReadList(kModeUnicast), file);
    EXPECT_EQ(source().nPort, 1);
  }
}

TEST_F(StreamDialogTest, DeleteRemovesTheEntryAtOnceAndSelectsTheRowAtItsPlace) {
  WriteList(kModeUnicast, "1\tA\r\n2\tB\r\n3\tC\r\n");
  EXPECT_EQ(Open(kModeUnicast, [&](ui::ScriptedDialog& d) {
    d.SelectRow(kStreamList, 1);
    d.Click(kStreamDelete);
    EXPECT_TRUE(Messages().empty()) << "no question";
    // An ASSERT, since row 1 is read next.
    ASSERT_EQ(d.ListRowCount(kStreamList), 2);
    EXPECT_EQ(d.Row(kStreamList, 1), (Strings{"3", "C"}));
    // With B gone, C moves up from index 2 to 1. The selection stays at index 1 and the fields are
    // filled again from C.
    EXPECT_EQ(d.ListSelection(kStreamList), 1);
    EXPECT_EQ(host().nSelectedRecentStream, 1);
    EXPECT_EQ(d.Text(kStreamPort), "3");
    EXPECT_EQ(d.Focused(), kStreamList);
    // The last row: nothing is left at its place.
    d.Click(kStreamDelete);
    EXPECT_EQ(d.ListRowCount(kStreamList), 1);
    // One row remains, but it is not selected in place of the deleted one.
    EXPECT_EQ(host().nSelectedRecentStream, -1);
    d.Type(kStreamPort, "9");
    d.Click(kStreamOk);
  }), 1);
  const std::string saved = ReadList(kModeUnicast);
  // A search backwards from position 0 can match only at the start, so this tests how the file
  // begins. The description after the port is left open.
  EXPECT_EQ(saved.rfind("9\t", 0), 0u) << saved;
  // The line break in front proves that this entry is a line of its own below the current stream.
  EXPECT_NE(saved.find("\r\n1\tA\r\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("\tB"), std::string::npos) << saved;
}

TEST_F(StreamDialogTest, WithoutASelectionDeleteAndEditSayWhatIsMissing) {
  WriteList(kModeTcp, "h\t1\tA\r\n");
  EXPECT_EQ(Open(kModeTcp, [&](ui::ScriptedDialog& d) {
    d.Click(kStreamDelete);
    d.Click(kStreamEdit);
    EXPECT_EQ(d.ListRowCount(kStreamList), 1);
    // The focus goes to the list after the message too, so the user can select a row right away.
    EXPECT_EQ(d.Focused(), kStreamList);
    d.Close();
  }), 0);
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[0].text, "Please select the item you want to delete.");
  EXPECT_EQ(Messages()[1].text, "Please select the item who's description you want to change.");
  for (const ui::ShownMessage& m : Messages()) {
    EXPECT_EQ(m.caption, "Zarvelon Source Helper");
    EXPECT_EQ(m.icon, ui::Icon::kError);
  }
}

TEST_F(StreamDialogTest, EditStreamDescriptionShowsTheEntryAndOkStoresTheText) {
  struct Case {
    int mode;
    const char* file;
    // The editor names the entry by its address, or by its port in unicast, where there is no
    // address.
    const char* label;
    const char* value;
    const char* saved;
  };
  const Case cases[] = {
      {kModeUnicast, "5000\tCamera\r\n", "Port", "5000", "5000\tStage left\r\n"},
      {kModeTcp, "relay\t8000\tRelay\r\n", "Address", "relay", "relay\t8000\tStage left\r\n"},
      {kModeMulticast, "239.1.1.1\t1\t\tOld\r\n", "Address", "239.1.1.1",
       "239.1.1.1\t1\t\tStage left\r\n"},
  };
  for (const Case& c : cases) {
    WriteList(c.mode, c.file);
    EXPECT_EQ(Open(c.mode, [&](ui::ScriptedDialog& d) {
      d.SelectRow(kStreamList, 0);
      OnEditor([&](ui::ScriptedDialog& e) {
        EXPECT_EQ(e.Text(kEditValueLabel), c.label);
        EXPECT_EQ(e.Text(kEditValue), c.value);
        EXPECT_EQ(e.Focused(), kEditDescription);
        EXPECT_TRUE(e.FocusSelectedAll());
        e.Type(kEditDescription, "Stage left");
        e.Click(kEditOk);
      });
      d.Click(kStreamEdit);
      // The description is in the last column, whose index depends on the mode: 1 for unicast, 2
      // for TCP, 3 for multicast.
      EXPECT_EQ(d.Cell(kStreamList, 0, static_cast<int>(d.Columns(kStreamList).size()) - 1),
                "Stage left");
      EXPECT_EQ(d.Text(kStreamDescription), "Stage left");
      EXPECT_EQ(d.Focused(), kStreamList);
      d.Click(kStreamOk);
    }), 1) << c.mode;
    // The entry equals the current stream, so it is replaced rather than doubled, and the file
    // keeps one line.
    EXPECT_EQ(ReadList(c.mode), c.saved);
  }
}

TEST_F(StreamDialogTest, EditorCancelChangesNothingAndALongDescriptionKeepsItsEnd) {
  WriteList(kModeUnicast, "5000\tCamera\r\n");
  // Long, but within the 255 characters a description can hold, so all of it must reach the file.
  const std::string long_text(240, 'x');
  EXPECT_EQ(Open(kModeUnicast, [&](ui::ScriptedDialog& d) {
    d.SelectRow(kStreamList, 0);
    OnEditor([&](ui::ScriptedDialog& e) {
      e.Type(kEditDescription, "Ignored");
      e.Click(kEditCancel);
    });
    d.Click(kStreamEdit);
    EXPECT_EQ(d.Text(kStreamDescription), "Camera");
    // The editor is scripted anew for its second opening, this time ending in OK.
    OnEditor([&](ui::ScriptedDialog& e) {
      e.Type(kEditDescription, long_text);
      e.Click(kEditOk);
    });
    d.Click(kStreamEdit);
    d.Click(kStreamOk);
  }), 1);
  EXPECT_EQ(ReadList(kModeUnicast), "5000\t" + long_text + "\r\n");
}

TEST_F(StreamDialogTest, AFileOfAThousandLinesShowsTheOutOfSpaceMessage) {
  // One below the limit, exactly at it, and one above. The message already comes at 1000, when the
  // list is full though no line was lost.
  for (int lines : {999, 1000, 1001}) {
    std::string contents;
    for (int i = 0; i < lines; ++i) contents += std::to_string(i + 1) + "\tS\r\n";
    WriteList(kModeUnicast, contents);
    // All rounds share one backend, so the message of the round before must not be counted again.
    backend_.ClearMessages();
    // The round before stored port 5. Opening with it would bring the description "S" along from
    // the 5th line, and the check of the first saved line below would fail.
    source().nPort = 0;
    EXPECT_EQ(Open(kModeUnicast, [&](ui::ScriptedDialog& d) {
      EXPECT_EQ(d.ListRowCount(kStreamList), lines < 1000 ? lines : 1000);
      d.Type(kStreamPort, "5");
      d.Click(kStreamOk);
    }), 1);
    if (lines < 1000) {
      EXPECT_TRUE(Messages().empty()) << lines;
      continue;
    }
    ASSERT_EQ(Messages().size(), 1u) << lines;
    EXPECT_EQ(Messages()[0].text,
              "Out of space for TCP/UDP list entries - tell support@zarvelon.dev this happened!");
    EXPECT_EQ(Messages()[0].caption, "Zarvelon Source Helper");
    EXPECT_EQ(Messages()[0].icon, ui::Icon::kError);
    // The current stream and the first 1000 lines; the 5th line equals it.
    std::string saved = ReadList(kModeUnicast);
    // 1 for the current stream plus 1000 entries, less the one equal to it, makes 1000 lines. With
    // 1001 lines in the file, the last was not loaded and is not written back.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 1000);
    // The typed port is saved without a description, so the file does not begin with the old 5th
    // line.
    EXPECT_EQ(saved.rfind("5\tS\r\n", 0), std::string::npos);
  }
}

TEST_F(StreamDialogTest, TheExportsOpenTheirModesAndNeedTheHelperAttached) {
  struct Case {
    int (*open)(HWND);
    int mode;
  };
  const Case cases[] = {{&SourceHelper_UDPMulticastTuneDialog, kModeMulticast},
                        {&SourceHelper_UDPUnicastTuneDialog, kModeUnicast},
                        {&SourceHelper_TCPTuneDialog, kModeTcp}};
  for (const Case& c : cases) {
    // The driver holds c by reference, which is fine as it runs during the call below, within the
    // same round.
    backend_.OnDialog(StreamTemplate(c.mode).name, [&](ui::ScriptedDialog& d) {
      EXPECT_EQ(d.Caption(), StreamDialogTitle(c.mode));
      d.Type(kStreamPort, "4321");
      // Enter presses the default button, which is OK in each layout.
      d.PressEnter();
    });
    EXPECT_EQ(c.open(nullptr), 1);
    EXPECT_EQ(host().nStreamSourceMode, c.mode);
    EXPECT_EQ(source().nPort, 4321);
  }
  // Detaches the helper. The export then returns 0, the same result as a cancelled dialog.
  SourceHelper_Init(nullptr);
  EXPECT_EQ(SourceHelper_TCPTuneDialog(nullptr), 0);
  // Attached again, so that the fixture is taken down in the state it was built in.
  SourceHelper_Init(&host());
}

}  // namespace
}  // namespace zv::net
