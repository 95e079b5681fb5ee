/*
 * Scanning resumes at the end of each block found, so several public key blocks are joined and
 * other kinds are skipped.
 */
#include "key_file.h"

#include <optional>

#include "armor.h"
#include "pgp_env.h"

namespace wx::pgp {

std::string ReadKeyFile(const std::string& path) {
  std::string data = ReadFile(path);
  std::string keys;
  for (size_t from = 0;;) {
    std::optional<ArmoredBlock> b = FindArmor(data, from);
    if (!b) break;
    if (b->Kind == "PUBLIC KEY BLOCK") keys += b->Data;
    from = b->End;
  }
  return keys.empty() ? data : keys;
}

}  // namespace wx::pgp
