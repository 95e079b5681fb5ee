/*
 * Copies a judged certificate's facts into a key list entry and answers from that entry whether
 * the key is dead or can be encrypted to. ApplyCertificate fills the entry; where subkeys were
 * left unjudged, JudgeEncryption reads the certificate again and settles EncryptUntil. It has to
 * run before EncryptRefusal or EncryptRefusalText, which look only at the stored fields.
 */
#include "keyring/key_judgement.h"

#include <algorithm>

#include "keyring/key_certificate.h"
#include "keyring/key_format.h"
#include "openpgp/user_id_text.h"
#include "support/strings.h"

namespace wx {

namespace {

// Into text (its memory kept): the user ID as shown, cut to MaxKeyText.
void Shown(std::string& text, const std::string& raw, uint8_t version) {
  if (IsUtf8UserId(raw, version))
    text = UserIdCp437(raw, version);
  else
    text.assign(raw, 0, std::min(raw.size(), MaxKeyText));
  if (text.size() > MaxKeyText) text.resize(MaxKeyText);
}

}  // namespace

void ApplyCertificate(KeyEntry& e, const Certificate& c, bool subkeysJudged) {
  e.Revoked = c.Revoked;
  e.Expires = c.Expires;
  e.Usage = c.Usage;
  // Capped before the narrowing: 300 subkeys are kept as 255, where a bare cast would give 44.
  e.SubkeyCount = static_cast<uint8_t>(std::min<size_t>(c.Subkeys.size(), 255));
  // Subkeys not judged yet are judged when the key is to encrypt (JudgeEncryption).
  e.EncryptJudged = subkeysJudged || c.Subkeys.empty();
  // The UINT32_MAX placeholder reads as "no expiry", so EncryptRefusal lets an unjudged key pass.
  e.EncryptUntil = e.EncryptJudged ? EncryptUntil(c) : UINT32_MAX;
  e.ExtraCount = 0;
  e.ExtraUserIds.clear();
  e.RevokedUserIds = 0;
  e.RawUserId.clear();
  if (c.Primary == Certificate::NoUserId) return;
  const UserIdBinding& primary = c.UserIds[c.Primary];
  Shown(e.UserId, primary.Text, e.Version);
  // RawUserId stays empty when UserId already holds the exact bytes; PgpUserId and UserIdChars
  // rely on that.
  if (e.UserId.size() != primary.Text.size() || e.UserId != primary.Text)
    e.RawUserId = primary.Text;
  if (primary.Revoked) e.RevokedUserIds |= 1;
  for (size_t i = 0; i < c.UserIds.size() && e.ExtraCount < MaxExtraUserIds; ++i) {
    if (i == c.Primary) continue;
    // Bits follow the place in ExtraUserIds, not i: with the primary at 0, a revoked user ID at 2
    // becomes extra 1 and sets 2 << 1 = 4.
    if (c.UserIds[i].Revoked) e.RevokedUserIds |= static_cast<uint8_t>(2 << e.ExtraCount);
    Shown(e.ExtraUserIds.emplace_back(), c.UserIds[i].Text, e.Version);
    ++e.ExtraCount;
  }
}

const std::string& PgpUserId(const KeyEntry& e) {
  return e.RawUserId.empty() ? e.UserId : e.RawUserId;
}

std::u32string UserIdChars(const KeyEntry& e) {
  if (e.Version < 4 || e.RawUserId.empty()) return {};
  return Utf8UserIdChars(e.RawUserId, e.Version);
}

void JudgeEncryption(const std::string& keyringFile, KeyEntry& e, uint32_t now) {
  if (e.Version < 4 || e.EncryptJudged) return;
  // Set before the read, so a certificate that cannot be read is not tried again and EncryptUntil
  // keeps its value.
  e.EncryptJudged = true;
  if (const auto cert = ReadCertificate(keyringFile, e, now)) e.EncryptUntil = EncryptUntil(*cert);
}

bool KeyIsDead(const KeyEntry& e, uint32_t now) {
  return e.Version >= 4 && (e.Revoked || (e.Expires != 0 && e.Expires <= now));
}

std::string EncryptRefusal(const KeyEntry& e, uint32_t now) {
  if (e.Version < 4) return {};
  if (e.Revoked) return "revoked";
  if (e.Expires != 0 && e.Expires <= now) return "expired on " + FormatKeyDate(e.Expires);
  // Zero is tested first, as it would also pass the next test and be shown as a date.
  if (e.EncryptUntil == 0) return "no encryption subkey";
  if (e.EncryptUntil <= now) return "encryption subkey expired on " + FormatKeyDate(e.EncryptUntil);
  return {};
}

std::string EncryptRefusalText(const KeyEntry& e, uint32_t now) {
  const std::string why = EncryptRefusal(e, now);
  if (why.empty()) return {};
  // The notice stays within one line of the message box.
  constexpr size_t Room = 75;  // the widest message box
  const std::string before = "Key 0x" + HexLong(e.KeyId) + " (", after = ") cannot encrypt: " + why;
  std::string name = e.UserId;
  const size_t room = Room > before.size() + after.size() ? Room - before.size() - after.size() : 8;
  if (name.size() > room) name = name.substr(0, room - 3) + "...";
  return before + name + after;
}

}  // namespace wx
