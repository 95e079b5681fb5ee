// No plain text of a message outlives the operation on it: after Sign, ClearSign,
// ClearSign & Collar, Check and Decrypt, whether PGP worked, failed or the program was
// ended by a signal (or a crash) while PGP ran, no file in the current directory, the message's
// directory or $TMPDIR holds a line of the message's body (the message itself aside).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>

#include "message/fail_rename.h"
#include "message/message_files.h"
#include "message/message_operations.h"
#include "platform/late_close.h"
#include "platform/tty_restore.h"
#include "testutil/leftovers.h"
#include "testutil/temp_dir.h"

namespace wx {
namespace {

using testutil::DosText;
using testutil::ReadBytes;
using testutil::TempDir;
using testutil::WriteBytes;
using Lines = std::vector<std::string>;

const Lines Body = {testutil::UniqueLine("The first secret line"),
                     testutil::UniqueLine("The second secret line")};

// PGP as the operations see it: it writes the text it was given (or, decrypting, the
// body) to its output file, and then ends with a code or has the program ended by a
// signal.
class PgpStandIn : public OperationUi {
 public:
  explicit PgpStandIn(std::string cwd) : cwd_(std::move(cwd)) {}
  int code = 0;
  int signal = 0;
  bool decrypting = false;
  Lines lines;

  void SaveScreen() override {}
  void RestoreScreen() override {}
  void ClearScreen() override {}
  void HideCursor() override {}
  void ShowCursor() override {}
  int RunPgp(const PgpCommand& command) override {
    const auto o = std::find(command.Args.begin(), command.Args.end(), "-o");
    if (o != command.Args.end() && o + 1 != command.Args.end()) {
      const std::string out = cwd_ + "/" + *(o + 1);
      WriteBytes(out, decrypting ? DosText(Body) : ReadBytes(cwd_ + "/WENDAX.TMP"));
    }
    if (signal != 0) ::raise(signal);
    return code;
  }
  void MessageBox(const std::string& text) override { lines.push_back("box " + text); }
  void WriteLine(const std::string& text) override { lines.push_back(text); }
  void WaitAnyKey() override {
    if (onWait) onWait();
  }
  std::function<void()> onWait;
  std::string ScreenText() override { return std::string(2000, ' '); }

 private:
  std::string cwd_;
};

struct Operation {
  const char* name;
  Lines message;
  std::function<void(const std::string&, OperationResult&, const PgpEnvironment&, const Settings&,
                     const BadSignatureSearch&, OperationUi&)>
      run;
};

const Lines Plain = {"\x01MSGID: 1", "To: Bob", "x", Body[0], Body[1], "--- tear"};
const Lines Signed = {"-----BEGIN PGP SIGNED MESSAGE-----",
                       "",
                       Body[0],
                       Body[1],
                       "-----BEGIN PGP SIGNATURE-----",
                       "",
                       "iQBV",
                       "-----END PGP SIGNATURE-----"};
const Lines Encrypted = {"Hi", "-----BEGIN PGP MESSAGE-----", "hEwD", "-----END PGP MESSAGE-----"};

const Operation Operations[] = {
    {"Sign", Plain,
     [](const std::string& m, OperationResult& r, const PgpEnvironment& e, const Settings& c,
        const BadSignatureSearch& b, OperationUi& u) {
       (void)b;
       r = Sign(m, 2, e, c, u);
     }},
    {"ClearSign", Plain,
     [](const std::string& m, OperationResult& r, const PgpEnvironment& e, const Settings& c,
        const BadSignatureSearch& b, OperationUi& u) {
       (void)b;
       r = ClearSign(m, 3, e, c, u);
     }},
    {"ClearSignAndCollar", Plain,
     [](const std::string& m, OperationResult& r, const PgpEnvironment& e, const Settings& c,
        const BadSignatureSearch& b, OperationUi& u) {
       (void)b;
       r = ClearSignAndCollar(m, 4, e, c, u);
     }},
    {"Check", Signed,
     [](const std::string& m, OperationResult& r, const PgpEnvironment& e, const Settings& c,
        const BadSignatureSearch& b, OperationUi& u) {
       (void)b;
       r = CheckSignature(m, e, c, u);
     }},
    {"Decrypt", Encrypted,
     [](const std::string& m, OperationResult& r, const PgpEnvironment& e, const Settings& c,
        const BadSignatureSearch& b, OperationUi& u) { r = Decrypt(m, e, c, b, u); }},
};

class NothingLeftTest : public ::testing::Test {
 protected:
  NothingLeftTest() {
    env_.WorkDir = cwd_.Path();
    env_.MyName = "Me";
    message_ = msgdir_.File("MSG00001.TXT");
  }
  void Prepare(const Operation& op) { WriteBytes(message_, DosText(op.message)); }
  Lines Leftovers() const {
    return testutil::FilesHolding({cwd_.Path(), msgdir_.Path(), testutil::TempDirectory()}, Body,
                                  {message_});
  }
  // Runs op in a child process that the stand-in's signal ends while PGP runs.
  void RunKilled(const Operation& op, int sig) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);  // a crash signal dumps no core into the directory
      termios none{};
      tty_restore::Arm(-1, -1, none);  // the handlers every run of the program has
      PgpStandIn ui(cwd_.Path());
      ui.decrypting = std::string(op.name) == "Decrypt";
      ui.signal = sig;
      OperationResult result = OperationResult::Ok();
      op.run(message_, result, env_, settings_, search_, ui);
      ::_exit(4);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << op.name << " " << sig;
  }

