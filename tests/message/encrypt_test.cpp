// Encrypt and Sign & Encrypt on the in-memory screen, with keys picked in the real
// browser and the PGP test double run on the pty: which recipients reach PGP in each
// PGPVERSION form, the rebuilt message, and that nothing is lost when PGP fails.
#include "message/encrypt.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "common/pgp_double_fixture.h"
#include "keyring/browser_fixture.h"
#include "message/message_fixture.h"
#include "platform/cp437.h"
#include "platform/tty_restore.h"
#include "support/run_time_error.h"
#include "support/strings.h"
#include "testutil/leftovers.h"
#include "testutil/temp_dir.h"

namespace wx {
namespace {

using testutil::DosText;
using testutil::ReadBytes;
using testutil::WriteBytes;
using test::Lines;

const std::string& A = test::Kludge;

// Keys 1 "Alice", 2 the own key, 3 "Bob <bob@x>", then "Key 4" ...
std::vector<test::TestKey> Ring(int n) {
  std::vector<test::TestKey> keys = {{"Alice"}, {"Demo User <demo@x>"}, {"Bob <bob@x>"}};
  for (int i = 4; i <= n; ++i) keys.push_back({"Key " + std::to_string(i)});
  return keys;
}

class EncryptTest : public test::PgpDoubleFixture<test::BrowserFixture> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EnterPgpDoubleRun(dir.Path().string()));
    std::filesystem::create_directory(cwd_.File("msgs"));
    message_ = cwd_.File("msgs/MSG00001.TXT");
    env.MyName = "Demo User";
    env.MessageFile = message_;
    env.WorkDir.clear();
  }

  // The key IDs of the ring as the reader gives them, by key number.
  std::vector<uint32_t> Ids() {
    KeyList ids_list;
    uint16_t count = ReadKeyring(ring, ids_list, settings.PgpVersion);
    std::vector<uint32_t> ids(count + 1, 0);
    for (uint16_t n = 1; n <= count; ++n) ids[n] = ids_list[n].KeyId;
    ClearKeyList(ids_list, count);
    return ids;
  }
  // Keys typed in the browser ("d" Down, " " tag, "\r" Enter, "e" Escape).
  void Type(const std::string& keys) {
    std::vector<InputEvent> events;
    for (char c : keys)
      events.push_back(c == 'd'    ? K(key::Down)
                       : c == '\r' ? K(key::Enter)
                       : c == 'e'  ? K(key::Esc)
                                   : Ch(c));
    Play(events);
  }
  // Keys a minute of test time apart, for the boxes and the wait after PGP.
  void KeysLater(int count) {
    for (int i = 0; i < count; ++i) {
      at = std::max(at, clock.NowMs()) + 60'000;
      term.Push(InputEvent::Key(key::Enter), at);
    }
  }
  void Run(bool sign) {
    test::RecordingScreen spy(ui, env.PgpProgram());
    result_ = OperationResult::Ok();
    if (sign)
      result_ = SignAndEncrypt(message_, ui, settings, env, keyring, spy);
    else
      result_ = Encrypt(message_, ui, settings, env, keyring, spy);
    boxes_ = spy.boxes;
  }
  Lines Args(const std::string& flags, const Lines& tail) const {
    Lines want = {dir.File("pgp"), flags, "WENDAX.TMP", "-o", "MSG00001.asc"};
    want.insert(want.end(), tail.begin(), tail.end());
    return want;
  }

  std::string message_;
  OperationResult result_ = OperationResult::Ok();
  Lines boxes_;
};

const Lines Plain = {A + "MSGID: 2:240/5 1",     "To: Joe", " ", "Hello Joe,", "--- GoldED",
                      " * Origin: Point (2:240/5)"};
const Lines EncryptedBlock = {"-----BEGIN PGP MESSAGE-----", "Version: 2.6.3i", "", "hEwDxyz",
                               "-----END PGP MESSAGE-----"};

std::string Id8(uint32_t id) {
  return "0x" + HexLong(id);
}
std::string Id4(uint32_t id) {
  return "0x" + HexWord(static_cast<uint16_t>(id));
}

