// The message items on the real screen, with the PGP test double run on the pty: what
// reaches PGP, what the user sees, and that a message is rewritten whole or not at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "common/pgp_double_fixture.h"
#include "common/ui_services_fixture.h"
#include "message/collar.h"
#include "message/fail_rename.h"
#include "message/message_menu.h"
#include "message/message_fixture.h"
#include "support/run_time_error.h"
#include "testutil/temp_dir.h"

namespace wx {
namespace {

using testutil::DosText;
using testutil::ReadBytes;
using testutil::WriteBytes;
using test::Lines;

const std::string& K = test::Kludge;

// The screen's characters as rows of 80.
std::string RowOf(const std::string& screen, int row) {
  return screen.substr(static_cast<size_t>(row - 1) * 80, 80);
}

class ScreenOperationsTest : public test::PgpDoubleFixture<test::UiServicesFixture> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EnterPgpDoubleRun(pgp_dir_.Path()));
    std::filesystem::create_directory(cwd_.File("msgs"));
    message_ = cwd_.File("msgs/MSG00001.TXT");
    env_.PgpDir = pgp_dir_.Path();
    env_.MyName = "Demo User";
    env_.MessageFile = message_;
  }

  // A key typed a minute (of test time) from now, after the last one scripted: long after
  // PGP has ended, so that it reaches the key wait and not the child.
  void KeysLater(int count) {
    for (int i = 0; i < count; ++i) {
      next_key_ms_ = std::max(next_key_ms_, clock.NowMs()) + 60'000;
      term.Push(InputEvent::Key(key::Enter), next_key_ms_);
    }
  }
  void Run(MessageItem item, uint16_t choice = 0) {
    test::RecordingScreen spy(ui, env_.PgpProgram(), &term);
    result_ = RunMessageItem(item, spy, env_, settings_, search_, choice);
    boxes_ = spy.boxes;
    box_screens_ = spy.boxScreens;
    waits_ = spy.waits;
  }
  std::string Rewrite() const { return cwd_.File("msgs/WENDAX.TMP"); }

  test::ScopedTempDir pgp_dir_;
  PgpEnvironment env_;
  Settings settings_;
  BadSignatureSearch search_;
  std::string message_;
  OperationResult result_ = OperationResult::Ok();
  uint64_t next_key_ms_ = 0;
  Lines boxes_, box_screens_, waits_;
};

const Lines Plain = {
    K + "MSGID: 2:240/5 1",      "To: Joe", " ", "Hello Joe,", "", "bye", "--- GoldED",
    " * Origin: Point (2:240/5)"};
const Lines SignedBlock = {"-----BEGIN PGP SIGNED MESSAGE-----",
                            "",
                            "Hello Joe,",
                            "-----BEGIN PGP SIGNATURE-----",
                            "Version: 2.6.3",
                            "",
                            "iQCV",
                            "-----END PGP SIGNATURE-----"};

