// Encrypt and Sign & Encrypt on the in-memory screen, opening the recipient list on the
// addressee's key: the cursor, the tag and the bottom line as the list first shows them,
// and the recipients that reach the PGP test double, on a PGP 2.x keyring and on a GnuPG
// 2 keybox made by gpg.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/pgp_double_fixture.h"
#include "keyring/browser_fixture.h"
#include "keyring/gnupg_home.h"
#include "message/encrypt.h"
#include "message/message_fixture.h"
#include "openpgp/keybox.h"
#include "support/strings.h"
#include "testutil/temp_dir.h"

namespace wx {
namespace {

using fixtures::Bytes;
using test::Lines;
using testutil::DosText;
using testutil::WriteBytes;

const std::string& A = test::Kludge;

// A PGP 2.x key as a keyring holds it, valid for `days` days (0: for ever), revoked by
// its own key revocation when asked.
Bytes V3Key(const std::string& userId, uint32_t created, uint16_t days = 0, bool revoked = false) {
  using namespace fixtures;
  KeySpec spec;
  spec.created = created;
  KeyBody(spec);  // draws the modulus
  const Bytes body = Bytes(1, '\x03') + BE32(created) + BE16(days) + Bytes(1, '\x01') +
                     BE16(spec.bits) + spec.n + BE16(spec.eBits) + spec.e;
  Bytes key = Packet(PubKey, body) + TrustPacket(0);
  if (revoked)
    key += Packet(Sig, Bytes("\x03\x05\x20", 3) + BE32(created + 86400) +
                           spec.n.substr(spec.n.size() - 8) + Bytes("\x01\x01", 2) +
                           RandomBytes(2) + BE16(1024) + RandomMpiValue(1024));
  return key + UserIdPacket(userId) + TrustPacket(0x03) + Signature() + TrustPacket(0x07);
}

class AddresseePickTest : public test::PgpDoubleFixture<test::BrowserFixture> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EnterPgpDoubleRun(dir.Path().string()));
    message_ = cwd_.File("MSG00001.TXT");
    env.MyName = "Demo User";
    env.MessageFile = message_;
    env.WorkDir.clear();
  }

  // Runs Encrypt until the list waits for a key: what it shows as it opens.
  void OpenList(const Lines& message) {
    WriteBytes(message_, DosText(message));
    script_.Reset();
    script_.Exit(0);
    Play({Ch('.')});  // changes nothing, and starts the idle time afresh
    StopWaiting([&] {
      test::RecordingScreen screen(ui, env.PgpProgram());
      result_ = Encrypt(message_, ui, settings, env, keyring, screen);
    });
    term.SetIdleLimitMs(10ull * 60 * 1000);
  }
  // The list row under the bar (its user ID column), or empty.
  std::string BarRow() const {
    for (int y = 10; y <= 20; ++y)
      if (ShownAttr(6, y) == colors.BarColor) return Shown(y, 2, 79);
    return {};
  }
  std::string BottomLine() const { return Trimmed(Shown(22, 20, 66)); }
  std::string TagCounter() const { return Shown(8, 75, 77); }
  static std::string Trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  // Enter on the list as it opens; the recipients after "-o MSG00001.asc".
  std::string listCopy_;  // where the double copies pgpusers.lst, when set
  Lines RecipientsOnEnter(const Lines& message, bool sign = false) {
    return RecipientsAfter(message, {K(key::Enter)}, sign);
  }
  // The same after the keys typed in the list (the last of them ends it).
  Lines RecipientsAfter(const Lines& message, const std::vector<InputEvent>& typed,
                        bool sign = false) {
    WriteBytes(message_, DosText(message));
    script_.Reset();
    if (!listCopy_.empty()) script_.Copy("pgpusers.lst", listCopy_);
    script_
        .Output("MSG00001.asc",
                DosText({"-----BEGIN PGP MESSAGE-----", "", "hEwD", "-----END PGP MESSAGE-----"}))
        .Exit(0);
    Play(typed);
    at = std::max(at, clock.NowMs()) + 60'000;
    term.Push(InputEvent::Key(key::Enter), at);
    test::RecordingScreen screen(ui, env.PgpProgram());
    if (sign)
      result_ = SignAndEncrypt(message_, ui, settings, env, keyring, screen);
    else
      result_ = Encrypt(message_, ui, settings, env, keyring, screen);
    const auto runs = script_.Runs();
    if (runs.size() != 1 || runs[0].args.size() < 5) return {"(PGP did not run)"};
    return Lines(runs[0].args.begin() + 5, runs[0].args.end());
  }
  // Key IDs of the public ring as the reader gives them, by user ID.
  std::string IdOf(const std::string& userId) {
    KeyList ids;
    const KeyNumber count = ReadKeyring(env.PublicRing(), ids, settings.PgpVersion);
    std::string id;
    for (KeyNumber n = 1; n <= count; ++n)
      if (ids[n].UserId == userId) id = "0x" + HexLong(ids[n].KeyId);
    ClearKeyList(ids, count);
    return id;
  }

  std::string message_;
  OperationResult result_ = OperationResult::Ok();
};

