// The menu operations end to end against a recording screen and a PGP stand-in that
// writes its output file like PGP does.
#include "message/message_operations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "keyring/browser_fixture.h"
#include "keyring/keyring_reader.h"
#include "message/message_files.h"
#include "testutil/temp_dir.h"
#include "message/message_fixture.h"

namespace wx {
namespace {

using testutil::DosText;
using testutil::ReadBytes;
using testutil::TempDir;
using testutil::WriteBytes;
using test::Lines;

const std::string& K = test::Kludge;

// Notes each screen call as a line of text in order, so that a test can compare a whole operation
// with one list. Nothing is drawn and no key is awaited.
class RecordingUi : public OperationUi {
 public:
  // Given the command and the WorkFile's text, writes what PGP would and returns its code.
  std::function<int(const PgpCommand&, const std::string& work)> pgp;
  // Must be set before an operation runs PGP, because RunPgp reads this file to show the callback
  // what PGP would get.
  std::string work_file;
  // 25 rows of 80 blanks without line ends, so row r, counted from 0, starts at 80 * r. Tests
  // write PGP's messages into it for the operation to find.
  std::string screen = std::string(2000, ' ');
  Lines events;
  std::vector<PgpCommand> commands;

  void SaveScreen() override { events.push_back("save"); }
  void RestoreScreen() override { events.push_back("restore"); }
  void ClearScreen() override { events.push_back("clear"); }
  void HideCursor() override { events.push_back("hide"); }
  void ShowCursor() override { events.push_back("show"); }
  // The event and the command are noted before the callback runs, so they are there even if it
  // throws. A test that expects PGP to run must set pgp first, since calling an empty
  // std::function throws std::bad_function_call.
  int RunPgp(const PgpCommand& command) override {
    events.push_back("pgp " + command.Title);
    commands.push_back(command);
    return pgp(command, ReadBytes(work_file));
  }
  void MessageBox(const std::string& text) override { events.push_back("box " + text); }
  void WriteLine(const std::string& text) override { events.push_back("line " + text); }
  void WaitAnyKey() override { events.push_back("key"); }
  // Leaves no event, so reading the screen does not show in the expected lists.
  std::string ScreenText() override { return screen; }
};

// The WorkFile and PGP's output lie in one directory and the message in another. The paths are
// worked out with the same functions the program has for them, so a change to the naming reaches
// these tests by itself.
class OperationsTest : public ::testing::Test {
 protected:
  OperationsTest() {
    env_.WorkDir = cwd_.Path();
    env_.MyName = "Me <me@x>";
    message_ = msgdir_.File("MSG00001.TXT");
    output_ = PgpOutputFilePath(cwd_.Path(), message_);
    ui_.work_file = WorkFilePath(cwd_.Path());
  }
  // PGP writes lines to the output file and ends with code.
  void PgpWrites(const Lines& lines, int code = 0) {
    // lines and code are captured by value because the callback runs long after PgpWrites has
    // returned.
    ui_.pgp = [this, lines, code](const PgpCommand&, const std::string& work) {
      // Kept because the WorkFile may be gone by the time the test can look.
      seen_work_ = work;
      if (!lines.empty()) WriteBytes(output_, DosText(lines));
      return code;
    };
  }