Lines Joined(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

const Lines Signed = Joined({{K + "MSGID: 1", "Before"}, SignedBlock, {"--- tear"}});
const Lines Encrypted = {K + "MSGID: 1",   K + "ENC: PGP 2.6.3",
                          "Text before",    "-----BEGIN PGP MESSAGE-----",
                          "Version: 2.6.3", "",
                          "hEwD",           "-----END PGP MESSAGE-----",
                          "--- tear",       " * Origin: o"};

// The arguments arrive at PGP one by one as built, whatever MyName and PGPOPTIONS hold,
// and the pass phrase given in PGPOPTIONS is not shown.
TEST_F(ScreenOperationsTest, ArgumentsReachPgpWhole) {
  env_.MyName = "Joe \"J\" Q <j@x; rm -rf .>";
  settings_.PgpOptions = " +verbose=0 -z \"two words\" ";
  const Lines options = {"+verbose=0", "-z", "two words"};
  struct Case {
    MessageItem item;
    std::string title;
    Lines message, head, tail;
  } cases[] = {
      {MessageItem::Sign, "Sign message", Plain, {"-sa"}, {"-u", env_.MyName}},
      {MessageItem::ClearSign,
       "ClearSign message",
       Plain,
       {"-sat", "+clearsig=on"},
       {"-u", env_.MyName}},
      {MessageItem::ClearSignAndCollar,
       "ClearSign message",
       Plain,
       {"-sat", "+clearsig=on"},
       {"-u", env_.MyName}},
      {MessageItem::CheckSignature, "Check signature", Signed, {}, {}},
      {MessageItem::Decrypt, "Decrypt", Encrypted, {}, {}},
  };
  for (const Case& c : cases) {
    WriteBytes(message_, DosText(c.message));
    script_.Reset();
    script_.Print("PGP runs").Output("MSG00001.asc", DosText(SignedBlock)).Exit(0);
    KeysLater(1);
    Run(c.item, 3);
    const auto runs = script_.Runs();
    ASSERT_EQ(runs.size(), 1u);
    Lines want = {env_.PgpProgram()};
    want.insert(want.end(), c.head.begin(), c.head.end());
    want.insert(want.end(), options.begin(), options.end());
    want.insert(want.end(), {"WENDAX.TMP", "-o", "MSG00001.asc"});
    want.insert(want.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(runs[0].args, want);
    ASSERT_EQ(waits_.size(), 1u);
    EXPECT_EQ(waits_[0].find("two words"), std::string::npos);
    EXPECT_NE(waits_[0].find("-z \".........\""), std::string::npos);
    EXPECT_EQ(RowOf(waits_[0], 1).substr(0, c.title.size() + 1), c.title + " ");
    EXPECT_NE(waits_[0].find("PGP runs"), std::string::npos);
    EXPECT_EQ(term.Pending(), 0u);
  }
}

// PGP sees the clear-signed text; the message is collared again, byte for byte as it
// was, and the collar's result stands in for PGP's verdict.
TEST_F(ScreenOperationsTest, CollaredMessageCheckedComesBackCollared) {
  WriteBytes(message_, DosText(Signed));
  ASSERT_EQ(Collar(message_).Code, 0);
  const std::string collared = ReadBytes(message_);
  for (int code : {0, 30}) {
    script_.Reset();
    script_.Print(code ? "Bad signature from user \"Joe\"." : "Good signature from user \"Joe\".")
        .Exit(code);
    KeysLater(1);
    result_ = OperationResult::PgpExit(5);
    Run(MessageItem::CheckSignature);
    EXPECT_EQ(result_, OperationResult::Ok()) << code;
    EXPECT_EQ(ReadBytes(message_), collared) << code;
    const auto runs = script_.Runs();
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].files.size(), 1u);
    EXPECT_EQ(runs[0].files[0].second, DosText(SignedBlock)) << code;
    EXPECT_FALSE(testutil::Exists(cwd_.File("MSG00001.asc")));
  }
}

// Decrypting a message whose signature does not verify (PGP says 30 and still writes the
// plain text): the warning quotes PGP's line from the screen, cut before column 80, and
// the row below it; the ENC kludge goes, the text around the block stays.
TEST_F(ScreenOperationsTest, BadSignatureWarningQuotesTheScreen) {
  const std::string said = "Bad signature from user \"Eve <eve@x>\".";
  struct Case {
    const char* name;
    std::function<void()> pgp;
    Lines warning;
  } cases[] = {
      {"column 80 is left out",
       [&] {
         // The phrase from column 20; the row is full, its last cell "Z".
         script_.Print("WARNING: Bad signature, doesn't match file contents!")
             .Print(std::string(19, ' ') + said + std::string(80 - 20 - said.size(), ' ') + "Z")
             .Print("   Signature made 1995/01/01 12:00 GMT   ");
       },
       {"*** Wendax WARNING ***", said, "Signature made 1995/01/01 12:00 GMT", ""}},
      {"phrase on the last row",
       [&] {
         // PGP puts its line on row 25 and leaves the cursor at the top, where the
         // ruler after it goes without scrolling the screen.
         script_.Write("\x1B[25;1H" + said).Write("\x1B[1;1H");
       },
       {"*** Wendax WARNING ***", said, "", ""}},
  };
  for (const Case& c : cases) {
    WriteBytes(message_, DosText(Encrypted));
    script_.Reset();
    c.pgp();
    script_.Output("MSG00001.asc", DosText({"the plain text", "  second line"})).Exit(30);
    KeysLater(1);
    Run(MessageItem::Decrypt);
    EXPECT_EQ(result_, OperationResult::Ok()) << c.name;  // Decrypt says everything itself
    Lines want = c.warning;
    want.insert(want.end(), {K + "MSGID: 1", "Text before", "the plain text", "  second line",
                             "--- tear", " * Origin: o"});
    EXPECT_EQ(ReadBytes(message_), DosText(want)) << c.name;
    EXPECT_FALSE(testutil::Exists(cwd_.File("MSG00001.asc"))) << c.name;
  }
}

