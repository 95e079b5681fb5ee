/*
 * Decides whether a GnuPG home can stand in for a PGP directory, and reads from such a home what
 * the run needs to name the user's key. GnupgHomeInUse makes the choice with the help of
 * HomeKeybox, which SecretKeyNames also asks before it reads the ring. DefaultKeyOf returns raw
 * text that MyNameOfDefaultKey can turn into a key name. No state is kept between calls, and a
 * search without a result returns an empty value.
 */
#include "control/gnupg_home.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "keyring/key_list.h"
#include "keyring/keyring_reader.h"
#include "openpgp/keybox.h"
#include "platform/file_lookup.h"
#include "support/strings.h"
#include "support/text_file.h"

namespace wx {

namespace {

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool HasPgpProgram(const std::string& dir) {
  return FileExists(FindFileNoCase(dir, "PGP.EXE")) || FileExists(JoinPath(dir, "pgp"));
}

// The size test keeps the root directory: "/" stays "/", while "/a//" becomes "/a".
std::string WithoutTrailingSlashes(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

}  // namespace

std::string HomeKeybox(const std::string& home) {
  const std::string keybox = JoinPath(home, "pubring.kbx");
  return IsKeyboxFile(keybox) ? keybox : std::string();
}

std::optional<std::string> GnupgHomeInUse(const char* pgpPath, const char* gnupgHome,
                                          const std::string& home) {
  if (pgpPath && *pgpPath) {
    const std::string dir = WithoutTrailingSlashes(pgpPath);
    // A directory with both a keybox and a PGP program remains a PGP directory. A path that is set
    // but does not qualify ends the search here, without a look at the other two places.
    if (IsDirectory(dir) && !HasPgpProgram(dir) && !HomeKeybox(dir).empty()) return dir;
    return std::nullopt;
  }
  std::string dir;
  if (gnupgHome && *gnupgHome) {
    dir = WithoutTrailingSlashes(gnupgHome);
  } else if (!home.empty()) {
    dir = JoinPath(WithoutTrailingSlashes(home), ".gnupg");
  }
  // A $GNUPGHOME without a keybox does not fall back to ~/.gnupg: dir holds just one candidate.
  if (dir.empty() || !IsDirectory(dir) || HomeKeybox(dir).empty()) return std::nullopt;
  return dir;
}

std::string DefaultKeyOf(const std::string& home) {
  TextReader reader;
  if (!reader.Open(JoinPath(home, "gpg.conf"))) return {};
  std::string found;
  std::string_view view;
  while (reader.ReadLine(view)) {
    std::string line(view);
    TrimSet(line, Chars(" \t\r"));
    if (line.compare(0, 11, "default-key") != 0) continue;
    std::string value = line.substr(11);
    if (!value.empty() && value[0] != ' ' && value[0] != '\t') continue;  // default-keyring
    TrimSet(value, Chars(" \t\""));
    // A later line replaces an earlier one, but a default-key without a value leaves the earlier
    // one standing.
    if (!value.empty()) found = value;
  }
  return found;
}

std::string MyNameOfDefaultKey(const std::string& defaultKey) {
  std::string hex = defaultKey;
  if (hex.size() > 2 && hex[0] == '0' && (hex[1] == 'x' || hex[1] == 'X')) hex = hex.substr(2);
  if (!hex.empty() && hex.back() == '!') hex.pop_back();  // "this very subkey"
  std::erase(hex, ' ');  // fingerprints are often written in groups
  const bool allHex = !hex.empty() && std::all_of(hex.begin(), hex.end(), [](unsigned char c) {
    return std::isxdigit(c) != 0;
  });
  // The lengths are those of short and long key IDs and of 40 and 64 digit fingerprints. A name
  // such as "Ada" is all hex digits too, but its length of 3 keeps it a name. The text is then
  // returned as it came, not the stripped copy.
  if (!allHex || (hex.size() != 8 && hex.size() != 16 && hex.size() != 40 && hex.size() != 64))
    return defaultKey;
  // A 40 digit fingerprint loses its first 24 digits; a key ID of 8 digits keeps its 8.
  return "0x" + UpperCase(hex.size() > 16 ? hex.substr(hex.size() - 16) : hex);
}

std::vector<std::string> SecretKeyNames(const std::string& home, uint32_t now) {
  std::vector<std::string> names;
  const std::string keybox = HomeKeybox(home);
  if (keybox.empty()) return names;
  const auto list = std::make_unique<KeyList>();
  const KeyNumber count = ReadKeyring(keybox, *list, "", KeySelection::SecretInHome);
  // Key numbers start at 1, and a number in the range may be unoccupied.
  for (KeyNumber n = 1; n <= count; ++n) {
    if (!list->IsOccupied(n)) continue;
    const KeyEntry& key = (*list)[n];
    // An Expires of 0 means no expiry; a key that expires exactly at now is already left out.
    if (key.Revoked || (key.Expires != 0 && key.Expires <= now)) continue;
    names.push_back(key.UserId);
  }
  ClearKeyList(*list, count);
  return names;
}

std::string FindWendaxPgp(const std::string& exeDir, const char* path) {
  if (!exeDir.empty() && IsExecutableFile(exeDir + "wendax-pgp")) return exeDir + "wendax-pgp";
  const std::string dirs = path ? path : "";
  size_t i = 0;
  // For "/a:/b" the entries start at 0 and 3; then i becomes 6, past the size of 5, and the loop
  // ends. The <= lets an empty last entry through, which the test for "/" skips.
  while (i <= dirs.size()) {
    size_t j = dirs.find(':', i);
    if (j == std::string::npos) j = dirs.size();
    const std::string dir = dirs.substr(i, j - i);
    // Only absolute entries: an empty or relative one would mean the current directory.
    if (!dir.empty() && dir[0] == '/' && IsExecutableFile(JoinPath(dir, "wendax-pgp")))
      return JoinPath(dir, "wendax-pgp");
    i = j + 1;
  }
  return {};
}

}  // namespace wx