const Lines ToJoe = {A + "INTL 2:999/5 2:240/1",
                     A + "MSGID: 2:240/1 5f3a1c07",
                     "To: Joe Sysop, 2:999/5",
                     " ",
                     "Hello Joe,",
                     "--- GoldED"};

// On a PGP 2.x keyring: key 13 of 13 names the address, so the list opens on it, scrolled
// to the end, with it tagged and its user ID on the bottom line, and PGP gets that key
// alone; with ENCRYPTTOSELF the own key goes with it. ADDRESSEEKEY=NO, or a message to
// someone without a key, opens as it always did.
TEST_F(AddresseePickTest, OpensOnTheAddresseesKeyInAPgp2Ring) {
  Bytes ring = test::RingBytes({{"Alice <alice@x>"}, {"Demo User <demo@x>"}, {"Bob <bob@x>"}});
  for (int i = 4; i <= 12; ++i) ring += test::RingBytes({{"Key " + std::to_string(i)}});
  ring += V3Key("Joe Sysop <2:999/5>", 800000000);
  fixtures::WriteFile(this->ring, ring);
  const std::string joe = IdOf("Joe Sysop <2:999/5>");

  OpenList(ToJoe);
  EXPECT_EQ(BarRow().substr(0, 2), "\xFE ");
  EXPECT_NE(BarRow().find("Joe Sysop <2:999/5>"), std::string::npos) << BarRow();
  EXPECT_EQ(BottomLine(), "Joe Sysop <2:999/5>");
  EXPECT_EQ(TagCounter(), "[1]");
  EXPECT_NE(Shown(20).find("Joe Sysop"), std::string::npos);  // the last list row
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_FALSE(tags.IsTagged(13));
  EXPECT_EQ(RecipientsOnEnter(ToJoe), Lines{joe});

  settings.EncryptToSelf = true;
  EXPECT_EQ(RecipientsOnEnter(ToJoe), (Lines{IdOf("Demo User <demo@x>"), joe}));
  OpenList(ToJoe);
  EXPECT_EQ(TagCounter(), "[2]");
  settings.EncryptToSelf = false;

  // The bar moved off the addressee's key, nothing else tagged: the key under the bar
  // goes with it, as it goes with one's own tagged keys. Once the user has tagged or
  // untagged a key, the tags alone count, as they always did.
  const std::string key11 = IdOf("Key 11"), key12 = IdOf("Key 12");
  EXPECT_EQ(RecipientsAfter(ToJoe, {K(key::Up), K(key::Enter)}), (Lines{key12, joe}));
  EXPECT_EQ(RecipientsAfter(ToJoe, {K(key::Up), Ch(' '), K(key::Up), K(key::Up), K(key::Enter)}),
            (Lines{key12, joe}));
  EXPECT_EQ(RecipientsAfter(ToJoe, {Ch(' '), K(key::Up), K(key::Up), K(key::Enter)}), Lines{key11});
  settings.EncryptToSelf = true;
  EXPECT_EQ(RecipientsAfter(ToJoe, {K(key::Up), K(key::Enter)}),
            (Lines{IdOf("Demo User <demo@x>"), key12, joe}));
  settings.EncryptToSelf = false;

  const Lines toNobody = {A + "INTL 2:999/7 2:240/1", "To: Nobody Here, 2:999/7", " ", "Hi"};
  settings.AddresseeKey = false;
  for (const Lines& message : {ToJoe, toNobody}) {
    OpenList(message);
    EXPECT_NE(BarRow().find("Alice"), std::string::npos) << BarRow();
    EXPECT_EQ(BarRow().substr(0, 2), "  ");
    EXPECT_EQ(BottomLine(), "Alice <alice@x>");
    EXPECT_EQ(TagCounter(), "[0]");
    EXPECT_EQ(RecipientsOnEnter(message), Lines{IdOf("Alice <alice@x>")});
    settings.AddresseeKey = true;
  }
}

