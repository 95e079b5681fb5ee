/*
 * Checks how a program is run inside the execution view: the pass phrase masked in the shown line,
 * the frame around the child's output, the returned status and the messages for a failed start.
 * The masking and the error texts are tested as plain functions first. The fixture tests then
 * start a real child on the test console; script and keys are queued before RunProgram, which
 * returns only once the child has ended.
 */
#include "pgprun/program_runner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "common/ui_fixture.h"
#include "doubles/pgp_double_script.h"

namespace wx {
namespace {

// One dot stands for each hidden character, while quotes and spacing stay, so the line keeps its
// length. The phrase may follow -z directly or after spaces, and an open quote hides everything up
// to the end.
TEST(HidePassPhrase, Forms) {
  struct Case {
    std::string line, shown;
  } cases[] = {
      {" -sa Wendax.TMP -o msg.asc", " -sa Wendax.TMP -o msg.asc"},
      {" -sa -z \"my secret\" WENDAX.TMP", " -sa -z \".........\" WENDAX.TMP"},
      {" -sa -zsecret WENDAX.TMP", " -sa -z...... WENDAX.TMP"},
      {" -sa -Z  word rest", " -sa -Z  .... rest"},
      {
          " -sa -z \"open to the end",
          " -sa -z \"...............",
      },
      {" -z", " -z"},
      // Only a word that starts with -z counts, and every one of them does.
      {" +secring=/k-z/s.pgp -z SECRET", " +secring=/k-z/s.pgp -z ......"},
      {" -sa -z one -z two", " -sa -z ... -z ..."},
      {" -sa -Zfirst -z \"x y\" -o b.asc", " -sa -Z..... -z \"...\" -o b.asc"},
      {"-z phrase", "-z ......"},
      {" a-zb -zz", " a-zb -z."},
  };
  for (const auto& c : cases) EXPECT_EQ(HidePassPhrase(c.line), c.shown) << c.line;
}

// A code without an entry in the table, such as 4, falls back to a text that carries the number.
TEST(DosErrorText, Table) {
  EXPECT_EQ(DosErrorText(2), "DosError: File not found");
  EXPECT_EQ(DosErrorText(5), "DosError: Access denied");
  EXPECT_EQ(DosErrorText(18), "DosError: No more files");
  EXPECT_EQ(DosErrorText(4), "Unkown error, error code: 4");
}

class RunProgramTest : public test::UiFixture {
 protected:
  test::ScopedTempDir dir;
  test::PgpDoubleScript script{dir.Path()};
};

TEST_F(RunProgramTest, ExecutionViewAroundTheChildsOutput) {
  script.Write("Pass phrase: ").ReadPassPhrase().Print("Bad signature from user \"x\".").Exit(3);
  term.TypeWhenShown("sesame\r", "Pass phrase: ");
  // Differs from the colours of the view, so the check after the run shows that the caller's
  // attribute is put back.
  con.SetTextAttr(0x1E);
  // A short path, so the Executing line fits one row in any build directory.
  const std::string pgp = dir.File("pgp");
  ASSERT_EQ(::symlink(test::PgpDoublePath().c_str(), pgp.c_str()), 0);
  ChildCommand cmd{" -sa -z \"sesame\" WENDAX.TMP", {"-sa", "-z", "sesame", "WENDAX.TMP"}};
  const int result = RunProgram(con, pgp, cmd, "Sign message");
  EXPECT_EQ(term.Pending(), 0u);
  EXPECT_EQ(result, 3);
  EXPECT_EQ(RowTrimmed(1), "Sign message");
  EXPECT_EQ(Attr(1, 1), 15);
  EXPECT_EQ(RowTrimmed(2), "Executing: " + pgp + " -sa -z \"......\" WENDAX.TMP");
  EXPECT_EQ(Row(3), std::string(80, '\xC4'));
  const uint8_t expected[] = {11, 3, 9};
  // The ruler fades in from both ends: columns 1 and 80 have 11, columns 2 and 79 have 3, columns
  // 3 and 78 have 9.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Attr(1 + i, 3), expected[i]);
    EXPECT_EQ(Attr(80 - i, 3), expected[i]);
  }
  EXPECT_EQ(Attr(40, 3), 9);
  EXPECT_EQ(Row(4, 1, 13), "Pass phrase: ");
  // Below the prompt (and the line end the child gives after a hidden pass phrase).
  const size_t at = con.ScreenText().find("Bad signature from");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(at % 80, 0u);
  // The screen text has 80 characters for each row, so offset 320 is column 1 of row 5.
  const int row = static_cast<int>(at / 80) + 1;
  EXPECT_GE(row, 5);
  EXPECT_LE(row, 6);
  EXPECT_EQ(Row(row + 1), std::string(80, '\xC4'));
  EXPECT_EQ(con.TextAttr(), 0x1E);
  const auto runs = script.Runs();
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_EQ(runs[0].inputs.size(), 1u);
  EXPECT_EQ(runs[0].inputs[0], "sesame");
  // The program's own path and the four arguments.
  EXPECT_EQ(runs[0].args.size(), 5u);
}

TEST_F(RunProgramTest, ExitCodes) {
  for (int code : {0, 255}) {
    script.Reset();
    script.Exit(code);
    EXPECT_EQ(RunProgram(con, test::PgpDoublePath(), {}, "t"), code);
  }
}

TEST_F(RunProgramTest, FailedStartsAreReported) {
  // -1 cannot be mistaken for an exit code, which lies between 0 and 255.
  EXPECT_EQ(RunProgram(con, dir.File("no-such-program"), {}, "Sign message"), -1);
  EXPECT_EQ(RowTrimmed(5), "\xFE Something went wrong!");
  EXPECT_EQ(RowTrimmed(6), "\xFE DosError: File not found");
  const std::string plain = dir.File("not-executable");
  std::ofstream(plain) << "#!/bin/sh\n";
  ::chmod(plain.c_str(), 0644);
  // The file exists but has no execute bit, which turns error 2 into error 5.
  EXPECT_EQ(RunProgram(con, plain, {}, "Sign message"), -1);
  EXPECT_EQ(RowTrimmed(6), "\xFE DosError: Access denied");
}

}  // namespace
}  // namespace wx