// Every recipient is one argument, MyName in the own-key case too; pgpusers.lst holds
// one line per recipient and is gone afterwards.
TEST_F(EncryptTest, RecipientRules) {
  // One set of keys for every row: a ring of the first n of them.
  std::vector<fixtures::Bytes> each;
  for (const test::TestKey& k : Ring(15)) each.push_back(test::RingBytes({k}));
  const auto write_ring = [&](int n) {
    fixtures::Bytes bytes;
    for (int i = 0; i < n; ++i) bytes += each[i];
    fixtures::WriteFile(ring, bytes);
  };
  write_ring(15);
  const auto ids = Ids();
  const auto id8 = [&](int n) { return Id8(ids[n]); };
  struct Case {
    const char* name;
    int keys;             // ring size
    std::string typed;    // in the browser
    std::string version;  // PGPVERSION
    bool toSelf;          // ENCRYPTTOSELF
    std::string myName;
    bool sign;
    Lines tail;      // the arguments after "-o MSG00001.asc"
    Lines listFile;  // pgpusers.lst, when the list file form is used
    Lines boxes;
  };
  Lines nine, ten, thirteen;
  for (int n = 1; n <= 10; ++n) ten.push_back(id8(n));
  nine.assign(ten.begin(), ten.begin() + 9);
  for (int n = 1; n <= 13; ++n) thirteen.push_back(Id4(ids[n]));
  const Case cases[] = {
      {"nothing tagged", 4, "dd\r", "2.6.2", false, "Demo User", false, {id8(3)}, {}, {}},
      {"nothing tagged, list file",
       4,
       "dd\r",
       "2.6.3",
       false,
       "Demo User",
       false,
       {"-@pgpusers.lst"},
       {id8(3)},
       {}},
      {"nothing tagged, 2.3", 4, "dd\r", "2.3", false, "Demo User", false, {Id4(ids[3])}, {}, {}},
      {"own pre-tagged, Enter on another",
       4,
       "dd\r",
       "2.6.2",
       true,
       "Demo User",
       false,
       {id8(3), "Demo User"},
       {},
       {}},
      {"own pre-tagged, Enter on another, list file",
       4,
       "dd\r",
       "2.6.3",
       true,
       "Demo User",
       false,
       {"-@pgpusers.lst"},
       {id8(2), id8(3)},
       {}},
      {"own pre-tagged, Enter on another, 2.3",
       4,
       "dd\r",
       "2.3",
       true,
       "Demo User",
       false,
       {Id4(ids[3]), "Demo User"},
       {},
       {}},
      {"own plus one other tagged",
       4,
       "dd \r",
       "2.6.2",
       true,
       "Demo User",
       false,
       {id8(2), id8(3)},
       {},
       {}},
      {"ten tagged, 2.6.2",
       15,
       "          \r",
       "2.6.2",
       false,
       "Demo User",
       false,
       nine,
       {},
       {"Too many users tagged. Using only first 9"}},
      {"ten tagged, 2.6.3",
       15,
       "          \r",
       "2.6.3",
       false,
       "Demo User",
       false,
       {"-@pgpusers.lst"},
       ten,
       {}},
      {"ten tagged, 2.6.3b",
       15,
       "          \r",
       "2.6.3b",
       false,
       "Demo User",
       false,
       {"-@pgpusers.lst"},
       ten,
       {}},
      {"2.3a uses eight digits", 4, "dd\r", "2.3a", false, "Demo User", false, {id8(3)}, {}, {}},
      {"fourteen tagged, 2.3",
       15,
       "              \r",
       "2.3",
       false,
       "Demo User",
       false,
       thirteen,
       {},
       {"Too many users tagged. Using only first 13"}},
      {"MyName a single blank", 4, "\r", "2.6.2", true, " ", false, {id8(1), " "}, {}, {}},
      {"sign and encrypt",
       4,
       "dd\r",
       "2.6.2",
       false,
       "Demo User",
       true,
       {"-u", "Demo User", id8(3)},
       {},
       {}},
      {"sign and encrypt, list file",
       4,
       "dd\r",
       "2.6.3",
       true,
       "Demo User",
       true,
       {"-u", "Demo User", "-@pgpusers.lst"},
       {id8(2), id8(3)},
       {}},
  };
  for (const Case& c : cases) {
    write_ring(c.keys);
    WriteBytes(message_, DosText(Plain));
    settings.PgpVersion = c.version;
    settings.EncryptToSelf = c.toSelf;
    env.MyName = c.myName;
    script_.Reset();
    if (!c.listFile.empty()) script_.Copy("pgpusers.lst", cwd_.File("users.copy"));
    script_.Output("MSG00001.asc", DosText(EncryptedBlock)).Exit(0);
    Type(c.typed);
    KeysLater(static_cast<int>(c.boxes.size()) + 1);
    Run(c.sign);
    EXPECT_EQ(result_, OperationResult::Ok()) << c.name;
    const auto runs = script_.Runs();
    ASSERT_EQ(runs.size(), 1u) << c.name;
    EXPECT_EQ(runs[0].args, Args(c.sign ? "-sea" : "-ea", c.tail)) << c.name;
    if (!c.listFile.empty()) {
      EXPECT_EQ(ReadBytes(cwd_.File("users.copy")), DosText(c.listFile)) << c.name;
      std::filesystem::remove(cwd_.File("users.copy"));
    }
    EXPECT_FALSE(testutil::Exists(cwd_.File("pgpusers.lst"))) << c.name;
    EXPECT_EQ(boxes_, c.boxes) << c.name;
    EXPECT_EQ(list.Count(), 0) << c.name;
    EXPECT_FALSE(tags.IsTagged(2)) << c.name;
    EXPECT_EQ(term.Pending(), 0u) << c.name;
  }
}

