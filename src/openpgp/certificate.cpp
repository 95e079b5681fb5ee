/*
 * Turns the packets of one key, handed over in file order, into a judged certificate. Key resets
 * the state; each user ID, attribute or subkey then moves area_, which decides what the signatures
 * after it are attached to. Signature keeps just the winning candidate for each user ID, each
 * subkey and the key itself, while revocations of the key or a subkey are marked at once. Finish
 * works out validity, usage, expiry and the primary user ID from those candidates, so it must come
 * after the last packet.
 */
#include "openpgp/certificate.h"

#include <algorithm>
#include <cstring>

namespace wx {

namespace {

constexpr uint8_t Md5Hash = 1;

// Key flags (the first byte: 0x01 certify, 0x02 sign, 0x04 and 0x08 encrypt, 0x20
// authenticate) as usage bits; flags that name none of them are an unknown usage, not
// none (such a key may do nothing known).
uint8_t FlagsUsage(const SignatureInfo& sig) {
  if (!sig.HasKeyFlags) return 0;
  uint8_t u = 0;
  if (sig.KeyFlags & 0x01) u |= usage::Certify;
  if (sig.KeyFlags & 0x02) u |= usage::Sign;
  if (sig.KeyFlags & 0x0C) u |= usage::Encrypt;
  if (sig.KeyFlags & 0x20) u |= usage::Authenticate;
  return u ? u : usage::Unknown;
}

// The usage a binding grants: its key flags masked by the algorithm, else the algorithm's.
uint8_t GrantedUsage(uint8_t flags, uint8_t algorithm) {
  if (!flags) return AlgorithmUsage(algorithm);
  // Unknown shares no bit with a known algorithm's usage, so such flags grant nothing: 0x80 & 4 is
  // 0. For an algorithm not known here there is no mask, and the flags stand as given.
  const uint8_t can = AlgorithmUsage(algorithm);
  return can ? static_cast<uint8_t>(flags & can) : flags;
}

// Of two user IDs signed at the same time, whether a takes the place of b.
bool WinsTie(const std::string& a, const std::string& b) {
  // Length is compared first, so memcmp runs over equal lengths and stays inside both strings.
  if (a.size() != b.size()) return a.size() > b.size();
  return std::memcmp(a.data(), b.data(), a.size()) > 0;
}

uint32_t ExpiryFrom(uint32_t created, uint32_t seconds) {
  if (!seconds) return 0;
  // Summed in 64 bits so that a late expiry is clamped instead of wrapping round to an early one:
  // 4,000,000,000 + 500,000,000 becomes 4,294,967,295.
  const uint64_t at = uint64_t{created} + seconds;
  return at > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(at);
}

}  // namespace

uint8_t AlgorithmUsage(uint8_t a) {
  using namespace usage;
  switch (a) {
    case algorithm::Rsa:
      return Sign | Certify | Encrypt | Authenticate;
    case algorithm::RsaEncrypt:
    case algorithm::ElgamalEncrypt:
    case algorithm::Ecdh:
    case algorithm::X25519:
    case algorithm::X448:
      return Encrypt;
    case algorithm::RsaSign:
      return Sign | Certify;
    case algorithm::Dsa:
    case algorithm::Ecdsa:
    case algorithm::EdDsa:
    case algorithm::Ed25519:
    case algorithm::Ed448:
      return Sign | Certify | Authenticate;
    default:
      return 0;
  }
}

std::string UsageLetters(uint8_t u) {
  std::string s;
  if (u & usage::Encrypt) s += 'e';
  if (u & usage::Sign) s += 's';
  if (u & usage::Certify) s += 'c';
  if (u & usage::Authenticate) s += 'a';
  return s;
}

uint32_t EncryptUntil(const Certificate& c) {
  uint32_t until = 0;
  auto take = [&](uint32_t expires) {
    // No expiry becomes the largest value, which later maxima cannot lower: 100, 0 and 50 give
    // UINT32_MAX.
    until = expires == 0 ? UINT32_MAX : std::max(until, expires);
  };
  if (c.Usage & usage::Encrypt) take(c.Expires);
  for (const SubkeyBinding& s : c.Subkeys)
    if (s.Valid && !s.Revoked && (s.Usage & usage::Encrypt)) take(s.Expires);
  return until;
}

bool Certificate::CanEncryptAt(uint32_t now) const {
  if (Revoked || ExpiredAt(now)) return false;
  if (Usage & usage::Encrypt) return true;
  for (const SubkeyBinding& s : Subkeys)
    if (s.Valid && !s.Revoked && (s.Expires == 0 || s.Expires > now) && (s.Usage & usage::Encrypt))
      return true;
  return false;
}

void CertificateBuilder::Key(const OpenPgpKey& key) {
  // cert_ is reused from key to key, so what Finish sets only on some paths, such as Expires, must
  // be reset here.
  cert_.UserIds.clear();
  cert_.Subkeys.clear();
  cert_.Primary = Certificate::NoUserId;
  cert_.Revoked = false;
  cert_.Expires = 0;
  cert_.Usage = 0;
  cert_.Version = key.Version;
  cert_.Algorithm = key.Algorithm;
  cert_.Created = key.Created;
  cert_.KeyId = key.KeyId64();
  fingerprint_ = key.Fingerprint;
  area_ = Area::Key;
  uidSigs_.clear();
  subSigs_.clear();
  hasDirect_ = false;
  started_ = true;
}

void CertificateBuilder::UserId(std::string text) {
  if (!started_) return;
  cert_.UserIds.push_back({});
  cert_.UserIds.back().Text = std::move(text);
  // uidSigs_ grows in step with cert_.UserIds, since Finish pairs the two by index; subSigs_ does
  // the same for the subkeys.
  uidSigs_.emplace_back();
  area_ = Area::UserId;
}

void CertificateBuilder::UserAttribute() {
  if (started_) area_ = Area::Attribute;
}

void CertificateBuilder::Subkey(const OpenPgpKey& key) {
  if (!started_) return;
  Subkey(key.Algorithm, key.Created);
  SubkeyBinding& s = cert_.Subkeys.back();
  s.Version = key.Version;
  s.Bits = key.Bits;
  s.Curve = key.Curve;
  s.KeyId = key.KeyId64();
}

void CertificateBuilder::Subkey(uint8_t algorithm, uint32_t created) {
  if (!started_) return;
  cert_.Subkeys.push_back({});
  cert_.Subkeys.back().Algorithm = algorithm;
  cert_.Subkeys.back().Created = created;
  subSigs_.emplace_back();
  area_ = Area::Subkey;
}

bool CertificateBuilder::Wants(uint8_t t) const {
  if (!started_) return false;
  switch (area_) {
    case Area::Key:
      return t == sigtype::KeyRevocation || t == sigtype::DirectKey;
    case Area::UserId:
      return (t >= sigtype::CertFirst && t <= sigtype::CertLast) || t == sigtype::CertRevocation;
    // Refusing them here keeps an attribute's signatures from being credited to the user ID before
    // it.
    case Area::Attribute:
      return false;
    case Area::Subkey:
      return subkeySignatures_ && (t == sigtype::SubkeyBinding || t == sigtype::SubkeyRevocation);
  }
  return false;
}

bool CertificateBuilder::OwnSignature(const SignatureInfo& sig) const {
  return sig.IssuedBy(cert_.KeyId, fingerprint_);
}

void CertificateBuilder::Signature(const SignatureInfo& sig) {
  if (!Wants(sig.Type) || !OwnSignature(sig) || sig.HashAlgorithm == Md5Hash) return;
  // A signature dated after now or before the key that made it is a time conflict.
  if (sig.Created > now_ || sig.Created < cert_.Created) return;
  const uint8_t t = sig.Type;
  switch (area_) {
    case Area::Key:
      if (t == sigtype::KeyRevocation) {
        // This sticks: no later signature of the same certificate clears it.
        cert_.Revoked = true;
      } else if ((!hasDirect_ || sig.Created >= direct_.Created) && !sig.ExpiredAt(now_)) {
        hasDirect_ = true;
        direct_ = sig;
      }
      break;
    case Area::UserId: {
      UserIdSigs& u = uidSigs_.back();
      // Certifications and revocations compete for one slot, and >= lets the later in the file win
      // a tie. A revocation of time 200 replaces a certification of 100, and a certification of
      // 300 replaces that revocation.
      if (!u.Any || sig.Created >= u.Time) {
        u.Any = true;
        u.Time = sig.Created;
        u.Current = sig;
      }
      break;
    }
    case Area::Subkey:
      if (t == sigtype::SubkeyRevocation) {
        cert_.Subkeys.back().Revoked = true;
      } else {
        SubkeySigs& s = subSigs_.back();
        // An expired binding does not compete: if the one of time 200 has expired and the one of
        // 100 has not, the one of 100 is kept.
        if ((!s.Any || sig.Created >= s.Time) && !sig.ExpiredAt(now_)) {
          s.Any = true;
          s.Time = sig.Created;
          s.Binding = sig;
        }
      }
      break;
    case Area::Attribute:
      break;
  }
}

const Certificate& CertificateBuilder::Finish() {
  Certificate& c = cert_;
  if (!started_) return c;
  // A second call returns the same result without judging again, and packets are ignored until the
  // next Key.
  started_ = false;

  // The user IDs' current signatures.
  for (size_t i = 0; i < c.UserIds.size(); ++i) {
    UserIdBinding& u = c.UserIds[i];
    const UserIdSigs& s = uidSigs_[i];
    if (!s.Any) continue;
    if (s.Current.Type == sigtype::CertRevocation) {
      u.Revoked = true;
      continue;
    }
    if (s.Current.ExpiredAt(now_)) {
      u.Expired = true;
      continue;
    }
    u.Valid = true;
    u.Signed = s.Current.Created;
    u.PrimaryFlag = s.Current.PrimaryUserId;
    u.Usage = FlagsUsage(s.Current);
    u.KeyExpiry = s.Current.HasKeyExpiry ? s.Current.KeyExpiry : 0;
  }

  // Expiry and usage of the primary key: a direct-key signature first, else the user ID
  // signed last that says anything.
  uint8_t flags = 0;
  bool expirySeen = false;
  if (hasDirect_) {
    flags = FlagsUsage(direct_);
    // A key expiry of zero counts as naming none, so the user IDs may still give one.
    if (direct_.HasKeyExpiry && direct_.KeyExpiry) {
      c.Expires = ExpiryFrom(c.Created, direct_.KeyExpiry);
      expirySeen = true;
    }
  }
  const UserIdBinding* flagsFrom = nullptr;
  const UserIdBinding* expiryFrom = nullptr;
  for (const UserIdBinding& u : c.UserIds) {
    if (!u.Valid) continue;
    // Flags and expiry are chosen apart and may come from different user IDs: if the one signed at
    // 200 has only flags and the one signed at 100 has an expiry, both are used. On equal times
    // the first in the file stays.
    if (u.Usage && (!flagsFrom || u.Signed > flagsFrom->Signed)) flagsFrom = &u;
    if (u.KeyExpiry && (!expiryFrom || u.Signed > expiryFrom->Signed)) expiryFrom = &u;
  }
  if (!flags && flagsFrom) flags = flagsFrom->Usage;
  if (!expirySeen && expiryFrom) c.Expires = ExpiryFrom(c.Created, expiryFrom->KeyExpiry);
  // Certify is added after the mask, so a primary key keeps it whatever its flags or algorithm
  // say.
  c.Usage = static_cast<uint8_t>(GrantedUsage(flags, c.Algorithm) | usage::Certify);

  // The primary user ID.
  size_t flagged = Certificate::NoUserId, newest = Certificate::NoUserId;
  for (size_t i = 0; i < c.UserIds.size(); ++i) {
    const UserIdBinding& u = c.UserIds[i];
    if (!u.Valid) continue;
    // One pass runs two contests, flagged and unflagged, and the flagged winner goes first: signed
    // at 100, it still beats an unflagged one signed at 200.
    size_t& best = u.PrimaryFlag ? flagged : newest;
    if (best == Certificate::NoUserId || u.Signed > c.UserIds[best].Signed ||
        (u.Signed == c.UserIds[best].Signed && WinsTie(u.Text, c.UserIds[best].Text)))
      best = i;
  }
  c.Primary = flagged != Certificate::NoUserId ? flagged : newest;
  // With no valid user ID the tie rule alone picks, so Primary stays NoUserId only when there are
  // no user IDs.
  if (c.Primary == Certificate::NoUserId)
    for (size_t i = 0; i < c.UserIds.size(); ++i)
      if (c.Primary == Certificate::NoUserId ||
          WinsTie(c.UserIds[i].Text, c.UserIds[c.Primary].Text))
        c.Primary = i;

  // The subkeys' bindings.
  for (size_t i = 0; i < c.Subkeys.size(); ++i) {
    SubkeyBinding& k = c.Subkeys[i];
    const SubkeySigs& s = subSigs_[i];
    if (!s.Any) continue;
    k.Valid = true;
    k.Usage = GrantedUsage(FlagsUsage(s.Binding), k.Algorithm);
    // The seconds count from the subkey's own creation time, not the primary key's.
    k.Expires = s.Binding.HasKeyExpiry ? ExpiryFrom(k.Created, s.Binding.KeyExpiry) : 0;
  }
  return c;
}

}  // namespace wx
