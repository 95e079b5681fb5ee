// The certificate rules where keys made by gpg seldom reach: ties of the same signing
// time, revocations taken back, old revocations, signatures expired or from the future,
// expiry and key flags spread over several user IDs. (Keys gpg made and changed, and the
// Debian keyring, are held against gpg itself in tests/keyring.)
#include "openpgp/certificate.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace wx {
namespace {

// Seconds. The signature times in the cases lie between these two, so a time counts against a
// signature only where a case goes outside that range or sets a signature expiry.
constexpr uint32_t Created = 1000000, Now = 2000000;
constexpr uint64_t Own = 0x1122334455667788;

// Only the parsed fields are filled in, with no signature data. The issuer is the key itself, so
// each result is a self-signature unless the case overwrites Issuer.
SignatureInfo Sig(uint8_t type, uint32_t at) {
  SignatureInfo s;
  s.Version = 4;
  s.Type = type;
  s.Created = at;
  s.HasIssuer = true;
  s.Issuer = Own;
  s.HashAlgorithm = 8;
  return s;
}
SignatureInfo Cert(uint32_t at) {
  return Sig(0x13, at);
}
SignatureInfo Flagged(uint32_t at) {
  SignatureInfo s = Cert(at);
  s.PrimaryUserId = true;
  return s;
}
// The seconds count from the key's creation, not from the signature. Zero still sets HasKeyExpiry,
// so it says "no expiry", which differs from a signature that is silent about it.
SignatureInfo Expiring(SignatureInfo s, uint32_t seconds) {
  s.HasKeyExpiry = true;
  s.KeyExpiry = seconds;
  return s;
}
SignatureInfo WithFlags(SignatureInfo s, uint8_t flags) {
  s.HasKeyFlags = true;
  s.KeyFlags = flags;
  return s;
}

// Feeds the certificate builder in packet order: the key first, then each user ID or subkey
// followed by its own signatures. A signature belongs to whatever was added last, so the order of
// the chained calls matters.
struct Builder {
  CertificateBuilder B{Now};
  explicit Builder(uint8_t algorithm = algorithm::EdDsa) {
    OpenPgpKey key;
    key.Created = Created;
    key.Algorithm = algorithm;
    key.Fingerprint.Size = 20;
    // The key ID of a version 4 key is the last 8 of its 20 fingerprint bytes, high byte first:
    // byte 12 gets 0x11 and byte 19 gets 0x88. Without this match no signature here would count as
    // the key's own.
    for (int i = 0; i < 8; ++i)
      key.Fingerprint.Bytes[12 + i] = static_cast<uint8_t>(Own >> (56 - 8 * i));
    B.Key(key);
  }
  Builder& Uid(const std::string& text, std::initializer_list<SignatureInfo> sigs) {
    B.UserId(text);
    for (const SignatureInfo& s : sigs) B.Signature(s);
    return *this;
  }
  Builder& Sub(uint8_t algorithm, std::initializer_list<SignatureInfo> sigs) {
    B.Subkey(algorithm, Created);
    for (const SignatureInfo& s : sigs) B.Signature(s);
    return *this;
  }
  // Must come before any Uid or Sub, or the signatures would attach to that user ID or subkey
  // instead of the key.
  Builder& Direct(std::initializer_list<SignatureInfo> sigs) {
    for (const SignatureInfo& s : sigs) B.Signature(s);
    return *this;
  }
};

std::string PrimaryOf(Certificate c) {
  return c.Primary == Certificate::NoUserId ? "(none)" : c.UserIds[c.Primary].Text;
}

TEST(CertificateRules, PrimaryUserId) {
  struct Case {
    const char* name;
    std::function<Certificate()> make;
    const char* primary;
  };
  const Case cases[] = {
      {"the flagged one over a newer unflagged one",
       [] { return Builder().Uid("a", {Flagged(1100000)}).Uid("b", {Cert(1200000)}).B.Finish(); },
       "a"},
      {"of two flagged, the one signed last",
       [] {
         return Builder().Uid("a", {Flagged(1200000)}).Uid("b", {Flagged(1100000)}).B.Finish();
       },
       "a"},
      {"none flagged: the one signed last, not the first",
       [] { return Builder().Uid("a", {Cert(1100000)}).Uid("b", {Cert(1200000)}).B.Finish(); },
       "b"},
      {"a tie goes to the longer",
       [] {
         // By bytes "short" is the greater, so only the length, 6 against 5, can make "longer"
         // win.
         return Builder().Uid("longer", {Cert(1100000)}).Uid("short", {Cert(1100000)}).B.Finish();
       },
       "longer"},
      {"a tie of lengths to the greater bytes",
       [] {
         return Builder().Uid("bbb", {Flagged(1100000)}).Uid("ccc", {Flagged(1100000)}).B.Finish();
       },
       "ccc"},
      {"the flag of an older self-signature counts no more",
       [] {
         // The newest self-signature of "a" has no flag, so neither user ID is flagged and 1200000
         // beats 1150000.
         return Builder()
             .Uid("a", {Flagged(1100000), Cert(1150000)})
             .Uid("b", {Cert(1200000)})
             .B.Finish();
       },
       "b"},
      {"a revoked user ID names the key no longer",
       [] {
         return Builder()
             .Uid("a", {Flagged(1300000), Sig(0x30, 1400000)})
             .Uid("b", {Cert(1200000)})
             .B.Finish();
       },
       "b"},
      {"a newer certification takes a revocation back",
       [] {
         return Builder()
             .Uid("a", {Sig(0x30, 1300000), Cert(1400000)})
             .Uid("b", {Cert(1200000)})
             .B.Finish();
       },
       "a"},
      {"another's signature makes no user ID valid",
       [] {
         // If it counted, its later time, 1500000 against 1200000, would make "a" the primary.
         SignatureInfo other = Cert(1500000);
         other.Issuer = 42;
         return Builder().Uid("a", {other}).Uid("b", {Cert(1200000)}).B.Finish();
       },
       "b"},
      {"an expired self-signature, one from the future or before the key count for nothing",
       [] {
         // This one ran out at 1300010, well before Now. The three bad signatures are all flagged,
         // so any one that counted would beat the unflagged "d".
         SignatureInfo expired = Flagged(1300000);
         expired.SigExpiry = 10;
         return Builder()
             .Uid("a", {expired})
             .Uid("b", {Flagged(Now + 1)})
             .Uid("c", {Flagged(Created - 1)})
             .Uid("d", {Cert(1200000)})
             .B.Finish();
       },
       "d"},
      {"none valid: the longest",
       [] { return Builder().Uid("ab", {}).Uid("abc", {}).Uid("b", {}).B.Finish(); }, "abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrimaryOf(c.make()), c.primary) << c.name;
}

TEST(CertificateRules, RevocationsExpiryAndUsage) {
  // A direct-key expiry wins over the user IDs'; of those, the one signed last that names
  // an expiry, even beside a newer one that names none.
  Certificate c = Builder()
                      .Direct({Expiring(Sig(0x1F, 1100000), 500)})
                      .Uid("a", {Expiring(Cert(1200000), 900)})
                      .B.Finish();
  // The direct signature wins although it is older than the user ID's, which would give Created +
  // 900.
  EXPECT_EQ(c.Expires, Created + 500);
  c = Builder().Uid("a", {Expiring(Cert(1200000), 900)}).Uid("b", {Cert(1300000)}).B.Finish();
  EXPECT_EQ(c.Expires, Created + 900);
  EXPECT_TRUE(c.ExpiredAt(Now));
  c = Builder().Uid("a", {Expiring(Cert(1200000), 900), Expiring(Cert(1300000), 0)}).B.Finish();
  EXPECT_EQ(c.Expires, 0u) << "a newer self-signature removes the expiry";

  // A subkey revocation counts whatever its date; a binding gives expiry and usage.
  c = Builder()
          .Uid("a", {Cert(1100000)})
          .Sub(algorithm::Ecdh, {Sig(0x28, 1100000), WithFlags(Sig(0x18, 1200000), 0x0C)})
          .Sub(algorithm::Ecdh, {Expiring(WithFlags(Sig(0x18, 1200000), 0x0C), 100)})
          .Sub(algorithm::Ecdh, {})
          .B.Finish();
  ASSERT_EQ(c.Subkeys.size(), 3u);
  // The revocation is older than the binding and still holds, whereas a user ID's revocation is
  // undone by a newer certification.
  EXPECT_TRUE(c.Subkeys[0].Revoked);
  EXPECT_EQ(c.Subkeys[1].Expires, Created + 100);
  EXPECT_FALSE(c.Subkeys[2].Valid);
  // The EdDSA primary cannot encrypt, and the subkeys are revoked, expired at 1000100 and unbound,
  // in that order.
  EXPECT_FALSE(c.CanEncryptAt(Now));
  // Only the second subkey can serve here, 50 seconds before its expiry. Its binding is dated
  // later than the moment asked about, which does not matter to this query.
  EXPECT_TRUE(c.CanEncryptAt(Created + 50));

  // Key flags are masked by the algorithm; without any, the algorithm decides; the
  // primary key always certifies; a key revocation revokes.
  c = Builder(algorithm::Rsa).Uid("a", {WithFlags(Cert(1100000), 0x02)}).B.Finish();
  // The flags name signing alone; the "c" is added because this is the primary key.
  EXPECT_EQ(UsageLetters(c.Usage), "sc");
  c = Builder(algorithm::Rsa).Uid("a", {Cert(1100000)}).B.Finish();
  EXPECT_EQ(UsageLetters(c.Usage), "esca");
  EXPECT_TRUE(c.CanEncryptAt(Now));
  c = Builder(algorithm::Rsa).Direct({Sig(0x20, 1500000)}).Uid("a", {Cert(1100000)}).B.Finish();
  EXPECT_TRUE(c.Revoked);
  EXPECT_FALSE(c.CanEncryptAt(Now));
}

}  // namespace
}  // namespace wx