// Keys whose user IDs look like options go to PGP by key ID, and so does a MyName of that
// kind among the recipients and after "-u" (the key ID of its secret key).
TEST_F(EncryptTest, UserIdsThatLookLikeOptionsGoByKeyId) {
  WriteRing({{"-o x"}, {"-kr"}, {"--"}, {"-u me"}});
  fixtures::WriteFile(dir.File("SECRING.PGP"), test::RingBytes({{"-u me", 1024, 5, true}}));
  const auto ids = Ids();
  uint32_t secretId = 0;
  {
    KeyList secret;
    const uint16_t count = ReadKeyring(dir.File("SECRING.PGP"), secret, settings.PgpVersion);
    ASSERT_EQ(count, 1);
    secretId = secret[1].KeyId;
    ClearKeyList(secret, count);
  }
  struct Case {
    const char* name;
    std::string typed;
    bool toSelf, sign;
    Lines tail;
  } cases[] = {
      {"all four tagged", "    \r", false, false, {Id8(ids[1]), Id8(ids[2]), Id8(ids[3]), Id8(ids[4])}},
      {"own key pre-tagged, Enter on the first", "\r", true, false, {Id8(ids[1]), Id8(ids[4])}},
      {"signed by MyName", "d\r", false, true, {"-u", Id8(secretId), Id8(ids[2])}},
  };
  env.MyName = "-u me";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(message_, DosText(Plain));
    settings.EncryptToSelf = c.toSelf;
    script_.Reset();
    script_.Output("MSG00001.asc", DosText(EncryptedBlock)).Exit(0);
    Type(c.typed);
    KeysLater(1);
    Run(c.sign);
    const auto runs = script_.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].args, Args(c.sign ? "-sea" : "-ea", c.tail));
  }
}

// The old encryption kludge goes; exactly one new one stands right before the block,
// and none with ENCKLUDGE off. The screen is as it was before.
TEST_F(EncryptTest, MergedMessageCarriesOneEncKludge) {
  WriteRing(Ring(4));
  const Lines message = {A + "MSGID: 1", A + "ENC: PGP 2.6.2", "To: Joe", " ", "Hello",
                         "--- tear",      " * Origin: o"};
  for (bool kludge : {true, false}) {
    settings.EncKludge = kludge;
    WriteBytes(message_, DosText(message));
    script_.Reset();
    script_.Output("MSG00001.asc", DosText(EncryptedBlock)).Exit(0);
    FillPattern();
    const ScreenBuffer before = con.Screen();
    Type("\r");
    KeysLater(1);
    Run(false);
    Lines want = {A + "MSGID: 1", "To: Joe", " "};
    if (kludge) want.push_back(A + "ENC: PGP 2.6.3i");
    want.insert(want.end(), EncryptedBlock.begin(), EncryptedBlock.end());
    want.insert(want.end(), {"--- tear", " * Origin: o"});
    EXPECT_EQ(ReadBytes(message_), DosText(want)) << kludge;
    EXPECT_FALSE(testutil::Exists(cwd_.File("MSG00001.asc")));
    EXPECT_TRUE(con.Screen().Cells == before.Cells) << kludge;
  }
}