// A begin line that is indented, quoted or followed by blanks is no armor: the box says
// so, PGP is not run, and the message stays as it was.
TEST_F(ScreenOperationsTest, BlockNotFound) {
  const Lines begins = {" -----BEGIN PGP MESSAGE-----", "> -----BEGIN PGP MESSAGE-----",
                        "-----BEGIN PGP MESSAGE----- ", "JS> -----BEGIN PGP SIGNED MESSAGE-----"};
  for (const std::string& begin : begins) {
    for (MessageItem item : {MessageItem::CheckSignature, MessageItem::Decrypt}) {
      const std::string bytes = DosText({"Hi", begin, "hEwD", "-----END PGP MESSAGE-----"});
      WriteBytes(message_, bytes);
      script_.Reset();
      KeysLater(1);
      result_ = OperationResult::Ok();
      Run(item);
      const std::string box = item == MessageItem::Decrypt ? "Could not find PGP message..."
                                                           : "Could not find PGP signed message...";
      EXPECT_EQ(boxes_, Lines{box}) << begin;
      ASSERT_EQ(box_screens_.size(), 1u);
      EXPECT_NE(box_screens_[0].find(box), std::string::npos) << begin;
      EXPECT_EQ(result_, OperationResult::Ok());
      EXPECT_EQ(term.Pending(), 0u) << "the box waits for its key";
      EXPECT_TRUE(script_.Runs().empty()) << begin;
      EXPECT_EQ(ReadBytes(message_), bytes) << begin;
    }
  }
}

// A message for the recipient's eyes only: PGP shows it and writes no file; the user is
// told on the screen and the message stays encrypted.
TEST_F(ScreenOperationsTest, EyesOnly) {
  WriteBytes(message_, DosText(Encrypted));
  script_.Print("This message is marked \"For your eyes only\".  Display now.").Exit(0);
  KeysLater(1);
  Run(MessageItem::Decrypt);
  EXPECT_EQ(ReadBytes(message_), DosText(Encrypted));
  ASSERT_EQ(waits_.size(), 1u);
  EXPECT_NE(waits_[0].find("\xFE File MSG00001.ASC not found! (Message for your eyes only?)"),
            std::string::npos);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_FALSE(testutil::Exists(Rewrite()));
}

// Every item that rewrites the message, with its rewrite failing on the way: the message
// is byte for byte what it was and the box tells why.
TEST_F(ScreenOperationsTest, NothingLostWhenTheRewriteFails) {
  const Lines collared = {
      "Before",  ">PGP-Collar<", "",        "Hello Joe,", K + "PGP Version: 2.6.3",
      K + "PGP", K + "PGP iQCV", "--- tear"};
  struct Case {
    MessageItem item;
    Lines message;
    int keys;        // the key wait after PGP, and the box
    OperationResult result;  // what the menu is left to show
  } cases[] = {
      {MessageItem::Sign, Plain, 2, OperationResult::Ok()},
      {MessageItem::ClearSign, Plain, 2, OperationResult::Ok()},
      {MessageItem::ClearSignAndCollar, Plain, 2, OperationResult::Ok()},
      {MessageItem::Decrypt, Encrypted, 2, OperationResult::Ok()},
      // A check never rewrites the message, so a failing rewrite cannot touch it.
      {MessageItem::CheckSignature, collared, 1, OperationResult::Ok()},
      {MessageItem::Collar, Signed, 1, OperationResult::Reported()},
      {MessageItem::Uncollar, collared, 1, OperationResult::Reported()},
  };
  const std::string path = message_;
  struct Failure {
    const char* name;
    std::function<void()> inject, undo;
    std::string box;
  } failures[] = {
      {"RewriteFile cannot be created", [&] { std::filesystem::create_directory(Rewrite()); },
       [&] { std::filesystem::remove(Rewrite()); },
       "Error opening WENDAX.TMP, cannot write message"},
      {"rename fails", [] { test::g_fail_rename = true; },
       [&] {
         test::g_fail_rename = false;
         std::filesystem::remove(Rewrite());
       },
       "Error: cannot write message " + path},
  };
  for (const Failure& f : failures) {
    for (const Case& c : cases) {
      // A check only rewrites a collared message, and fails before PGP runs.
      if (c.item == MessageItem::CheckSignature && std::string(f.name) == "rename fails") continue;
      WriteBytes(message_, DosText(c.message));
      // PGP's output of the case before stays where PGP put it; this PGP always writes
      // the standard name, so it must be free.
      std::filesystem::remove(cwd_.File("MSG00001.asc"));
      script_.Reset();
      script_.Output("MSG00001.asc", DosText(SignedBlock)).Exit(0);
      KeysLater(c.keys);
      f.inject();
      result_ = OperationResult::Ok();
      Run(c.item, 3);
      f.undo();
      const std::string what =
          std::string(f.name) + ", item " + std::to_string(static_cast<int>(c.item));
      EXPECT_EQ(ReadBytes(message_), DosText(c.message)) << what;
      EXPECT_EQ(boxes_, c.item == MessageItem::CheckSignature ? Lines{} : Lines{f.box}) << what;
      EXPECT_EQ(result_, c.result) << what;
      EXPECT_EQ(term.Pending(), 0u) << what;
    }
  }
}

