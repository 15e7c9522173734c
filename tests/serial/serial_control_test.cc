// Finding the module for the selected receiver type, the forwarding exports
// and the paths of SourceHelper_InitSerialControl that open no port.
#include <cstring>
#include <string>
#include <vector>

#include "sourcehelper/serial/receiver_modules.h"
#include "sourcehelper/serial/serial_control.h"
#include "tests/serial/serial_fixture.h"

namespace zv::serial_test {
namespace {

using ControlTest = SerialFixture;

// The table pins the lookup rules. alpha1 and alpha2 both call themselves "Alpha", so whichever
// stands first wins; case and trailing blanks count. A module that gives no name is passed over,
// and does not match even an empty type, while the search goes on to the modules behind it.
TEST_F(ControlTest, FindsTheFirstModuleWhoseNameIsExactlyTheType) {
  struct Case {
    std::vector<std::string> modules;
    const char* type;
    int index;  // -1: none
  } cases[] = {
      {{"alpha1", "alpha2"}, "Alpha", 0},
      {{"alpha2", "alpha1"}, "Alpha", 0},
      {{"lower", "alpha2"}, "Alpha", 1},
      {{"alpha1", "alpha2"}, "ALPHA", -1},
      {{"alpha1"}, "alpha", -1},
      {{"alpha1"}, "Alpha ", -1},
      {{"lower"}, "alpha", 0},
      {{"nameless", "bare", "alpha2"}, "Alpha", 2},
      {{"nullname", "alpha1"}, "Alpha", 1},
      {{"nameless"}, "", -1},
      {{}, "Alpha", -1},
  };
  for (const Case& c : cases) {
    UseModules(c.modules, c.type);
    EXPECT_EQ(serial::FindSerialReceiverModule(*host_), c.index)
        << c.type << " among " << c.modules.size();
  }
}

// The return values tell who answered: alpha2 returns 2001 to 2005 and alpha1 1001 to 1005, with
// the last digit standing for the request. Getting 2001 and onwards proves that every export chose
// index 1 and not the equal name at index 2.
TEST_F(ControlTest, TheFirstOfTwoEqualNamesAnswersEveryRequest) {
  UseModules({"nameless", "alpha2", "alpha1"}, "Alpha");
  EXPECT_EQ(SourceHelper_SetChannelSerialControl(1, 2, 3), 2001);
  EXPECT_EQ(SourceHelper_TuneSerialControl(7), 2002);
  EXPECT_EQ(SourceHelper_SerialControlStart(), 2003);
  EXPECT_EQ(SourceHelper_SerialControlStop(), 2004);
  EXPECT_EQ(SourceHelper_SerialControlGetSignal(), 2005);
  ExpectNoBox();
}

TEST_F(ControlTest, CountAndTypeAreTakenNoFurtherThanTheirFields) {
  UseModules({"alpha1"}, "Alpha");
  host_->nSerialReceiverModules = 1000;  // beyond the handle array: null handles
  EXPECT_EQ(serial::FindSerialReceiverModule(*host_), 0);
  // A negative count is treated as an empty list.
  host_->nSerialReceiverModules = -5;
  EXPECT_EQ(serial::FindSerialReceiverModule(*host_), -1);
  // A valid count again, so that the next lookup can fail only because of the type.
  host_->nSerialReceiverModules = 1;
  // Fills the field to its last byte and leaves no terminator, so neither the lookup nor the log
  // line may rely on finding one.
  std::memset(host_->nSerialReceiverType, 'A', sizeof host_->nSerialReceiverType);
  EXPECT_EQ(serial::FindSerialReceiverModule(*host_), -1);
  EXPECT_EQ(SourceHelper_SetChannelSerialControl(0, 0, 0), 0);
  ExpectOneError(kNoModule);
  std::vector<std::string> lines = TakeLines();
  ASSERT_EQ(lines.size(), 1u);
  // Exactly 64 letters and then the newline: the text stops at the end of the field.
  EXPECT_NE(lines[0].find("nSerialReceiverType = " + std::string(64, 'A') + "\n"),
            std::string::npos);
}

TEST_F(ControlTest, ForwardsArgumentsAndTheSourceRecordUnchanged) {
  UseModules({"alpha1"}, "Alpha");
  // This export of the test module copies the arguments of the last request into the array and
  // returns the source record it was given.
  auto last = ModuleFunction<SourceContext* (*)(int*)>("alpha1", "TestModule_LastSource");
  ASSERT_NE(last, nullptr);
  int args[3];
  // A negative number, zero and the largest int show that no argument is checked or clipped on the
  // way.
  EXPECT_EQ(SourceHelper_SetChannelSerialControl(-1, 0, 2147483647), 1001);
  last(args);
  EXPECT_EQ(args[0], -1);
  EXPECT_EQ(args[1], 0);
  EXPECT_EQ(args[2], 2147483647);
  std::vector<std::string> lines = TakeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "SourceHelper: SourceHelper_SetChannelSerialControl(-1,0,2147483647) with "
            "nSerialReceiverType = Alpha\n");