  TempDir cwd_, msgdir_;
  Settings settings_;
  BadSignatureSearch search_;
  PgpEnvironment env_;
  std::string message_;
};

TEST_F(NothingLeftTest, AfterSuccessAndFailure) {
  for (const Operation& op : Operations) {
    for (const int code : {0, 20}) {
      Prepare(op);
      PgpStandIn ui(cwd_.Path());
      ui.decrypting = std::string(op.name) == "Decrypt";
      ui.code = code;
      OperationResult result = OperationResult::Ok();
      op.run(message_, result, env_, settings_, search_, ui);
      EXPECT_EQ(Leftovers(), Lines{}) << op.name << " code " << code;
      // Nothing else of the run is left either.
      EXPECT_EQ(testutil::Names(cwd_.Path()), std::set<std::string>{}) << op.name << " " << code;
      EXPECT_EQ(testutil::Names(msgdir_.Path()), std::set<std::string>{"MSG00001.TXT"})
          << op.name << " " << code;
    }
  }
}

TEST_F(NothingLeftTest, AfterASignalWhilePgpRuns) {
  for (const Operation& op : Operations) {
    for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGSEGV, SIGABRT}) {
      Prepare(op);
      RunKilled(op, sig);
      EXPECT_EQ(Leftovers(), Lines{}) << op.name << " signal " << sig;
      EXPECT_EQ(testutil::Names(cwd_.Path()), std::set<std::string>{}) << op.name << " " << sig;
      EXPECT_EQ(ReadBytes(message_), DosText(op.message)) << op.name << " " << sig;
    }
  }
}