  TempDir cwd_, msgdir_;
  Settings settings_;
  BadSignatureSearch search_;
  PgpEnvironment env_;
  RecordingUi ui_;
  std::string message_, output_, seen_work_;
  OperationResult result_ = OperationResult::Ok();
};

// Header up to "x", which belongs to it as the line after "To: "; then one line of body, the
// tagline, and a trailer of two lines.
const Lines Plain = {K + "MSGID: 1", "To: Bob",  "x",           "Hello Bob",
                      "... tag",      "--- tear", " * Origin: o"};
// What PGP would make of the body and tagline of Plain. The "iQBV" line appears nowhere in Plain,
// so finding it proves that a merge took place.
const Lines ClearSigned = {"-----BEGIN PGP SIGNED MESSAGE-----",
                            "",
                            "Hello Bob",
                            "... tag",
                            "-----BEGIN PGP SIGNATURE-----",
                            "Version: 2.6.2",
                            "",
                            "iQBV",
                            "-----END PGP SIGNATURE-----"};

TEST_F(OperationsTest, ClearSignRebuildsTheMessage) {
  WriteBytes(message_, DosText(Plain));
  PgpWrites(ClearSigned);
  result_ = ClearSign(message_, 3, env_, settings_, ui_);
  EXPECT_EQ(result_, OperationResult::Ok());
  // With default settings the tagline is signed along with the body; the tear line and Origin are
  // not.
  EXPECT_EQ(seen_work_, DosText({"Hello Bob", "... tag"}));
  EXPECT_EQ(ui_.events, (Lines{"save", "clear", "pgp ClearSign message", "key", "restore"}));
  // Arguments go to PGP one by one, so the name with its blank is a single entry and needs no
  // quotes.
  EXPECT_EQ(ui_.commands.at(0).Args,
            (Lines{"-sat", "+clearsig=on", "WENDAX.TMP", "-o", "MSG00001.asc", "-u", "Me <me@x>"}));
  // The header and the trailer come from Plain and the signed block stands between them. The
  // tagline now occurs only inside the block.
  Lines want = {K + "MSGID: 1", "To: Bob", "x"};
  want.insert(want.end(), ClearSigned.begin(), ClearSigned.end());
  want.insert(want.end(), {"--- tear", " * Origin: o"});
  EXPECT_EQ(ReadBytes(message_), DosText(want));
  EXPECT_FALSE(testutil::Exists(output_));
}

// A MyName that looks like an option signs as the key ID of the secret key holding it;
// one that no secret key holds goes as it is, after "-u".
TEST_F(OperationsTest, MyNameThatLooksLikeAnOptionSignsByKeyId) {
  TempDir pgp;
  env_.PgpDir = pgp.Path();
  // The ring's one key has a user ID that itself starts with an option, so both the whole ID and a
  // part of it can be searched for.
  fixtures::WriteFile(pgp.File("SECRING.PGP"), test::RingBytes({{"-o x", 1024, 7, true}}));
  KeyList secret;
  const uint16_t count = ReadKeyring(pgp.File("SECRING.PGP"), secret, settings_.PgpVersion);
  ASSERT_EQ(count, 1);
  // Entries are counted from 1, so the only key is secret[1]. Its ID is copied into a string here
  // because the list is cleared next.
  const std::string id = "0x" + HexLong(secret[1].KeyId);
  ClearKeyList(secret, count);
  // "-o x" is the whole user ID and "-o" a part of it, so both become the key ID. No secret key
  // holds "-z", so it is passed on unchanged.
  for (const auto& [myName, shown] : {std::pair<std::string, std::string>{"-o x", id},
                                      {"-o", id},
                                      {"-z", "-z"}}) {
    SCOPED_TRACE(myName);
    env_.MyName = myName;
    // Signing rewrote the message in the round before, so each round starts again from the plain
    // one.
    WriteBytes(message_, DosText(Plain));
    PgpWrites(ClearSigned);
    ui_.commands.clear();
    result_ = Sign(message_, 2, env_, settings_, ui_);
    // An assertion that ends the test, because the next line reads the first command and there
    // must be one.
    ASSERT_EQ(ui_.commands.size(), 1u);
    EXPECT_EQ(ui_.commands[0].Args,
              (Lines{"-sa", "WENDAX.TMP", "-o", "MSG00001.asc", "-u", shown}));
  }
}

TEST_F(OperationsTest, SignFailureMergesNothing) {
  WriteBytes(message_, DosText(Plain));
  // There is an output file, so only the exit code can keep it from being merged.
  PgpWrites({"partial"}, 20);
  result_ = Sign(message_, 2, env_, settings_, ui_);
  EXPECT_EQ(result_, OperationResult::PgpExit(20));
  EXPECT_EQ(ReadBytes(message_), DosText(Plain));
  EXPECT_FALSE(testutil::Exists(output_));  // PGP's half-done output goes with the run
  EXPECT_FALSE(testutil::Exists(ui_.work_file));
  // The printed form of the command, with the name in quotes; the argument list carries the same
  // name without them.
  EXPECT_EQ(ui_.commands.at(0).Line, " -sa  WENDAX.TMP -o MSG00001.asc -u \"Me <me@x>\"");
}

TEST_F(OperationsTest, MissingOutputIsReportedAndTheResultStaysZero) {
  WriteBytes(message_, DosText(Plain));
  // PGP reports success but leaves no file, so the operation has to notice the missing output by
  // itself.
  PgpWrites({}, 0);
  result_ = ClearSignAndCollar(message_, 4, env_, settings_, ui_);
  EXPECT_EQ(result_, OperationResult::Ok());
  // The box comes before the key wait, and the screen is restored although nothing was merged. The
  // result stays Ok because it follows PGP's code, which was 0.
  EXPECT_EQ(ui_.events, (Lines{"save", "clear", "pgp ClearSign message",
                               "box Error opening file " + output_, "key", "restore"}));
  EXPECT_EQ(ReadBytes(message_), DosText(Plain));
}

TEST_F(OperationsTest, ClearSignAndCollarThenCheckComesBackCollared) {
  WriteBytes(message_, DosText(Plain));
  PgpWrites(ClearSigned);
  result_ = ClearSignAndCollar(message_, 4, env_, settings_, ui_);
  ASSERT_EQ(result_, OperationResult::Ok());
  // Serves as the reference below: checking has to leave exactly these bytes.
  const std::string collared = ReadBytes(message_);
  EXPECT_NE(collared.find(">PGP-Collar<"), std::string::npos);

  // PGP sees the uncollared armor and says the signature is bad (exit code 1); the
  // collar's result stands in for PGP's code.
  ui_.events.clear();
  PgpWrites({}, 1);
  result_ = CheckSignature(message_, env_, settings_, ui_);
  EXPECT_EQ(result_, OperationResult::Ok());
  // The collar is taken off only in what PGP reads: the WorkFile holds the signed block as it was
  // before collaring.
  EXPECT_EQ(seen_work_, DosText(ClearSigned));
  EXPECT_EQ(ReadBytes(message_), collared);
  // There is no "clear" here, unlike in the signing operations.
  EXPECT_EQ(ui_.events, (Lines{"save", "pgp Check signature", "key", "restore"}));
  EXPECT_EQ(ui_.commands.back().Args, (Lines{"WENDAX.TMP", "-o", "MSG00001.asc"}));
}

TEST_F(OperationsTest, CheckWithoutBlock) {
  const std::string bytes = DosText({"> -----BEGIN PGP SIGNED MESSAGE-----", "> x"});
  WriteBytes(message_, bytes);
  PgpWrites({});
  result_ = OperationResult::PgpExit(7);
  result_ = CheckSignature(message_, env_, settings_, ui_);
  EXPECT_EQ(result_, OperationResult::Ok());
  // No PGP event: a quoted begin line is not a block, so the operation stops at the box. The
  // screen was already saved by then and has to be restored.
  EXPECT_EQ(ui_.events,
            (Lines{"save", "hide", "box Could not find PGP signed message...", "restore"}));
  EXPECT_EQ(ReadBytes(message_), bytes);
}

TEST_F(OperationsTest, DecryptWithBadSignatureWarning) {
  WriteBytes(message_,
             DosText({K + "MSGID: 1", K + "ENC: PGP 2.6.3", "Hi", "-----BEGIN PGP MESSAGE-----",
                      "hEwD", "-----END PGP MESSAGE-----", "--- tear"}));
  // Row 24 is the last one. The text takes 39 characters and the 41 blanks fill it up to 80, so
  // the screen keeps its 2000 characters and its rows stay in line.
  ui_.screen.replace(
      80 * 24, 80, std::string("WARNING: Bad signature from user \"Eve\".") + std::string(41, ' '));
  PgpWrites({"the plain text"});
  result_ = Decrypt(message_, env_, settings_, search_, ui_);
  EXPECT_EQ(result_, OperationResult::Ok());
  // The warning goes in front of everything, even the kludges: a heading, the text from "Bad
  // signature" on, and two empty lines. The ENC kludge is dropped because the message is no longer
  // encrypted, and "Hi", which stood before the block, stays in front of the plain text.
  EXPECT_EQ(ReadBytes(message_),
            DosText({"*** Wendax WARNING ***", "Bad signature from user \"Eve\".", "", "",
                     K + "MSGID: 1", "Hi", "the plain text", "--- tear"}));
  EXPECT_EQ(ui_.events, (Lines{"save", "pgp Decrypt", "key", "restore"}));
}

TEST_F(OperationsTest, DecryptEyesOnlyAndFailure) {
  const std::string bytes =
      DosText({"-----BEGIN PGP MESSAGE-----", "hEwD", "-----END PGP MESSAGE-----"});
  WriteBytes(message_, bytes);
  PgpWrites({});
  result_ = Decrypt(message_, env_, settings_, search_, ui_);
  EXPECT_EQ(ReadBytes(message_), bytes);
  // Event 2 follows "save" and the PGP run. The notice is a line on the screen and not a box, and
  // it shows the output's name in capitals.
  EXPECT_EQ(ui_.events.at(2),
            "line \xFE File MSG00001.ASC not found! (Message for your eyes only?)");

  // This time there is an output file, but code 3 forbids merging it.
  PgpWrites({"x"}, 3);
  result_ = Decrypt(message_, env_, settings_, search_, ui_);
  EXPECT_EQ(result_, OperationResult::PgpExit(3));
  EXPECT_EQ(ReadBytes(message_), bytes);
  EXPECT_FALSE(testutil::Exists(ui_.work_file));
}

// PGP returns 30 for a signature that does not verify but still writes the plain text:
// that is merged with the warning; 30 without an output file, or any other code, is not.
TEST_F(OperationsTest, DecryptMergesOnlyOnZeroOrBadSignatureWithOutput) {
  const std::string bytes =
      DosText({"Hi", "-----BEGIN PGP MESSAGE-----", "hEwD", "-----END PGP MESSAGE-----"});
  ui_.screen.replace(80 * 5, 26, "Bad signature from user \"E\"");
  struct Case {
    int code;
    bool output, merged;
  } cases[] = {{0, true, true},   {30, true, true}, {30, false, false},
               {31, true, false}, {1, true, false}, {-1, false, false}};
  for (const Case& c : cases) {
    WriteBytes(message_, bytes);
    // Clears the standard name, so that a case without output cannot pick up a file from the case
    // before.
    std::filesystem::remove(output_);
    PgpWrites(c.output ? Lines{"plain"} : Lines{}, c.code);
    result_ = Decrypt(message_, env_, settings_, search_, ui_);
    // PGP's code comes back unchanged, also when the text was merged after a 30.
    EXPECT_EQ(result_, OperationResult::PgpExit(c.code));
    if (c.merged) {
      // The screen holds the bad signature text in every case, so the warning is expected with
      // code 0 as much as with 30.
      EXPECT_EQ(ReadBytes(message_),
                DosText({"*** Wendax WARNING ***", "Bad signature from user \"E\"", "", "", "Hi",
                         "plain"}))
          << c.code;
      EXPECT_FALSE(testutil::Exists(output_)) << c.code;
    } else {
      EXPECT_EQ(ReadBytes(message_), bytes) << c.code;
      EXPECT_FALSE(testutil::Exists(ui_.work_file)) << c.code;
    }
  }
}

TEST_F(OperationsTest, DecryptWithoutBlock) {
  const std::string bytes = DosText({" -----BEGIN PGP MESSAGE-----", "hE"});
  WriteBytes(message_, bytes);
  result_ = Decrypt(message_, env_, settings_, search_, ui_);
  // Only the cursor is hidden and shown again. The check for a signed message saves and restores
  // the whole screen in the same situation.
  EXPECT_EQ(ui_.events, (Lines{"hide", "box Could not find PGP message...", "show"}));
  EXPECT_EQ(ReadBytes(message_), bytes);
}

TEST_F(OperationsTest, CollarMenuItems) {
  const std::string bytes = DosText({"plain"});
  WriteBytes(message_, bytes);
  result_ = CollarMessage(message_, ui_);
  EXPECT_EQ(result_, OperationResult::Collar(CollarOutcome::NoClearsig));
  result_ = UncollarMessage(message_, ui_);
  EXPECT_EQ(result_, OperationResult::Collar(CollarOutcome::NotCollared));
  // The menu items report through their result alone: neither a box nor a saved screen.
  EXPECT_TRUE(ui_.events.empty());
  EXPECT_EQ(ReadBytes(message_), bytes);
}

// PGP's output must never land on the message or on a file the run did not make: when
// the standard name is taken, PGP is told a free one, and only that one is cleaned up.
TEST_F(OperationsTest, TheOutputNameNeverCollides) {
  enum class Item { Sign, ClearSign, Check, Decrypt };
  struct Case {
    const char* name;
    Item item;
    // If true, the name PGP would be told by default is the message's own, and PGP would write
    // over its input.
    bool message_in_cwd;  // the message itself is MSG00001.asc in the current directory
  };
  const Case cases[] = {
      {"sign beside a stranger", Item::Sign, false},
      {"clear-sign beside a stranger", Item::ClearSign, false},
      {"check beside a stranger", Item::Check, false},
      {"decrypt beside a stranger", Item::Decrypt, false},
      {"check of X.asc", Item::Check, true},
      {"clear-sign of X.asc", Item::ClearSign, true},
      {"decrypt of X.asc", Item::Decrypt, true},
  };
  const std::string stranger = "someone else's file\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own directories, environment and screen in place of the fixture's, so
    // files left by one case cannot occupy a name in the next.
    TempDir cwd, msgdir;
    PgpEnvironment env;
    env.WorkDir = cwd.Path();
    env.MyName = "Me <me@x>";
    RecordingUi ui;
    ui.work_file = WorkFilePath(cwd.Path());
    const std::string message =
        c.message_in_cwd ? cwd.File("MSG00001.asc") : msgdir.File("MSG00001.TXT");
    // The same path as the message when message_in_cwd is set, a stranger's file otherwise. Either
    // way the standard name is not free.
    const std::string taken = cwd.File("MSG00001.asc");
    const bool check_or_decrypt = c.item == Item::Check || c.item == Item::Decrypt;
    Lines original = Plain;
    if (check_or_decrypt) {
      // Checking and decrypting need a block to find; signing starts from plain text. The signed
      // block also serves for Decrypt, which accepts it as its input.
      original = {"x"};
      original.insert(original.end(), ClearSigned.begin(), ClearSigned.end());
      original.push_back("--- t");
    }
    WriteBytes(message, DosText(original));
    if (!c.message_in_cwd) WriteBytes(taken, stranger);
    // A stand-in that writes where "-o" tells it to, as PGP does.
    std::string written;
    ui.pgp = [&](const PgpCommand& cmd, const std::string&) {
      // Stops one short of the end because the value follows "-o"; i + 1 < size also holds for an
      // empty list, where size - 1 would wrap.
      for (size_t i = 0; i + 1 < cmd.Args.size(); ++i)
        if (cmd.Args[i] == "-o") written = cwd.File(cmd.Args[i + 1]);
      WriteBytes(written, DosText(c.item == Item::Decrypt ? Lines{"plain"} : ClearSigned));
      return 0;
    };
    OperationResult result = OperationResult::Ok();
    switch (c.item) {
      case Item::Sign:
        result = Sign(message, 2, env, settings_, ui);
        break;
      case Item::ClearSign:
        result = ClearSign(message, 3, env, settings_, ui);
        break;
      case Item::Check:
        result = CheckSignature(message, env, settings_, ui);
        break;
      case Item::Decrypt:
        result = Decrypt(message, env, settings_, search_, ui);
        break;
    }
    EXPECT_EQ(result, OperationResult::Ok());
    // MSG00001.asc is taken, so a number is added before the extension.
    EXPECT_EQ(written, cwd.File("MSG00001_1.asc"));
    EXPECT_FALSE(testutil::Exists(written)) << "the run's own output is cleaned up";
    // When the message itself has the standard name it may rightly change, and the checks below
    // cover it.
    if (!c.message_in_cwd) {
      EXPECT_EQ(ReadBytes(taken), stranger);
    }
    if (c.item == Item::Check) {
      EXPECT_EQ(ReadBytes(message), DosText(original));
    } else {
      EXPECT_NE(ReadBytes(message), DosText(original)) << "the operation still did its work";
      EXPECT_NE(ReadBytes(message).find(c.item == Item::Decrypt ? "plain" : "iQBV"),
                std::string::npos);
    }
  }
}

// Checking a collared message: PGP sees the uncollared text in the WorkFile, and the
// message stays exactly as it is on the disk, at every instant (no rewrite at all).
TEST_F(OperationsTest, CheckingACollaredMessageNeverRewritesIt) {
  WriteBytes(message_, DosText(Plain));
  PgpWrites(ClearSigned);
  result_ = ClearSignAndCollar(message_, 4, env_, settings_, ui_);
  ASSERT_EQ(result_, OperationResult::Ok());
  const std::string collared = ReadBytes(message_);
  ASSERT_NE(collared.find(">PGP-Collar<"), std::string::npos);
  // Kept for its inode number, which tells the same file from a new one with equal content.
  struct stat before {};
  ASSERT_EQ(::stat(message_.c_str(), &before), 0);
  // PGP's verdict, good or bad, must alter neither the message nor the result.
  for (int code : {0, 1}) {
    std::string during;
    ui_.pgp = [&](const PgpCommand&, const std::string& work) {
      // Reads the message while PGP is supposed to be running. An uncollared text put there for
      // PGP and changed back afterwards would pass the later checks but not this one.
      during = ReadBytes(message_);
      seen_work_ = work;
      return code;
    };
    result_ = CheckSignature(message_, env_, settings_, ui_);
    EXPECT_EQ(during, collared) << "while PGP runs";
    EXPECT_EQ(seen_work_, DosText(ClearSigned));
    EXPECT_EQ(ReadBytes(message_), collared);
    struct stat after {};
    ASSERT_EQ(::stat(message_.c_str(), &after), 0);
    // Replacing the message through a temporary file and a rename would give it another inode,
    // even with the same bytes.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the message was replaced";
    EXPECT_EQ(result_, OperationResult::Ok())
        << "a collared message ends as collaring it again did";
    EXPECT_FALSE(testutil::Exists(msgdir_.File("WENDAX.TMP")));
  }
}

// PGP said 0 but its output file is empty: that is no output, the message stays.
TEST_F(OperationsTest, AnEmptyOutputCountsAsMissing) {
  // Both count as empty: no bytes at all, and a lone Ctrl-Z, which only marks the end of a DOS
  // text.
  for (const std::string& empty : {std::string(), std::string("\x1A")}) {
    WriteBytes(message_, DosText(Plain));
    ui_.events.clear();
    // empty is captured by reference, which holds because the callback is used only within this
    // round. It serves the signing and the decryption below.
    ui_.pgp = [&](const PgpCommand&, const std::string&) {
      WriteBytes(output_, empty);
      return 0;
    };
    result_ = Sign(message_, 2, env_, settings_, ui_);
    EXPECT_EQ(ReadBytes(message_), DosText(Plain));
    // The same box and the same order as when the file is missing altogether.
    EXPECT_EQ(ui_.events, (Lines{"save", "clear", "pgp Sign message",
                                 "box Error opening file " + output_, "key", "restore"}));
    std::filesystem::remove(output_);
    const Lines encrypted = {"x", "-----BEGIN PGP MESSAGE-----", "", "hE",
                             "-----END PGP MESSAGE-----"};
    WriteBytes(message_, DosText(encrypted));
    ui_.events.clear();
    result_ = Decrypt(message_, env_, settings_, search_, ui_);
    EXPECT_EQ(ReadBytes(message_), DosText(encrypted));
    // Searched for in the whole list because only its presence matters here, not its place among
    // the events.
    EXPECT_NE(std::find(ui_.events.begin(), ui_.events.end(),
                        "line \xFE File MSG00001.ASC not found! (Message for your eyes only?)"),
              ui_.events.end());
    std::filesystem::remove(output_);
  }
}

}  // namespace
}  // namespace wx
