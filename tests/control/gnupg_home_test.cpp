// A GnuPG 2 home in place of the PGP directory: which directory is taken, MyName from
// gpg.conf's default-key or the only secret key, wendax-pgp found, and the start screen's
// lines, on homes made by gpg.
#include "control/gnupg_home.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "common/ui_services_fixture.h"
#include "control/startup.h"
#include "doubles/pgp_double_script.h"
#include "keyring/gnupg_home.h"
#include "testutil/scoped_env.h"

namespace wx {
namespace {

// The mode is set by chmod after writing, so the umask does not alter it and an existing file gets
// it too.
void Write(const std::string& path, const std::string& text, mode_t mode = 0600) {
  std::ofstream(path, std::ios::binary) << text;
  chmod(path.c_str(), mode);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One home for the suite: two secret keys (one Ed25519, one RSA) and a friend's public
// key; the start screen in memory, wendax-pgp beside the program, PGPPATH unset.
class HomeWithKeys : public test::UiServicesFixture {
 protected:
  // The file is empty: for finding the program its name, place and execute permission are enough.
  // PGPPATH starts unset because a successful LocatePgp may set it for the whole process.
  HomeWithKeys() {
    Write(bin.File("wendax-pgp"), "", 0755);
    env_.Set("PGPPATH", nullptr);
  }
  // GnupgHome points into the member home, so the result is good only while the fixture lives and
  // until the next call. The nonexistent Home and PATH keep the tester's own keys and programs out
  // of the result.
  PgpPlaces Places(const std::string& gnupgHome) {
    home = gnupgHome;
    PgpPlaces p;
    p.GnupgHome = home.c_str();
    p.Home = "/nonexistent";
    p.ExecutableDir = bin.Path() + "/";
    p.Path = "/nonexistent";
    return p;
  }
  test::ScopedTempDir bin;
  testutil::ScopedEnv env_;
  std::string home;
  PgpEnvironment env;

  // Keys are made once, as generating them is slow. The tests share this home, so one that changes
  // it has to undo that.
  static void SetUpTestSuite() {
    home_ = new fixtures::GnupgHome();
    annPrint_ = new std::string(home_->MakeKey("Ann Example <ann@example.org>", "ed25519"));
    home_->MakeKey("Ann Old <old@example.org>", "rsa2048");
    // Bob's key is made in a home of its own and just its public part is imported, giving the
    // shared home a key without a secret part.
    fixtures::GnupgHome friendHome;
    friendHome.MakeKey("Bob Friend <bob@example.org>", "ed25519");
    Write(home_->File("bob.asc"), friendHome.Gpg("--armor --export bob@example.org").out);
    home_->Gpg("--import '" + home_->File("bob.asc") + "'");
  }
  static void TearDownTestSuite() {
    delete home_;
    delete annPrint_;
  }
  static fixtures::GnupgHome* home_;
  static std::string* annPrint_;
};
fixtures::GnupgHome* HomeWithKeys::home_ = nullptr;
std::string* HomeWithKeys::annPrint_ = nullptr;

TEST_F(HomeWithKeys, WhichDirectoryStandsForThePgpDirectory) {
  test::ScopedTempDir scratch;
  const std::string home = home_->Home();
  const std::string user = scratch.Path();  // $HOME, with no .gnupg
  std::filesystem::create_directories(user + "/pgpdir");
  // An executable named pgp makes this a PGP directory, even with the genuine keybox copied in
  // next.
  Write(user + "/pgpdir/pgp", "", 0700);
  Write(user + "/pgpdir/pubring.kbx", ReadAll(home_->Keybox()));  // a PGP directory all the same
  std::filesystem::create_directories(user + "/nokeybox");
  // The right name with the wrong content: the keybox has to be recognised by what it holds.
  Write(user + "/nokeybox/pubring.kbx", "not a keybox at all");
  std::filesystem::create_directories(user + "/fifo");
  mkfifo((user + "/fifo/pubring.kbx").c_str(), 0600);  // never opened for a wait
  std::filesystem::create_directories(user + "/withhome");
  std::filesystem::create_directory_symlink(home, user + "/withhome/.gnupg");
  using Unset = std::optional<std::string>;
  // An absent value stands for an unset variable and "" for one that is set but empty; the two are
  // passed on differently below.
  struct Case {
    const char* name;
    Unset pgpPath, gnupgHome;
    std::string userHome;
    std::optional<std::string> taken;
  };
  const std::string withHome = user + "/withhome";
  // PGPPATH is looked at first, then GNUPGHOME, then ~/.gnupg. A variable that is set but names no
  // usable home ends the search: GNUPGHOME on a false keybox does not fall back to a good
  // ~/.gnupg. The directory comes back as it was spelled, less a trailing slash, and a link is not
  // resolved.
  const Case cases[] = {
      {"GNUPGHOME", {}, home, user, home},
      {"GNUPGHOME with a slash", {}, home + "/", user, home},
      {"~/.gnupg", {}, {}, withHome, withHome + "/.gnupg"},
      {"empty PGPPATH counts as none", "", {}, withHome, withHome + "/.gnupg"},
      {"GNUPGHOME wins over ~/.gnupg", {}, user + "/nokeybox", withHome, std::nullopt},
      {"nothing at all", {}, {}, user, std::nullopt},
      {"PGPPATH naming the home", home, {}, user, home},
      {"PGPPATH naming a PGP directory", user + "/pgpdir", home, user, std::nullopt},
      {"a pubring.kbx that is no keybox", user + "/nokeybox", {}, user, std::nullopt},
      {"a pubring.kbx that is a FIFO", {}, user + "/fifo", user, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GnupgHomeInUse(c.pgpPath ? c.pgpPath->c_str() : nullptr,
                             c.gnupgHome ? c.gnupgHome->c_str() : nullptr, c.userHome),
              c.taken)
        << c.name;
  }
}

TEST(GnupgHome, DefaultKeyAsMyName) {
  test::ScopedTempDir dir;
  struct Case {
    const char* conf;
    const char* defaultKey;
    const char* myName;
  };
  // The key is returned as written, and MyName is made from it. Hex digits become 0x and at most
  // the last 16 in capitals, so a fingerprint ending in 89ABCDEF01234567 gives 0x89ABCDEF01234567,
  // whether or not it is spaced. A closing "!" is dropped and other text stays a name. The last
  // default-key line wins, and default-keyring is not taken for one.
  const Case cases[] = {
      {"default-key 0x1234ABCD5678EF90\n", "0x1234ABCD5678EF90", "0x1234ABCD5678EF90"},
      {"  default-key  1234abcd5678ef90  \n", "1234abcd5678ef90", "0x1234ABCD5678EF90"},
      {"default-key 0123456789ABCDEF0123456789ABCDEF01234567\n",
       "0123456789ABCDEF0123456789ABCDEF01234567", "0x89ABCDEF01234567"},
      {"default-key 0123 4567 89AB CDEF 0123  4567 89AB CDEF 0123 4567\n",
       "0123 4567 89AB CDEF 0123  4567 89AB CDEF 0123 4567", "0x89ABCDEF01234567"},
      {"default-key 5678EF90!\n", "5678EF90!", "0x5678EF90"},
      {"default-key ann@example.org\n", "ann@example.org", "ann@example.org"},
      {"default-key Ann Example\n", "Ann Example", "Ann Example"},
      {"default-key cafe\n", "cafe", "cafe"},  // too short for a key ID: a name
      {"# default-key 0x1111111111111111\ndefault-keyring x.kbx\n", "", ""},
      {"default-key first\ndefault-key second\r\n", "second", "second"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    Write(dir.File("gpg.conf"), c.conf);
    const std::string key = DefaultKeyOf(dir.Path());
    EXPECT_EQ(key, c.defaultKey) << c.conf;
    // Without a default key there is nothing to turn into a name.
    if (!key.empty()) {
      EXPECT_EQ(MyNameOfDefaultKey(key), c.myName) << c.conf;
    }
  }
  // The plain file has to go first, since mkfifo fails on a name that exists.
  std::filesystem::remove(dir.File("gpg.conf"));
  mkfifo(dir.File("gpg.conf").c_str(), 0600);  // never blocks, never read
  EXPECT_EQ(DefaultKeyOf(dir.Path()), "");
}

TEST_F(HomeWithKeys, SecretKeysAreThoseWhoseSecretPartTheHomeHolds) {
  // The second argument is the time against which expiry is judged. Bob is missing from the result
  // because the home has no secret part for him.
  auto names = SecretKeyNames(home_->Home(), static_cast<uint32_t>(time(nullptr)));
  // Sorted so that the test does not depend on the order in which the keys are stored.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Ann Example <ann@example.org>",
                                             "Ann Old <old@example.org>"}));
  // At a time when every key has expired (gpg gives them two years by default) none is left.
  EXPECT_TRUE(SecretKeyNames(home_->Home(), 0xFFFFFFF0u).empty());
}

TEST(GnupgHome, WendaxPgpBesideTheProgramElseOnPath) {
  test::ScopedTempDir dir;
  for (const char* d : {"bin", "other", "plain"}) std::filesystem::create_directories(dir.File(d));
  Write(dir.File("other/wendax-pgp"), "", 0755);
  Write(dir.File("plain/wendax-pgp"), "", 0644);  // not executable
  // The search has to pass a relative entry and then a file that is not executable before it
  // reaches the good one.
  const std::string path = "relative:" + dir.File("plain") + ":" + dir.File("other");
  EXPECT_EQ(FindWendaxPgp(dir.File("bin/"), path.c_str()), dir.File("other/wendax-pgp"));
  // Once there is a copy beside the program, it wins although PATH still leads to the other.
  Write(dir.File("bin/wendax-pgp"), "", 0755);
  EXPECT_EQ(FindWendaxPgp(dir.File("bin/"), path.c_str()), dir.File("bin/wendax-pgp"));
  // Relative and empty entries alone yield nothing, just like a missing PATH.
  EXPECT_EQ(FindWendaxPgp("", "relative::."), "");
  EXPECT_EQ(FindWendaxPgp("", nullptr), "");
}

TEST_F(HomeWithKeys, OneSecretKeyIsMyName) {
  // A separate home, as the shared one has two secret keys and would leave the choice open.
  fixtures::GnupgHome one;
  one.MakeKey("Cy Single <cy@example.org>", "ed25519");
  ASSERT_TRUE(LocatePgp(ui, env, Places(one.Home())));
  EXPECT_EQ(RowTrimmed(1), "\xFE Using GnuPG home " + one.Home());
  EXPECT_EQ(RowTrimmed(2), "");
  EXPECT_EQ(env.MyName, "Cy Single <cy@example.org>");
  EXPECT_EQ(env.PgpDir, one.Home());
  EXPECT_EQ(env.PublicRing(), one.Keybox());
  EXPECT_EQ(env.PgpProgram(), bin.File("wendax-pgp"));
  // The programs run from here work on the same home.
  ASSERT_NE(std::getenv("PGPPATH"), nullptr);
  EXPECT_EQ(std::string(std::getenv("PGPPATH")), one.Home());
  EXPECT_EQ(term.Pending(), 0u);
}

TEST_F(HomeWithKeys, SeveralSecretKeysNameWhatToSetAndDefaultKeyPicksOne) {
  const PgpPlaces p = Places(home_->Home());
  ASSERT_TRUE(LocatePgp(ui, env, p));
  EXPECT_EQ(RowTrimmed(1), "\xFE Using GnuPG home " + home);
  EXPECT_EQ(RowTrimmed(2), "\xFE 2 secret keys: set default-key in " + home + "/gpg.conf");
  // With two candidates none is picked: MyName is a single blank, not an empty string.
  EXPECT_EQ(env.MyName, " ");

  Write(home_->File("gpg.conf"), "default-key " + *annPrint_ + "\n");
  con.ClearRegion();
  // A fresh environment, so the name found can't be left over from the first call.
  PgpEnvironment chosen;
  ASSERT_TRUE(LocatePgp(ui, chosen, p));
  EXPECT_EQ(RowTrimmed(2), "");
  // A fingerprint has 40 hex digits; dropping 24 leaves the 16 of the key ID.
  EXPECT_EQ(chosen.MyName, "0x" + annPrint_->substr(24));
  // Left in place, this file would choose a key for the other tests on the shared home.
  std::filesystem::remove(home_->File("gpg.conf"));
}

TEST_F(HomeWithKeys, WithoutWendaxPgpTheRunEndsAndSaysWhy) {
  fixtures::GnupgHome one;
  one.MakeKey("Cy Single <cy@example.org>", "ed25519");
  // The bin folder belongs to this one test, so removing the program does not affect the others.
  std::filesystem::remove(bin.File("wendax-pgp"));
  // Queued in advance, because the call below does not return to the test until it has finished.
  term.Key(key::Enter);
  PgpPlaces p = Places(one.Home());
  EXPECT_FALSE(LocatePgp(ui, env, p));
  EXPECT_EQ(RowTrimmed(1), "\xFE Couldn't locate wendax-pgp for the GnuPG home " + one.Home());
  EXPECT_EQ(NoPgpReason(p), "wendax-pgp is neither beside wendax nor on PATH (for the GnuPG home " +
                                one.Home() + ")");
  // A failed search must not leave PGPPATH set for programs started later.
  EXPECT_EQ(std::getenv("PGPPATH"), nullptr);
}

// The PGP 2.x rings go together with a keybox: ~/.pgp's without PGPPATH (wendax-pgp then
// finds both itself: no PGPPATH is set for it), and a PGP directory's beside the keybox
// that its CONFIG.TXT names. A setup of one kind has none.
TEST_F(HomeWithKeys, PgpRingsBesideTheKeyboxAreUsedTogetherWithIt) {
  fixtures::GnupgHome one;
  one.MakeKey("Cy Single <cy@example.org>", "ed25519");
  test::ScopedTempDir user;
  std::filesystem::create_directories(user.File(".pgp"));
  // The capitals matter: the path expected below has the name as it stands on disk, while the
  // secret ring, which does not exist, gets the default lower-case name.
  Write(user.File(".pgp/PUBRING.PGP"), "\x99");
  PgpPlaces p = Places(one.Home());
  // Replaces the nonexistent home directory, so that .pgp can be found.
  p.Home = user.Path();
  ASSERT_TRUE(LocatePgp(ui, env, p));
  EXPECT_EQ(env.PublicRing(), one.Keybox());
  EXPECT_EQ(env.ClassicPubringPath, user.File(".pgp/PUBRING.PGP"));
  EXPECT_EQ(env.ClassicSecringPath, user.File(".pgp/secring.pgp"));
  // Unset although the search succeeded, unlike with a GnuPG home alone.
  EXPECT_EQ(std::getenv("PGPPATH"), nullptr);

  // ~/.pgp naming a keyring of its own is no part of it.
  Write(user.File(".pgp/config.txt"), "PubRing = /elsewhere/pubring.pgp\n");
  PgpEnvironment own;
  ASSERT_TRUE(LocatePgp(ui, own, p));
  // With its own PubRing, ~/.pgp is left out, so the GnuPG home stands alone and PGPPATH is set
  // again.
  EXPECT_EQ(own.ClassicPubringPath, "");
  ASSERT_NE(std::getenv("PGPPATH"), nullptr);
  // Clears what the previous call set before the next setup is tried.
  env_.Set("PGPPATH", nullptr);

  test::ScopedTempDir dir;
  // The second setup starts from a PGP directory, recognised by its pgp program; its CONFIG.TXT
  // then leads to the keybox.
  Write(dir.File("pgp"), "", 0700);
  Write(dir.File("Secring.Pgp"), "\x95");
  Write(dir.File("config.txt"), "MyName = Cy\nPubRing = " + one.Keybox() + "\n");
  PgpEnvironment both;
  ASSERT_TRUE(LocatePgp(ui, both, dir.Path().c_str()));
  EXPECT_EQ(both.PublicRing(), one.Keybox());
  // Here the public ring is the missing one and gets the default name, while the secret ring keeps
  // its mixed-case spelling.
  EXPECT_EQ(both.ClassicPubringPath, dir.File("pubring.pgp"));
  EXPECT_EQ(both.ClassicSecringPath, dir.File("Secring.Pgp"));
  // Without the PubRing line no keybox is involved, so there is no second pair of rings to report.
  Write(dir.File("config.txt"), "MyName = Cy\n");
  PgpEnvironment classic;
  ASSERT_TRUE(LocatePgp(ui, classic, dir.Path().c_str()));
  EXPECT_EQ(classic.ClassicPubringPath, "");
}

TEST_F(HomeWithKeys, NeitherAPgpDirectoryNorAHomeStaysAsItWas) {
  test::ScopedTempDir empty;
  term.Key(key::Enter);
  // The directory exists but holds no keybox, so it is not taken for a home. The messages are
  // therefore about PGPPATH and do not mention wendax-pgp, although that program is present in
  // bin.
  PgpPlaces p = Places(empty.Path());
  EXPECT_FALSE(LocatePgp(ui, env, p));
  EXPECT_EQ(RowTrimmed(1), "Please set your PGPPATH environment variable!");
  EXPECT_EQ(NoPgpReason(p), "PGPPATH is not set");
}

}  // namespace
}  // namespace wx