// The names of the files this process has open ("/proc/self/fd"), the listing's own aside.
Lines OpenFiles() {
  Lines names;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const auto target = std::filesystem::read_symlink(e.path(), ec);
    if (!ec && target.string().rfind("/proc/", 0) != 0) names.push_back(target.string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The replaced message, PGP's output and the WorkFile are freed only once the result is on
// the screen: until the program waits for a key it holds them open, and by then each has
// lost its name; once it waits, nothing of the operation stays open.
TEST_F(NothingLeftTest, FilesFreedLateHaveNoNameAndCloseWhenTheProgramWaits) {
  late_close::CloseHeld();  // what earlier tests left held
  const Lines before = OpenFiles();
  for (const Operation& op : Operations) {
    Prepare(op);
    PgpStandIn ui(cwd_.Path());
    ui.decrypting = std::string(op.name) == "Decrypt";
    OperationResult result = OperationResult::Ok();
    op.run(message_, result, env_, settings_, search_, ui);
    EXPECT_GT(late_close::Held(), 0) << op.name;
    for (const std::string& name : OpenFiles()) {
      if (std::find(before.begin(), before.end(), name) == before.end()) {
        EXPECT_NE(name.find(" (deleted)"), std::string::npos) << op.name << " " << name;
      }
    }
    late_close::CloseHeld();
    EXPECT_EQ(OpenFiles(), before) << op.name;
  }
}

// While the result is on the screen another program puts a file of its own under the
// name PGP wrote (its output removed already, or still there): that file is not the run's
// and stays.
TEST_F(NothingLeftTest, AFileSwappedInUnderTheOutputNameStays) {
  const std::string output = cwd_.File("MSG00001.asc");
  const std::string theirs = cwd_.File("theirs");
  for (const Operation& op : Operations) {
    for (const int code : {0, 20}) {
      Prepare(op);
      PgpStandIn ui(cwd_.Path());
      ui.decrypting = std::string(op.name) == "Decrypt";
      ui.code = code;
      ui.onWait = [&] {
        late_close::CloseHeld();  // as the terminal does: the run's output may be freed
        WriteBytes(theirs, "not the run's\r\n");
        ASSERT_EQ(::rename(theirs.c_str(), output.c_str()), 0);
      };
      OperationResult result = OperationResult::Ok();
      op.run(message_, result, env_, settings_, search_, ui);
      EXPECT_EQ(ReadBytes(output), "not the run's\r\n") << op.name << " code " << code;
      EXPECT_EQ(Leftovers(), Lines{}) << op.name << " code " << code;
      ::unlink(output.c_str());
    }
  }
}

// A decrypted text that cannot go into the message (the message is read-only) is the
// one file kept: it is what the user asked for, and the screen says where it is.
TEST_F(NothingLeftTest, DecryptedTextThatCannotBeMergedIsKeptAndNamed) {
  const Operation& decrypt = Operations[4];
  Prepare(decrypt);
  ::chmod(message_.c_str(), 0444);
  PgpStandIn ui(cwd_.Path());
  ui.decrypting = true;
  OperationResult result = OperationResult::Ok();
  result = Decrypt(message_, env_, settings_, search_, ui);
  const std::string kept = cwd_.File("MSG00001.asc");
  EXPECT_EQ(ui.lines, (Lines{"box Error: cannot write message " + message_,
                             "\xFE Decrypted text kept in " + kept}));
  EXPECT_EQ(ReadBytes(kept), DosText(Body));
  struct stat st {};
  ASSERT_EQ(::stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);  // whatever PGP's umask gave it
  EXPECT_EQ(testutil::Names(cwd_.Path()), std::set<std::string>{"MSG00001.asc"});
  EXPECT_EQ(ReadBytes(message_), DosText(Encrypted));
  // A refused merge after signing keeps nothing: PGP's output is no result of its own.
  for (const int op : {0, 1, 2}) {
    ::chmod(message_.c_str(), 0644);
    ::unlink(kept.c_str());
    Prepare(Operations[op]);
    ::chmod(message_.c_str(), 0444);
    PgpStandIn signer(cwd_.Path());
    Operations[op].run(message_, result, env_, settings_, search_, signer);
    EXPECT_EQ(testutil::Names(cwd_.Path()), std::set<std::string>{}) << Operations[op].name;
  }
  ::chmod(message_.c_str(), 0644);
}

// The last step of a rewrite fails (a message bind-mounted in place gives EBUSY): the
// message is as it was, and no file holds its text but the one the screen names, which
// only its owner may read.
TEST_F(NothingLeftTest, FailedRenameLeavesOnlyTheFileTheScreenNames) {
  struct Case {
    int op;
    bool kept;
  } cases[] = {{0, false}, {1, false}, {4, true}};
  for (const Case& c : cases) {
    const Operation& op = Operations[c.op];
    Prepare(op);
    PgpStandIn ui(cwd_.Path());
    ui.decrypting = c.kept;
    OperationResult result = OperationResult::Ok();
    test::g_fail_rename = true;
    op.run(message_, result, env_, settings_, search_, ui);
    test::g_fail_rename = false;
    const std::string kept = cwd_.File("MSG00001.asc");
    Lines shown = {"box Error: cannot write message " + message_};
    if (c.kept) shown.push_back("\xFE Decrypted text kept in " + kept);
    EXPECT_EQ(ui.lines, shown) << op.name;
    EXPECT_EQ(ReadBytes(message_), DosText(op.message)) << op.name;
    EXPECT_EQ(Leftovers(), c.kept ? Lines{kept} : Lines{}) << op.name;
    EXPECT_EQ(testutil::Names(msgdir_.Path()), std::set<std::string>{"MSG00001.TXT"}) << op.name;
    EXPECT_EQ(testutil::Names(cwd_.Path()),
              c.kept ? std::set<std::string>{"MSG00001.asc"} : std::set<std::string>{})
        << op.name;
    struct stat st {};
    if (c.kept) {
      ASSERT_EQ(::stat(kept.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
    ::unlink(kept.c_str());
  }
}

}  // namespace
}  // namespace wx