// While the user picks, the screen behind the browser is dimmed, characters kept, and
// the browser names the keyring. Escape runs nothing and leaves -1.
TEST_F(EncryptTest, DimmedScreenBrowserAndEscape) {
  WriteRing(Ring(4));
  WriteBytes(message_, DosText(Plain));
  FillPattern();
  const uint8_t corner = Cp437Shown(con.Screen().At(1, 1).Ch);
  script_.Reset();
  script_.Exit(0);
  StopWaiting([&] { Run(false); });
  EXPECT_EQ(ShownAttr(1, 1), 0x08);
  EXPECT_EQ(ShownCh(1, 1), corner);
  EXPECT_EQ(ShownAttr(80, 25), 0x08);
  EXPECT_NE(Shown(8).find("Choose recipient(s) [" + ring + "]"), std::string::npos);
  EXPECT_EQ(list.Count(), 0);

  FillPattern();
  const ScreenBuffer before = con.Screen();
  term.SetIdleLimitMs(10ull * 60 * 1000);
  Type("e");
  Run(false);
  EXPECT_EQ(result_, OperationResult::Cancelled());
  EXPECT_TRUE(script_.Runs().empty());
  EXPECT_EQ(ReadBytes(message_), DosText(Plain));
  EXPECT_TRUE(con.Screen().Cells == before.Cells);
}

// PGP failing, PGP writing nothing, the message's directory refusing the rewrite: the
// message stays byte for byte, pgpusers.lst is gone.
TEST_F(EncryptTest, NothingLost) {
  WriteRing(Ring(4));
  settings.PgpVersion = "2.6.3";
  const std::string rewrite = cwd_.File("msgs/WENDAX.TMP");
  struct Case {
    const char* name;
    int code;
    bool output;
    bool blockRewrite;
    Lines boxes;
    OperationResult result;
  } cases[] = {
      {"PGP exit 21", 21, true, false, {}, OperationResult::PgpExit(21)},
      {"no output", 0, false, false, {"Error opening file MSG00001.asc"}, OperationResult::Ok()},
      {"RewriteFile cannot be made",
       0,
       true,
       true,
       {"Error opening WENDAX.TMP, cannot write message"},
       OperationResult::Ok()},
  };
  for (const Case& c : cases) {
    WriteBytes(message_, DosText(Plain));
    script_.Reset();
    if (c.output) script_.Output("MSG00001.asc", DosText(EncryptedBlock));
    script_.Exit(c.code);
    if (c.blockRewrite) std::filesystem::create_directory(rewrite);
    Type("dd\r");
    KeysLater(static_cast<int>(c.boxes.size()) + 1);
    Run(false);
    if (c.blockRewrite) std::filesystem::remove(rewrite);
    EXPECT_EQ(result_, c.result) << c.name;
    EXPECT_EQ(ReadBytes(message_), DosText(Plain)) << c.name;
    EXPECT_EQ(boxes_, c.boxes) << c.name;
    EXPECT_FALSE(testutil::Exists(cwd_.File("pgpusers.lst"))) << c.name;
    std::filesystem::remove(cwd_.File("MSG00001.asc"));
  }
}

// A WorkFile that cannot be written ends the run through the error report; pgpusers.lst
// is gone all the same, and the key list is empty.
TEST_F(EncryptTest, FatalErrorLeavesNoListFile) {
  WriteRing(Ring(4));
  settings.PgpVersion = "2.6.3";
  WriteBytes(message_, DosText(Plain));
  std::filesystem::create_directory(cwd_.File("WENDAX.TMP"));
  script_.Reset();
  script_.Exit(0);
  Type("\r");
  EXPECT_THROW(Run(false), RunTimeError);
  EXPECT_FALSE(testutil::Exists(cwd_.File("pgpusers.lst")));
  EXPECT_TRUE(script_.Runs().empty());
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(ReadBytes(message_), DosText(Plain));
}

