// Two runs in one directory, as two editor windows start them: while A's PGP (the test
// double, which reads the WorkFile only after the pass phrase, as PGP 2.6 does) waits, B
// asks for the same operation. B waits until A is done and then works on its own
// message, or gives up with Esc and changes nothing. Each message ends with its own text,
// for Sign, ClearSign, Encrypt and Decrypt, and nothing of either run is left.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "doubles/pgp_double_script.h"
#include "e2e/demo_environment.h"
#include "e2e/e2e_helpers.h"
#include "harness/tmux_session.h"
#include "testutil/leftovers.h"

namespace wx {
namespace {

using test::ReadFile;

constexpr char Busy[] = "Another Wendax is working in this directory; waiting ... Esc gives up";

struct Item {
  const char* name;
  const char* key;
  bool pickList;   // the recipient list comes first
  bool incoming;   // the message holds an armored block
};

class TwoRunsInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_TRUE(demo_.Ok());
    const std::string link = demo_.Dir() + "/pgp/pgp";
    std::filesystem::remove(link);
    std::filesystem::create_symlink(test::PgpDoublePath(), link);
  }

  // The message of run name ("A" or "B"), with a line of its own.
  std::string Message(const std::string& name, bool incoming) {
    const std::string path = demo_.Dir() + "/" + name + ".MSG";
    const std::string text = lines_[name];
    const std::string body =
        incoming ? "-----BEGIN PGP MESSAGE-----\r\n" + text + "\r\n-----END PGP MESSAGE-----\r\n"
                 : text + "\r\n";
    const std::string message = "To: Bob\r\n\r\n" + body + "--- tear\r\n";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << message;
    return message;
  }

  // A run on name.MSG whose PGP waits for a pass phrase and then copies the WorkFile to
  // its output.
  std::unique_ptr<test::TmuxSession> Start(const std::string& name) {
    const std::string script = scripts_.File(name + ".script");
    std::ofstream(script, std::ios::trunc)
        << "readpass " << "Enter pass phrase: " << "\ncopy WENDAX.TMP " << name
        << ".asc\nexit 0\n";
    const std::string command = "export WX_DOUBLE_SCRIPT=" + script + " WX_DOUBLE_LOG=" +
                                scripts_.File(name + ".log") + "; " +
                                demo_.Command(name + ".MSG FORCEMENU");
    auto tmux = std::make_unique<test::TmuxSession>(command);
    EXPECT_TRUE(tmux->WaitForText("Wendax Menu")) << tmux->Capture();
    return tmux;
  }

  void Ask(test::TmuxSession& tmux, const Item& item) {
    tmux.SendText(item.key);
    if (item.pickList) {
      ASSERT_TRUE(tmux.WaitForText("Choose recipient(s)")) << tmux.Capture();
      tmux.SendKeys({"Enter"});
    }
  }

  // PGP asks, gets the pass phrase and ends; the run is back at its menu.
  void Finish(test::TmuxSession& tmux) {
    ASSERT_TRUE(tmux.WaitForText("Enter pass phrase", 10000)) << tmux.Capture();
    tmux.SendText("secret");
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitForText("Press any key", 10000)) << tmux.Capture();
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitForText("Wendax Menu")) << tmux.Capture();
  }

  void Quit(test::TmuxSession& tmux) {
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitForText("EXIT=0")) << tmux.Capture();
  }

  // Only the messages and what the demo brought are in the directory.
  void ExpectNothingLeft() {
    for (const char* name : {"WENDAX.TMP", "WENDAX.LCK", "A.asc", "B.asc", "pgpusers.lst"})
      EXPECT_FALSE(std::filesystem::exists(demo_.Dir() + "/" + name)) << name;
    EXPECT_EQ(testutil::FilesHolding({demo_.Dir()}, {lines_["A"], lines_["B"]},
                                     {demo_.Dir() + "/A.MSG", demo_.Dir() + "/B.MSG"}),
              std::vector<std::string>{});
  }

  test::DemoEnvironment demo_;
  test::ScopedTempDir scripts_;
  std::map<std::string, std::string> lines_ = {
      {"A", testutil::UniqueLine("Text of message A.")},
      {"B", testutil::UniqueLine("Text of message B.")}};
};

const Item Items[] = {
    {"Sign", "s", false, false},
    {"ClearSign", "c", false, false},
    {"Encrypt", "e", true, false},
    {"Decrypt", "d", false, true},
};

TEST_F(TwoRunsInTmux, TheSecondRunWaitsAndEachMessageKeepsItsOwnText) {
  for (const Item& item : Items) {
    SCOPED_TRACE(item.name);
    Message("A", item.incoming);
    Message("B", item.incoming);
    auto a = Start("A");
    auto b = Start("B");
    ASSERT_NO_FATAL_FAILURE(Ask(*a, item));
    ASSERT_TRUE(a->WaitForText("Enter pass phrase", 10000)) << a->Capture();
    ASSERT_NO_FATAL_FAILURE(Ask(*b, item));
    ASSERT_TRUE(b->WaitForText(Busy)) << b->Capture();
    ASSERT_NO_FATAL_FAILURE(Finish(*a));
    // A is done: B goes on by itself.
    ASSERT_NO_FATAL_FAILURE(Finish(*b));
    ASSERT_NO_FATAL_FAILURE(Quit(*a));
    ASSERT_NO_FATAL_FAILURE(Quit(*b));
    const std::string msgA = ReadFile(demo_.Dir() + "/A.MSG");
    const std::string msgB = ReadFile(demo_.Dir() + "/B.MSG");
    EXPECT_NE(msgA.find(lines_["A"]), std::string::npos) << msgA;
    EXPECT_EQ(msgA.find(lines_["B"]), std::string::npos) << msgA;
    EXPECT_NE(msgB.find(lines_["B"]), std::string::npos) << msgB;
    EXPECT_EQ(msgB.find(lines_["A"]), std::string::npos) << msgB;
    EXPECT_NE(msgA.find("--- tear"), std::string::npos) << msgA;
    ExpectNothingLeft();
  }
}

TEST_F(TwoRunsInTmux, TheSecondRunGivesUpWithEscAndChangesNothing) {
  for (const Item& item : Items) {
    SCOPED_TRACE(item.name);
    Message("A", item.incoming);
    const std::string before = Message("B", item.incoming);
    auto a = Start("A");
    auto b = Start("B");
    ASSERT_NO_FATAL_FAILURE(Ask(*a, item));
    ASSERT_TRUE(a->WaitForText("Enter pass phrase", 10000)) << a->Capture();
    ASSERT_NO_FATAL_FAILURE(Ask(*b, item));
    ASSERT_TRUE(b->WaitForText(Busy)) << b->Capture();
    b->SendKeys({"Escape"});
    ASSERT_TRUE(b->WaitForText("Wendax Menu")) << b->Capture();
    EXPECT_EQ(b->Capture().find(Busy), std::string::npos) << b->Capture();
    ASSERT_NO_FATAL_FAILURE(Quit(*b));
    EXPECT_EQ(ReadFile(demo_.Dir() + "/B.MSG"), before);
    // A never noticed.
    ASSERT_NO_FATAL_FAILURE(Finish(*a));
    ASSERT_NO_FATAL_FAILURE(Quit(*a));
    EXPECT_NE(ReadFile(demo_.Dir() + "/A.MSG").find(lines_["A"]), std::string::npos);
    ExpectNothingLeft();
  }
}

}  // namespace
}  // namespace wx