  EXPECT_EQ(SourceHelper_TuneSerialControl(-42), 1002);
  // Comparing addresses shows that the module gets the host's own record and not a copy.
  EXPECT_EQ(last(args), &host_->SourceContext);
  EXPECT_EQ(args[0], -42);
  // Start is passed on with a frequency of 0 as well.
  host_->SourceContext.nFrequency = 0;
  EXPECT_EQ(SourceHelper_SerialControlStart(), 1003);
  EXPECT_EQ(last(args), &host_->SourceContext);
  EXPECT_EQ(SourceHelper_SerialControlStop(), 1004);
  EXPECT_EQ(last(args), &host_->SourceContext);
  EXPECT_EQ(SourceHelper_SerialControlGetSignal(), 1005);
  // The SetChannel line was taken above, so anything found here would come from the four later
  // requests.
  EXPECT_TRUE(TakeLines().empty()) << "only SetChannel and Init/DeInit write a line";
  ExpectNoBox();
}

// The module is found but lacks the functions. That gives 0 without a box, whereas a type that no
// module answers to gives 0 with one.
TEST_F(ControlTest, AModuleWithoutTheExportGivesZeroAndNoMessage) {
  UseModules({"bare"}, "Bare");
  EXPECT_EQ(SourceHelper_SetChannelSerialControl(1, 2, 3), 0);
  EXPECT_EQ(SourceHelper_TuneSerialControl(1), 0);
  EXPECT_EQ(SourceHelper_SerialControlStart(), 0);
  EXPECT_EQ(SourceHelper_SerialControlStop(), 0);
  EXPECT_EQ(SourceHelper_SerialControlGetSignal(), 0);
  ExpectNoBox();
}

TEST_F(ControlTest, EveryEntryPointSaysWhenNoModuleAnswers) {
  UseModules({"alpha1", "nameless"}, "Beta");
  using Entry = int (*)();
  // Lambdas without captures convert to plain function pointers, which lets calls with different
  // arguments share one table.
  const Entry entries[] = {
      [] { return SourceHelper_InitSerialControl(); },
      [] { return SourceHelper_SetChannelSerialControl(1, 2, 3); },
      [] { return SourceHelper_TuneSerialControl(1); },
      [] { return SourceHelper_SerialControlStart(); },
      [] { return SourceHelper_SerialControlStop(); },
      [] { return SourceHelper_SerialControlGetSignal(); },
  };
  for (Entry entry : entries) {
    EXPECT_EQ(entry(), 0);
    // Checked after each call, so every entry point has to show its own message.
    ExpectOneError(kNoModule);
  }
  std::vector<std::string> lines = TakeLines();
  // Six calls but two lines: only Init and SetChannel log, and they do so even though no module is
  // found.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "SourceHelper: SourceHelper_InitSerialControl()\n");
  EXPECT_EQ(lines[1],
            "SourceHelper: SourceHelper_SetChannelSerialControl(1,2,3) with "
            "nSerialReceiverType = Beta\n");
}

// The module is found by name but supplies no line settings, so the message is the one about the
// port and not the one about a missing module.
TEST_F(ControlTest, InitWithoutSerialParametersCannotOpenThePort) {
  UseModules({"bare"}, "Bare");
  EXPECT_EQ(SourceHelper_InitSerialControl(), 0);
  ExpectOneError(kNoPort);
  EXPECT_FALSE(serial::LibraryChannel().IsOpen());
}

// A baud rate of 0 stands for a module that needs no port: Init reports success without opening a
// channel or starting a thread.
TEST_F(ControlTest, BaudRateZeroOpensNothingAndDeInitOnlyWritesItsLine) {
  UseModules({"alpha1"}, "Alpha");
  SetLine("alpha1", 0);
  UsePort("zv-no-such-port");  // would fail if it were opened
  EXPECT_EQ(SourceHelper_InitSerialControl(), 1);
  ExpectNoBox();
  EXPECT_FALSE(serial::LibraryChannel().IsOpen());
  EXPECT_EQ(ThreadRunning(), 0);
  // The module is still reached, and the channel's exports find nothing.
  EXPECT_EQ(SourceHelper_TuneSerialControl(3), 1002);
  const unsigned char byte = 0x55;
  // Without an open channel, a send still returns the number of bytes it was given.
  EXPECT_EQ(SourceHelper_SendReceiverSerial(&byte, 1), 1);
  // With nothing to receive, the count runs down from 3 to 0, just as in a time-out on an open
  // line.
  int count = 3;
  EXPECT_EQ(SourceHelper_ReceiveReceiverSerial(&count), 0);
  EXPECT_EQ(count, 0);
  // Drops the lines written so far, so that the next check sees only the one from DeInit.
  TakeLines();
  EXPECT_EQ(SourceHelper_DeInitSerialControl(), 1);
  EXPECT_EQ(TakeLines(), std::vector<std::string>{"SourceHelper: SourceHelper_DeInitSerialControl()\n"});
  ExpectNoBox();
  // Puts the usual rate back so that the 0 does not carry over to later tests with this module.
  SetLine("alpha1", 9600);
}

TEST_F(ControlTest, APortThatCannotBeOpenedGivesTheMessage) {
  UseModules({"alpha1"}, "Alpha");
#ifdef _WIN32
  const char* ports[] = {"COM219", "", "\\\\.\\COM218"};
#else
  // /dev/null can be opened like a file but is no terminal, so it must be refused when the line is
  // set up.
  const char* ports[] = {"zv-none", "", "/dev/null", "/nonexist/x"};
#endif
  for (const char* port : ports) {
    UsePort(port);
    EXPECT_EQ(SourceHelper_InitSerialControl(), 0) << port;
    ExpectOneError(kNoPort);
    EXPECT_FALSE(serial::LibraryChannel().IsOpen());
    // A failed Init must leave neither an open channel nor a running thread, so the next port
    // starts from the same state.
    EXPECT_EQ(ThreadRunning(), 0);
  }
  std::vector<std::string> lines = TakeLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "SourceHelper: SourceHelper_InitSerialControl()\n");
}

// Counts of 0 and below must end the wait at once and leave the count at 0; counting down from -1
// would never reach it. A null count, a null buffer and sizes of 0 or less all give 0 too.
TEST_F(ControlTest, ReceiveOnAClosedChannelNeverWaitsForEver) {
  int counts[] = {0, -1};
  for (int count : counts) {
    EXPECT_EQ(SourceHelper_ReceiveReceiverSerial(&count), 0);
    EXPECT_EQ(count, 0);
  }
  EXPECT_EQ(SourceHelper_ReceiveReceiverSerial(nullptr), 0);
  const unsigned char bytes[2] = {1, 2};
  EXPECT_EQ(SourceHelper_SendReceiverSerial(bytes, 0), 0);
  EXPECT_EQ(SourceHelper_SendReceiverSerial(bytes, -4), 0);
  EXPECT_EQ(SourceHelper_SendReceiverSerial(nullptr, 2), 0);
}

}  // namespace
}  // namespace zv::serial_test
