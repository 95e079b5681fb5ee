#include "keyring/key_judgement.h"

#include <algorithm>

#include "keyring/key_format.h"
#include "support/strings.h"
#include "openpgp/user_id_text.h"

namespace wx {

namespace {

std::string Shown(const std::string& raw, uint8_t version) {
  std::string text = UserIdCp437(raw, version);
  if (text.size() > MaxKeyText) text.resize(MaxKeyText);
  return text;
}

// Till when a key of the certificate may encrypt: the latest expiry of the usable ones.
uint32_t EncryptUntil(const Certificate& c) {
  uint32_t until = 0;
  auto take = [&](uint32_t expires) {
    until = expires == 0 ? UINT32_MAX : std::max(until, expires);
  };
  if (c.Usage & usage::Encrypt) take(c.Expires);
  for (const SubkeyBinding& s : c.Subkeys)
    if (s.Valid && !s.Revoked && (s.Usage & usage::Encrypt) && until != UINT32_MAX) take(s.Expires);
  return until;
}

}  // namespace

void ApplyCertificate(KeyEntry& e, const Certificate& c) {
  e.Revoked = c.Revoked;
  e.Expires = c.Expires;
  e.Usage = c.Usage;
  e.SubkeyCount = static_cast<uint8_t>(std::min<size_t>(c.Subkeys.size(), 255));
  e.EncryptUntil = EncryptUntil(c);
  e.ExtraCount = 0;
  e.RevokedUserIds = 0;
  e.RawUserId.clear();
  if (c.Primary == Certificate::NoUserId) return;
  const UserIdBinding& primary = c.UserIds[c.Primary];
  e.UserId = Shown(primary.Text, e.Version);
  if (e.UserId != primary.Text) e.RawUserId = primary.Text;
  if (primary.Revoked) e.RevokedUserIds |= 1;
  for (size_t i = 0; i < c.UserIds.size() && e.ExtraCount < MaxExtraUserIds; ++i) {
    if (i == c.Primary) continue;
    if (c.UserIds[i].Revoked) e.RevokedUserIds |= static_cast<uint8_t>(2 << e.ExtraCount);
    e.ExtraUserIds[e.ExtraCount++] = Shown(c.UserIds[i].Text, e.Version);
  }
}

const std::string& PgpUserId(const KeyEntry& e) { return e.RawUserId.empty() ? e.UserId : e.RawUserId; }

bool KeyIsDead(const KeyEntry& e, uint32_t now) {
  return e.Version >= 4 && (e.Revoked || (e.Expires != 0 && e.Expires <= now));
}

std::string EncryptRefusal(const KeyEntry& e, uint32_t now) {
  if (e.Version < 4) return {};
  if (e.Revoked) return "revoked";
  if (e.Expires != 0 && e.Expires <= now) return "expired on " + FormatKeyDate(e.Expires);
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
