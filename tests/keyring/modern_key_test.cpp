// Version 5 and 6 key packets (GnuPG 2.4's and RFC 9580's), built from their layout: the
// SHA-256 fingerprint, the key ID from its first eight bytes, the primary user ID of a
// version 6 self-signature, a version the reader does not know skipped with its key.
// The elliptic-curve and RFC 9580 algorithms by their sizes, an unknown curve listed.
#include <gtest/gtest.h>

#include "browser_fixture.h"
#include "keyring/fingerprint.h"
#include "keyring/key_info.h"
#include "keyring/keyring_reader.h"
#include "openpgp/curves.h"
#include "v4_fixtures.h"

namespace wx {
namespace {

using namespace fixtures;

Bytes Hex(const std::string& hex) {
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// A version 5 or 6 key body: version, time, algorithm, the four-byte count of the key
// material, the material.
Bytes ModernBody(uint8_t version, uint32_t created, uint8_t algorithm, const Bytes& material) {
  return Bytes(1, static_cast<char>(version)) + BE32(created) + Bytes(1, static_cast<char>(algorithm)) +
         BE32(static_cast<uint32_t>(material.size())) + material;
}

// The primary key of RFC 9580's sample version 6 certificate (Appendix A.3): Ed25519,
// made 2022-11-30 16:08:03 UTC.
const Bytes Rfc9580Primary = ModernBody(
    6, 0x63877FE3, 27, Hex("f94da7bb48d60a61e567706a6587d0331999bb9d891a08242ead84543df895a3"));
constexpr char Rfc9580Fingerprint[] = "CB186C4F0609A697E4D52DFA6C722B0C1F1E27C18A56708F6525EC27BAD9ACC9";

// SHA-256 as sha256sum gives it over the prefix octet, the four-byte length and the body.
std::string Sha256Print(uint8_t prefix, const Bytes& body) {
  TempDir dir;
  WriteFile(dir.File("hashed"), Bytes(1, static_cast<char>(prefix)) +
                                    BE32(static_cast<uint32_t>(body.size())) + body);
  std::string hex = RunCommand("sha256sum '" + dir.File("hashed") + "'").out.substr(0, 64);
  for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return hex;
}

// A version 6 self-signature over a user ID: its creation time, the issuer fingerprint,
// and the primary-user-ID flag when asked for. Only the fields the reader looks at are
// real; the signature value is not.
Bytes V6SelfSignature(const Bytes& fingerprint, uint32_t created, bool primary) {
  Bytes hashed = Bytes("\x05\x02", 2) + BE32(created) + Bytes("\x22\x21\x06", 3) + fingerprint;
  if (primary) hashed += Bytes("\x02\x19\x01", 3);
  Bytes body = Bytes("\x06\x13\x1b\x0a", 4) + BE32(static_cast<uint32_t>(hashed.size())) + hashed +
               BE32(0) + Bytes("\xab\xcd", 2) + Bytes(1, 16) + Bytes(16, '\x5a') + Bytes(64, '\x11');
  return NewPacket(2, body);
}

std::string Spaced(const std::string& compact) {
  std::string out;
  for (size_t i = 0; i < compact.size(); i += 4) {
    out += ' ';
    out += compact.substr(i, 4);
  }
  return out;
}

TEST(ModernKeys, FingerprintAndKeyIdOfVersions5And6) {
  const Bytes edOid = Hex("2b06010401da470f01");
  const Bytes v5 = ModernBody(5, 1700000000, 22, Bytes(1, 9) + edOid + BE16(263) + Bytes(1, 0x40) +
                                                     RandomBytes(32));
  const Bytes v6x = ModernBody(6, 1700000001, 25, RandomBytes(32));  // X25519
  const Bytes v6unknown = ModernBody(6, 1700000002, 99, RandomBytes(12));
  struct Case {
    const char* name;
    Bytes packet;
    std::string fingerprint;
    uint16_t bits;
    std::string size;
  } cases[] = {
      {"RFC 9580 sample key", NewPacket(6, Rfc9580Primary), Rfc9580Fingerprint, 255,
       "255 bits, Ed25519"},
      {"version 5 EdDSA", NewPacket(6, v5), Sha256Print(0x9A, v5), 255, "255 bits, Ed25519"},
      {"version 6 X25519", NewPacket(6, v6x), Sha256Print(0x9B, v6x), 255, "255 bits, X25519"},
      {"version 6, unknown algorithm", NewPacket(6, v6unknown), Sha256Print(0x9B, v6unknown), 0,
       "0 bits, algorithm 99"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string ring = dir.File("ring.gpg");
    WriteFile(ring, c.packet + NewPacket(13, "Sam <s@x>"));
    KeyList list;
    ASSERT_EQ(ReadKeyring(ring, list, "2.6.2"), 1u);
    KeyEntry& e = list[1];
    EXPECT_EQ(HexLong(e.KeyId), c.fingerprint.substr(8, 8));  // key ID: the first 8 bytes
    EXPECT_EQ(e.Bits, c.bits);
    EXPECT_EQ(KeySizeText(e), c.size);
    EXPECT_EQ(e.UserId, "Sam <s@x>");
    ComputeFingerprint(ring, e);
    EXPECT_EQ(e.Fingerprint, Spaced(c.fingerprint));
    EXPECT_EQ(e.Fingerprint.size(), 80u);
    ClearKeyList(list, 1);
  }
}

TEST(ModernKeys, Version6PrimaryUserIdAndUnknownVersionsSkipped) {
  const Bytes fpr = Hex(Rfc9580Fingerprint);
  const Bytes ring =
      NewPacket(6, Rfc9580Primary) + NewPacket(13, "First <1@x>") + V6SelfSignature(fpr, 100, false) +
      NewPacket(13, "Second <2@x>") + V6SelfSignature(fpr, 100, true) +
      // A signature by someone else with the flag counts for nothing.
      NewPacket(13, "Third <3@x>") + V6SelfSignature(Hex(std::string(64, 'a')), 200, true) +
      // A key packet of version 7 is left out with its user IDs.
      NewPacket(6, ModernBody(7, 1, 27, RandomBytes(32))) + NewPacket(13, "Seven") +
      V4PublicKey(V4RsaBody(2048, 1600000000)) + UserIdPacket("After <a@x>");
  TempDir dir;
  WriteFile(dir.File("ring.gpg"), ring);
  KeyList list;
  ASSERT_EQ(ReadKeyring(dir.File("ring.gpg"), list, "2.6.2"), 2u);
  EXPECT_EQ(list[1].UserId, "Second <2@x>");
  ASSERT_EQ(list[1].ExtraCount, 2);
  EXPECT_EQ(list[1].ExtraUserIds[0], "First <1@x>");
  EXPECT_EQ(list[1].ExtraUserIds[1], "Third <3@x>");
  EXPECT_EQ(list[2].UserId, "After <a@x>");
  EXPECT_EQ(list[2].Created, 1600000000u);
  ClearKeyList(list, 2);
}

// Curves by their OID; an OID not known here lists the key with "unknown curve".
TEST(ModernKeys, CurvesAndUnknownCurve) {
  struct Case {
    std::string oid;
    uint8_t algorithm;
    uint16_t bits;
    std::string size;
  } cases[] = {
      {"2b06010401da470f01", 22, 255, "255 bits, Ed25519"},
      {"2b060104019755010501", 18, 255, "255 bits, Cv25519"},
      {"2a8648ce3d030107", 19, 256, "256 bits, NIST P-256"},
      {"2b81040022", 19, 384, "384 bits, NIST P-384"},
      {"2b81040023", 18, 521, "521 bits, NIST P-521"},
      {"2b2403030208010107", 19, 256, "256 bits, brainpoolP256r1"},
      {"2b240303020801010b", 19, 384, "384 bits, brainpoolP384r1"},
      {"2b240303020801010d", 18, 512, "512 bits, brainpoolP512r1"},
      {"2b8104000a", 19, 256, "256 bits, secp256k1"},
      {"2b6571", 22, 448, "448 bits, Ed448"},
      {"2b656f", 18, 448, "448 bits, X448"},
      {"2b0601040101", 19, 0, "0 bits, unknown curve"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const Bytes oid = Hex(c.oid);
    Bytes fields = Bytes(1, static_cast<char>(oid.size())) + oid + Mpi(263);
    if (c.algorithm == 18) fields += Bytes("\x03\x01\x08\x07", 4);  // KDF parameters
    WriteFile(dir.File("ring.gpg"), V4PublicKey(V4Body(c.algorithm, 1700000000, fields)) +
                                        UserIdPacket("Curvy"));
    KeyList list;
    ASSERT_EQ(ReadKeyring(dir.File("ring.gpg"), list, "2.6.2"), 1u);
    EXPECT_EQ(list[1].Bits, c.bits);
    EXPECT_EQ(KeySizeText(list[1]), c.size);
    ClearKeyList(list, 1);
  }
  auto dotted = [](const std::string& hex) {
    const Bytes b = Hex(hex);
    return DottedOid({reinterpret_cast<const uint8_t*>(b.data()), b.size()});
  };
  EXPECT_EQ(dotted("2b06010401da470f01"), "1.3.6.1.4.1.11591.15.1");
  EXPECT_EQ(dotted("2b0681"), "");  // an arc that does not end
}

// The details of a version 6 key: the 64 digits in two rows of eight groups.
class ModernKeyInfoTest : public test::BrowserFixture {};

TEST_F(ModernKeyInfoTest, SixtyFourDigitsInTwoRows) {
  WriteFile(ring, NewPacket(6, Rfc9580Primary) + NewPacket(13, "Sam <s@x>"));
  ASSERT_EQ(ReadKeyring(ring, list, "2.6.2"), 1u);
  Play({Ch('q')});
  ShowKeyInfo(ui, ring, list[1], 5, 10, 75, 17, colors.TitleColor, colors.BorderColor,
              colors.HighlightColor);
  const std::string spaced = Spaced(Rfc9580Fingerprint);
  EXPECT_EQ(Shown(16, 6, 58), " Fingerprint:" + spaced.substr(0, 40));
  EXPECT_EQ(Shown(17, 6, 58), std::string(13, ' ') + spaced.substr(40));
  EXPECT_EQ(ShownCh(75, 18), FrameSetFor(4)[7]);  // one row taller
  EXPECT_EQ(Shown(13, 6, 27), " KeyID:       0609A697");
}

}  // namespace
}  // namespace wx