// PGP said 0 but wrote no output: the signing items merge nothing and say so.
TEST_F(ScreenOperationsTest, SigningWithoutOutput) {
  for (MessageItem item :
       {MessageItem::Sign, MessageItem::ClearSign, MessageItem::ClearSignAndCollar}) {
    WriteBytes(message_, DosText(Plain));
    script_.Reset();
    script_.Exit(0);
    KeysLater(2);
    Run(item, 2);
    EXPECT_EQ(ReadBytes(message_), DosText(Plain));
    EXPECT_EQ(boxes_, Lines{"Error opening file MSG00001.asc"});
    EXPECT_EQ(result_, OperationResult::Ok());
  }
}

// A WorkFile that cannot be written ends the run (the exit handler writes ERR.LOG); the
// message is untouched and PGP never ran.
TEST_F(ScreenOperationsTest, WorkFileFailureIsFatal) {
  std::filesystem::create_directory(cwd_.File("WENDAX.TMP"));
  const struct {
    MessageItem item;
    Lines message;
  } cases[] = {{MessageItem::Sign, Plain},
               {MessageItem::ClearSignAndCollar, Plain},
               {MessageItem::CheckSignature, Signed},
               {MessageItem::Decrypt, Encrypted}};
  for (const auto& c : cases) {
    WriteBytes(message_, DosText(c.message));
    script_.Reset();
    EXPECT_THROW(Run(c.item, 2), RunTimeError);
    EXPECT_EQ(ReadBytes(message_), DosText(c.message));
    EXPECT_TRUE(script_.Runs().empty());
    con.RestoreScreen();  // the exit handler's business in the program
  }
}

// A message that is not collared needs no RewriteFile to be checked or decrypted up to
// the merge: a place where nothing may be written still lets the user check it.
TEST_F(ScreenOperationsTest, CheckingAPlainMessageWritesNothingBesideIt) {
  WriteBytes(message_, DosText(Signed));
  std::filesystem::create_directory(Rewrite());
  script_.Print("Good signature from user \"Joe\".").Exit(0);
  KeysLater(1);
  Run(MessageItem::CheckSignature);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(script_.Runs().size(), 1u);
  EXPECT_EQ(ReadBytes(message_), DosText(Signed));
}

// No PGP in the PGP directory: the runner says the start failed, the result is -1 (which
// the menu does not show), and nothing is merged.
TEST_F(ScreenOperationsTest, PgpMissing) {
  env_.PgpDir = cwd_.File("msgs");
  WriteBytes(message_, DosText(Plain));
  KeysLater(1);
  Run(MessageItem::Sign, 2);
  EXPECT_EQ(result_, OperationResult::PgpExit(-1));
  ASSERT_EQ(waits_.size(), 1u);
  EXPECT_NE(waits_[0].find("\xFE Something went wrong!"), std::string::npos);
  EXPECT_NE(waits_[0].find("\xFE DosError: File not found"), std::string::npos);
  EXPECT_EQ(ReadBytes(message_), DosText(Plain));
}

}  // namespace
}  // namespace wx