// A pgpusers.lst the run did not make is neither used nor removed; a keyring that
// cannot be read gives the empty list.
TEST_F(EncryptTest, ForeignListFileAndUnreadableRing) {
  WriteRing(Ring(4));
  settings.PgpVersion = "2.6.3";
  WriteBytes(message_, DosText(Plain));
  WriteBytes(cwd_.File("pgpusers.lst"), "mine\r\n");
  script_.Reset();
  script_.Exit(0);
  Type("\r");
  KeysLater(1);
  Run(false);
  EXPECT_EQ(result_, OperationResult::Reported());
  EXPECT_EQ(boxes_, Lines{"Error: pgpusers.lst exists already, remove it first"});
  EXPECT_EQ(ReadBytes(cwd_.File("pgpusers.lst")), "mine\r\n");
  EXPECT_TRUE(script_.Runs().empty());
  std::filesystem::remove(cwd_.File("pgpusers.lst"));

  std::filesystem::remove(ring);
  std::filesystem::create_directory(ring);  // not a file: said so, a key, then the empty list
  Type("\r\r");
  Run(false);
  EXPECT_EQ(result_, OperationResult::Cancelled());
  EXPECT_TRUE(script_.Runs().empty());
  EXPECT_EQ(ReadBytes(message_), DosText(Plain));
}

// A file named as PGP's output would be (here another user's MSG00001.asc in the current
// directory) is neither merged into the message nor deleted: PGP is told a free name,
// and only that file, the run's own, is cleaned up.
TEST_F(EncryptTest, TheOutputNameNeverCollides) {
  WriteRing(Ring(4));
  const std::string stranger = "someone else's file\r\n";
  for (bool sign : {false, true}) {
    SCOPED_TRACE(sign ? "sign and encrypt" : "encrypt");
    WriteBytes(message_, DosText(Plain));
    WriteBytes(cwd_.File("MSG00001.asc"), stranger);
    script_.Reset();
    script_.Output("MSG00001_1.asc", DosText(EncryptedBlock)).Exit(0);
    Type("\r");
    KeysLater(1);
    Run(sign);
    EXPECT_EQ(result_, OperationResult::Ok());
    const auto runs = script_.Runs();
    ASSERT_EQ(runs.size(), 1u);
    const Lines& args = runs[0].args;
    const auto o = std::find(args.begin(), args.end(), "-o");
    ASSERT_NE(o, args.end());
    ASSERT_NE(o + 1, args.end());
    EXPECT_EQ(*(o + 1), "MSG00001_1.asc");
    EXPECT_EQ(ReadBytes(cwd_.File("MSG00001.asc")), stranger);
    EXPECT_FALSE(testutil::Exists(cwd_.File("MSG00001_1.asc")));
    EXPECT_NE(ReadBytes(message_).find(EncryptedBlock[3]), std::string::npos);
    EXPECT_EQ(ReadBytes(message_).find("someone else"), std::string::npos);
    EXPECT_TRUE(boxes_.empty());
  }
}

// Nothing of the body outlives the operation: after success, a PGP failure that left a
// half-written output, and Esc in the pick list, no file in the current directory, the
// message's directory or $TMPDIR holds a line of it, and no file of the run is left.
TEST_F(EncryptTest, NothingOfTheBodyIsLeft) {
  WriteRing(Ring(4));
  settings.PgpVersion = "2.6.3";
  const std::string secret = testutil::UniqueLine("Hello Joe, the secret is");
  Lines plain = Plain;
  plain[3] = secret;
  for (const bool sign : {false, true}) {
    for (const char* outcome : {"success", "failure", "escape"}) {
      const std::string o = outcome;
      WriteBytes(message_, DosText(plain));
      script_.Reset();
      if (o == "success") script_.Output("MSG00001.asc", DosText(EncryptedBlock)).Exit(0);
      if (o == "failure") script_.Copy("WENDAX.TMP", "MSG00001.asc").Exit(21);
      Type(o == "escape" ? "e" : "dd\r");
      KeysLater(1);
      Run(sign);
      const std::vector<std::string> left = testutil::FilesHolding(
          {cwd_.Path(), cwd_.File("msgs"), testutil::TempDirectory()}, {secret}, {message_});
      EXPECT_EQ(left, Lines{}) << outcome << " sign " << sign;
      EXPECT_EQ(testutil::Names(cwd_.Path()), std::set<std::string>{"msgs"}) << outcome;
      EXPECT_EQ(testutil::Names(cwd_.File("msgs")), std::set<std::string>{"MSG00001.TXT"})
          << outcome;
    }
  }
}

