// The outermost guard: whatever a step of the run throws, of any type, ends as a fatal
// run-time error with its true cause in ERR.LOG, and never reaches std::terminate.
#include "control/run_guard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "common/ui_services_fixture.h"
#include "platform/terminal.h"
#include "support/end_of_run.h"
#include "testutil/temp_dir.h"
#include "ui/error_report.h"

namespace wx {
namespace {

using testutil::ReadBytes;
using testutil::TempDir;

TEST(RunGuard, EveryExceptionTypeBecomesAFatalErrorWithItsCause) {
  struct Case {
    const char* name;
    // Throws the exception under test when RunGuarded calls it.
    std::function<void()> step;
    int number;
    std::string operation;  // the start of the ERR.LOG operation line
  };
  // Three elements, so at(7) throws out_of_range. It has to outlive the loop below, because that
  // case's lambda holds it by reference.
  const std::vector<int> small(3);
  // The number depends on the type thrown and, for system errors, on the error code inside: ENOSPC
  // gives 101 and EACCES gives 5. Types without a number of their own end as a general failure,
  // even a thrown int.
  const Case cases[] = {
      {"our own", [] { RaiseRunTimeError(error::DiskRead, "Reading a.txt: ends early"); },
       error::DiskRead, "Reading a.txt: ends early"},
      {"out of memory", [] { throw std::bad_alloc(); }, error::HeapOverflow, "out of memory"},
      {"range check", [&] { (void)small.at(7); }, error::RangeCheck,
       "Unexpected std::out_of_range: "},
      {"length", [] { throw std::length_error("too long"); }, error::RangeCheck,
       "Unexpected std::length_error: too long"},
      {"errno", [] { throw std::system_error(ENOSPC, std::generic_category(), "writing"); }, 101,
       "Unexpected std::system_error: writing"},
      {"file system",
       [] {
         // This type derives from system_error, so its code counts in the same way. The expected
         // text stops after the namespace, since libraries may spell the rest of the type name
         // differently.
         throw std::filesystem::filesystem_error("copy", "/x",
                                                 std::error_code(EACCES, std::generic_category()));
       },
       5, "Unexpected std::filesystem::"},
      // Not the terminal refusing: a plain runtime_error from anywhere in the run.
      {"runtime_error", [] { throw std::runtime_error("odd state"); }, error::GeneralFailure,
       "Unexpected std::runtime_error: odd state"},
      {"logic_error", [] { throw std::logic_error("broken rule"); }, error::GeneralFailure,
       "Unexpected std::logic_error: broken rule"},
      {"not an exception class", [] { throw 42; }, error::GeneralFailure,
       "Unexpected exception of type int"},
  };
  for (const Case& c : cases) {
    const std::optional<RunTimeError> e = RunGuarded(c.step);
    ASSERT_TRUE(e.has_value()) << c.name;
    EXPECT_EQ(e->Number(), c.number) << c.name;
    // rfind with position 0 tests for a prefix. The remainder of the text may come from the
    // standard library and is not fixed.
    EXPECT_EQ(std::string(e->what()).rfind(c.operation, 0), 0u) << c.name << ": " << e->what();
  }
}

TEST(RunGuard, AStepThatReturnsOrEndsTheRunIsNoError) {
  EXPECT_FALSE(RunGuarded([] {}).has_value());
  EXPECT_FALSE(RunGuarded([] { throw EndOfRun{}; }).has_value());
  // The ends the user has been told about carry their status and line.
  RunEnd end;
  // The second argument is optional, as the calls above show. When given, it receives the status
  // and reason carried by the exception, and here the same object is filled twice.
  EXPECT_FALSE(RunGuarded([] { throw EndOfRun{exit_status::DamagedFile, "GROUPS.DAT"}; }, &end));
  EXPECT_EQ(end.Status, exit_status::DamagedFile);
  EXPECT_EQ(end.Reason, "GROUPS.DAT");
  EXPECT_FALSE(RunGuarded([] { throw SizeNoticeLeft{80, 23}; }, &end));
  EXPECT_EQ(end.Status, exit_status::TerminalTooSmall);
  // 23 rows are one short of the 24 needed, while the width of 80 is just enough.
  EXPECT_EQ(end.Reason, "the terminal is 80 x 23; Wendax needs at least 80 x 24");
}

TEST(RunGuard, TheSamePlaceForTheSameTypeAndAnotherForAnother) {
  // An error's place is derived from the exception's type and not from its text: "a" and "b"
  // agree, while invalid_argument differs although it derives from logic_error and carries the
  // same "a".
  const auto logic = RunGuarded([] { throw std::logic_error("a"); });
  const auto again = RunGuarded([] { throw std::logic_error("b"); });
  const auto other = RunGuarded([] { throw std::invalid_argument("a"); });
  EXPECT_EQ(logic->Segment(), again->Segment());
  EXPECT_EQ(logic->Offset(), again->Offset());
  // Joined into one number, the places count as different if either half differs. The unsigned
  // factor matters, as a segment of 0xFFFF times 65536 would overflow a signed int.
  EXPECT_NE(logic->Segment() * 65536u + logic->Offset(),
            other->Segment() * 65536u + other->Offset());
}

// The exit handler draws on a screen, so this test needs the fixture's terminal and services,
// unlike the plain ones around it.
class GuardReportTest : public test::UiServicesFixture {};

TEST_F(GuardReportTest, TheExitHandlerReportsAForeignExceptionInErrLog) {
  TempDir dir;
  const std::optional<RunTimeError> e =
      RunGuarded([] { throw std::logic_error("a key list of -1 keys"); });
  ASSERT_TRUE(e.has_value());
  // Must be queued beforehand, because the handler finishes within the call and nothing could
  // press a key meanwhile.
  term.Push(InputEvent::Key(key::Enter), 10);
  const RunEnd end = RunExitHandler(ui, "Joe", &*e, dir.Path());
  EXPECT_EQ(end.Status, exit_status::FatalError);
  EXPECT_EQ(end.Reason, "fatal error 31, see " + dir.File("ERR.LOG"));
  const std::string log = ReadBytes(dir.File("ERR.LOG"));
  EXPECT_NE(log.find(" Error: General failure\r\n"
                     " Operation: Unexpected std::logic_error: a key list of -1 keys\r\n"),
            std::string::npos)
      << log;
}

TEST(RunGuard, WithoutAScreenErrLogIsWrittenAndTheLineSaysWhere) {
  TempDir dir;
  const std::optional<RunTimeError> e = RunGuarded([] { throw std::bad_alloc(); });
  ASSERT_TRUE(e.has_value());
  // This directory is never created, so no log can be written there and the next one in the list
  // has to be tried.
  const std::string gone = dir.File("gone");
  EXPECT_EQ(ReportWithoutScreen(*e, {gone, dir.Path()}),
            "wendax: fatal error 203, see " + dir.File("ERR.LOG"));
  EXPECT_NE(ReadBytes(dir.File("ERR.LOG")).find(" Error: Heap overflow error\r\n"),
            std::string::npos);
  // With the unusable directory alone, the line must still give the error number and say that
  // there is no log, instead of naming a file that does not exist.
  EXPECT_EQ(ReportWithoutScreen(*e, {gone}),
            "wendax: fatal error 203, no ERR.LOG could be written");
}

}  // namespace
}  // namespace wx
