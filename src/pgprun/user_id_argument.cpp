/*
 * Chooses the text that names a key to PGP: its user ID, or its key ID when a leading "-" would
 * make that an option. MyName is only text, so its key ID has to be searched for in the secret
 * ring.
 */
#include "pgprun/user_id_argument.h"

#include <memory>

#include "keyring/key_judgement.h"
#include "keyring/keyring_reader.h"
#include "support/strings.h"

namespace wx {

bool LooksLikeOption(std::string_view userId) {
  return !userId.empty() && userId.front() == '-';
}

std::string KeyIdArgument(const KeyEntry& key, std::string_view pgpVersion) {
  // Key ID 0x12345678 becomes "0x5678" here, "0x12345678" below.
  if (pgpVersion == "2.3") return "0x" + HexWord(static_cast<uint16_t>(key.KeyId & 0xFFFF));
  return "0x" + HexLong(key.KeyId);
}

std::string UserIdArgument(const KeyEntry& key, std::string_view pgpVersion) {
  const std::string& userId = PgpUserId(key);
  return LooksLikeOption(userId) ? KeyIdArgument(key, pgpVersion) : userId;
}

std::string MyNameArgument(const PgpEnvironment& env, std::string_view pgpVersion) {
  if (!LooksLikeOption(env.MyName)) return env.MyName;
  // A list of its own: the run's key list may be in use by whoever asks.
  const auto list = std::make_unique<KeyList>();
  const uint16_t count = ReadKeyring(env.SecretRing(), *list, pgpVersion);
  std::string found;
  // Exact matches are tried over the whole list first, so an earlier key merely containing the
  // name cannot win.
  for (uint16_t n = 1; n <= count && found.empty(); ++n)
    if (list->IsOccupied(n) && PgpUserId((*list)[n]) == env.MyName)
      found = KeyIdArgument((*list)[n], pgpVersion);
  for (uint16_t n = 1; n <= count && found.empty(); ++n)
    if (list->IsOccupied(n) && PgpUserId((*list)[n]).find(env.MyName) != std::string::npos)
      found = KeyIdArgument((*list)[n], pgpVersion);
  ClearKeyList(*list, count);
  return found.empty() ? env.MyName : found;
}

}  // namespace wx