// Ended by a signal while PGP runs, the program ends PGP first (one that goes on after
// a hang-up too) and removes pgpusers.lst, the WorkFile and PGP's output; killed
// outright, it cannot, and the next Encrypt replaces the pgpusers.lst it left and runs
// as usual, leaving nothing behind.
TEST_F(EncryptTest, EndedWhilePgpRuns) {
  WriteRing(Ring(4));
  settings.PgpVersion = "2.6.3";
  for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGKILL}) {
    WriteBytes(message_, DosText(Plain));
    script_.Reset();
    script_.IgnoreHangup().KillParent(sig).Sleep(300).Copy("WENDAX.TMP", "MSG00001.asc").Exit(0);
    Type("dd\r");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      termios none{};
      tty_restore::Arm(-1, -1, none);  // the handlers every run of the program has
      Run(false);
      ::_exit(4);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
    ::usleep(600'000);  // a PGP still running would have written its output by now
    EXPECT_EQ(ReadBytes(message_), DosText(Plain)) << sig;
    if (sig == SIGKILL) {
      EXPECT_TRUE(testutil::Exists(cwd_.File("pgpusers.lst")));
      std::filesystem::remove(cwd_.File("MSG00001.asc"));  // nobody could know it is ours
      script_.Reset();
      script_.Output("MSG00001.asc", DosText(EncryptedBlock)).Exit(0);
      Type("dd\r");
      KeysLater(1);
      Run(false);
      EXPECT_EQ(result_, OperationResult::Ok());
      EXPECT_EQ(boxes_, Lines{});
      ASSERT_EQ(script_.Runs().size(), 1u);
      EXPECT_NE(ReadBytes(message_).find("hEwDxyz"), std::string::npos);
    }
    EXPECT_EQ(testutil::Names(cwd_.Path()), std::set<std::string>{"msgs"}) << sig;
    EXPECT_EQ(testutil::Names(cwd_.File("msgs")), std::set<std::string>{"MSG00001.TXT"}) << sig;
  }
}

}  // namespace
}  // namespace wx

namespace wx {
namespace {

// A key that cannot encrypt (this Debian key expired in 2022) is marked in the pick and
// refused by name before PGP runs; the message stays as it was.
TEST_F(EncryptTest, KeyThatCannotEncryptIsRefusedBeforePgp) {
  const std::string seed =
      std::string(WX_SOURCE_DIR) + "/tests/keyring/fuzz_seeds/debian-revoked-uid.gpg";
  fixtures::WriteFile(ring, fixtures::ReadFile(seed) + test::RingBytes(Ring(2)));
  WriteBytes(message_, DosText(Plain));
  script_.Reset();
  script_.Exit(0);
  // The pick marks it; the PGP 2.x keys after it are judged by PGP and never marked.
  StopWaiting([&] { Run(false); });
  EXPECT_EQ(Shown(10, 2, 3), " !");
  EXPECT_EQ(Shown(11, 2, 3), "  ");

  term.SetIdleLimitMs(10ull * 60 * 1000);
  Type("\r");
  KeysLater(1);
  Run(false);
  EXPECT_EQ(result_, OperationResult::Reported());
  EXPECT_TRUE(script_.Runs().empty());
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0],
            "Key 0x0CB9A31A (Martin Gerhard Lo...) cannot encrypt: expired on 2022/03/19");
  EXPECT_EQ(ReadBytes(message_), DosText(Plain));
}

}  // namespace
}  // namespace wx