// Revoked and expired keys are passed over; of two usable keys the newer takes the
// cursor and neither is tagged; a name alone finds its one key.
TEST_F(AddresseePickTest, RevokedExpiredAndTwoKeysInAPgp2Ring) {
  struct Case {
    const char* name;
    Bytes ring;
    Lines message;
    std::string bar;  // the user ID under the bar
    bool tagged;
    Lines recipients;  // by user ID
  } cases[] = {
      {"revoked and expired beside a good one",
       V3Key("Alice <alice@x>", 700000000) + V3Key("Joe Sysop <2:999/5>", 700000000, 0, true) +
           V3Key("Joe Sysop, 2:999/5", 700000000, 30) + V3Key("Joe Sysop 2:999/5 (new)", 900000000),
       ToJoe,
       "Joe Sysop 2:999/5 (new)",
       true,
       {"Joe Sysop 2:999/5 (new)"}},
      {"only revoked and expired",
       V3Key("Alice <alice@x>", 700000000) + V3Key("Joe Sysop <2:999/5>", 700000000, 0, true) +
           V3Key("Joe Sysop, 2:999/5", 700000000, 30),
       ToJoe,
       "Alice <alice@x>",
       false,
       {"Alice <alice@x>"}},
      {"two keys",
       V3Key("Alice <alice@x>", 700000000) + V3Key("Joe Sysop <2:999/5>", 700000000) +
           V3Key("Joe Sysop <joe@p5.f5.n999.z2.fidonet.org>", 700000000) +
           V3Key("Joe Sysop, 2:999/5 (2020)", 1580000000),
       ToJoe,
       "Joe Sysop, 2:999/5 (2020)",
       false,
       {"Joe Sysop, 2:999/5 (2020)"}},
      {"a name-only To:",
       V3Key("Alice <alice@x>", 700000000) + V3Key("Joe Sysop <joe@x>", 700000000),
       {"To: Joe Sysop", " ", "Hi"},
       "Joe Sysop <joe@x>",
       true,
       {"Joe Sysop <joe@x>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::WriteFile(ring, c.ring);
    OpenList(c.message);
    EXPECT_EQ(BottomLine(), c.bar);
    EXPECT_EQ(BarRow().substr(0, 2), c.tagged ? "\xFE " : "  ");
    EXPECT_EQ(TagCounter(), c.tagged ? "[1]" : "[0]");
    Lines want = {"-u", "Demo User"};
    for (const std::string& uid : c.recipients) want.push_back(IdOf(uid));
    EXPECT_EQ(RecipientsOnEnter(c.message, true), want);
  }
}

// A GnuPG 2 keybox made by gpg: its revoked and expired keys (Ed25519) are passed over
// as a PGP 2.x ring's are, and the one good key of the addressee is tagged.
TEST_F(AddresseePickTest, OpensOnTheAddresseesKeyInAKeybox) {
  ASSERT_TRUE(fixtures::HaveTool("gpg")) << "gpg is missing: run scripts/deps.sh";
  fixtures::GnupgHome home;
  home.MakeKey("Alice Keybox <alice@example.org>", "future-default");
  const std::string revoked = home.MakeKey("Joe Sysop <2:999/5>", "future-default");
  Bytes cert = fixtures::ReadFile(home.File("openpgp-revocs.d/" + revoked + ".rev"));
  cert.erase(cert.find(":-----BEGIN"), 1);
  fixtures::WriteFile(home.File("rev.asc"), cert);
  home.Gpg("--import '" + home.File("rev.asc") + "'");
  home.MakeKey("Joe Sysop <joe@f5.n999.z2.fidonet.org>", "future-default", "1d",
               "--faked-system-time 20200101T000000!");
  // gpg makes an RSA key of its own choosing for signing only: its encryption subkey apart.
  const std::string today = home.MakeKey("Joe Sysop, 2:999/5 (today)", "rsa3072");
  home.Gpg("--quick-add-key " + today + " rsa3072 encr");
  env.PubringPath = home.Keybox();
  ASSERT_TRUE(IsKeyboxFile(env.PubringPath));

  OpenList(ToJoe);
  EXPECT_EQ(BottomLine(), "Joe Sysop, 2:999/5 (today)");
  EXPECT_EQ(BarRow().substr(0, 2), "\xFE ");
  EXPECT_EQ(TagCounter(), "[1]");
  // A version-4 key goes by its whole fingerprint, in pgpusers.lst.
  listCopy_ = home.File("users.copy");
  EXPECT_EQ(RecipientsOnEnter(ToJoe), Lines{"-@pgpusers.lst"});
  EXPECT_EQ(fixtures::ReadFile(listCopy_), "0x" + today + "\r\n");
  listCopy_.clear();

  const Lines toAlice = {"To: alice keybox", " ", "Hi"};
  OpenList(toAlice);
  EXPECT_EQ(BottomLine(), "Alice Keybox <alice@example.org>");
  EXPECT_EQ(TagCounter(), "[1]");
}

}  // namespace
}  // namespace wx
