/*
 * Settles the directory, keyrings and user name a run works with. LoadPgpEnv fixes the directory
 * first, reads config.txt inside it, lets command-line values replace what it found, and only then
 * turns ring names into paths. That order matters: whether a keybox is used together with PGP 2.x
 * rings is judged from the resolved paths, and gpg.conf is read last, only when no user name has
 * turned up and the public ring is a keybox.
 */
#include "pgp_env.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "exit_codes.h"
#include "gpg2_runner.h"

namespace wx::pgp {
namespace {

// Double quotes at either end go along with the blanks, so a value written as "Test User" in
// config.txt loses its quotes; quotes inside the text stay.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n\"");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n\"");
  return s.substr(b, e - b + 1);
}

// An empty or absolute value comes back unchanged; a relative one is looked up in dir in any
// letter case.
std::string InDir(const std::string& dir, const std::string& value) {
  if (value.empty() || value[0] == '/') return value;
  return FindInDir(dir, value);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Stops at one character, so "/" itself survives.
std::string NoTrailingSlash(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// Without PGPPATH: ~/.pgp as ever; a user with none but a GnuPG 2 home ($GNUPGHOME, else
// ~/.gnupg) holding a keybox works on that home.
std::string DefaultGnupgHome() {
  const char* home = std::getenv("HOME");
  const char* gnupgHome = std::getenv("GNUPGHOME");
  return NoTrailingSlash(gnupgHome && *gnupgHome ? std::string(gnupgHome)
                                                 : std::string(home ? home : ".") + "/.gnupg");
}

std::string DefaultDirectory() {
  const char* home = std::getenv("HOME");
  const std::string pgpDir = std::string(home ? home : ".") + "/.pgp";
  if (IsDirectory(pgpDir)) return pgpDir;
  const std::string gnupg = DefaultGnupgHome();
  // With neither directory usable this still names ~/.pgp, so the directory check in LoadPgpEnv
  // fails on that path and its message shows it.
  return IsKeybox(gnupg + "/pubring.kbx") ? gnupg : pgpDir;
}

// The name alone is enough: a path ending in .kbx counts even where IsKeybox says no.
bool NamesKeybox(const std::string& ring) {
  return IsKeybox(ring) || (ring.size() > 4 && ring.compare(ring.size() - 4, 4, ".kbx") == 0);
}

// The last default-key of the home's gpg.conf, as MyName: a key ID or fingerprint becomes
// the 0x form of its last 16 hex digits (what -u matches), a name stays as written.
std::string DefaultKeyName(const std::string& home) {
  std::ifstream conf(home + "/gpg.conf");
  std::string line, found;
  while (std::getline(conf, line)) {
    line = Trim(line);
    // "default-key" is 11 characters, and the one after it must be a blank; otherwise a longer
    // option that merely starts the same way would be taken for it.
    if (line.compare(0, 11, "default-key") != 0 || line.size() < 12 ||
        (line[11] != ' ' && line[11] != '\t'))
      continue;
    if (std::string value = Trim(line.substr(12)); !value.empty()) found = value;
  }
  std::string hex = found.size() > 2 && found[0] == '0' && (found[1] == 'x' || found[1] == 'X')
                        ? found.substr(2)
                        : found;
  // gpg lets a key ID end in "!" to force that exact key; the mark is not part of the digits.
  if (!hex.empty() && hex.back() == '!') hex.pop_back();
  std::erase(hex, ' ');
  bool allHex = !hex.empty();
  for (char ch : hex) allHex = allHex && std::isxdigit(static_cast<unsigned char>(ch));
  // Length decides between an ID and a name: "beef" is all hexadecimal but has 4 digits, so it is
  // returned as written.
  if (!allHex || (hex.size() != 8 && hex.size() != 16 && hex.size() != 40 && hex.size() != 64))
    return found;
  // Of a 40-digit fingerprint the last 16 digits are kept, from position 24 on; an 8-digit ID
  // keeps its 8.
  std::string id = hex.size() > 16 ? hex.substr(hex.size() - 16) : hex;
  for (char& ch : id) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return "0x" + id;
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The exact spelling wins if it is a regular file. A name containing a slash is not searched for;
// otherwise the first directory entry that matches without regard to case is taken.
std::string FindInDir(const std::string& dir, const std::string& name) {
  std::string joined = dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
  if (FileExists(joined) || name.find('/') != std::string::npos) return joined;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (strcasecmp(e->d_name, name.c_str()) == 0) {
        // dir cannot be empty here, since opendir fails on an empty path, so back() is defined.
        std::string found = (dir.back() == '/' ? dir : dir + "/") + e->d_name;
        closedir(d);
        return found;
      }
    }
    closedir(d);
  }
  return joined;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Opening a directory as a stream can succeed, so the test for a regular file is needed as well.
  if (!in || !FileExists(path))
    throw PgpFailure{FileNotFound, "File '" + path + "' does not exist."};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

PgpEnv LoadPgpEnv(const CommandLine& c) {
  PgpEnv env;
  const char* path = std::getenv("PGPPATH");
  // An empty PGPPATH counts as unset.
  const bool givenDir = path && *path;
  if (givenDir) {
    env.Dir = path;
  } else {
    env.Dir = DefaultDirectory();
  }
  while (env.Dir.size() > 1 && env.Dir.back() == '/') env.Dir.pop_back();
  struct stat st;
  if (stat(env.Dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    throw PgpFailure{FileNotFound, "The PGPPATH directory '" + env.Dir + "' does not exist."};
  }
  std::string pubring, secring;
  std::ifstream config(FindInDir(env.Dir, "config.txt"));
  std::string line;
  while (std::getline(config, line)) {
    // Only the first "=" splits the line, so a value may contain more of them. When a key is
    // repeated, the last line wins.
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(line.substr(0, eq));
    std::string value = Trim(line.substr(eq + 1));
    if (strcasecmp(key.c_str(), "myname") == 0) env.Myname = value;
    if (strcasecmp(key.c_str(), "pubring") == 0) pubring = value;
    if (strcasecmp(key.c_str(), "secring") == 0) secring = value;
  }
  if (c.Myname) env.Myname = *c.Myname;
  if (c.Pubring) pubring = *c.Pubring;
  if (c.Secring) secring = *c.Secring;
  env.Pubring = pubring.empty() ? FindInDir(env.Dir, "pubring.pgp") : InDir(env.Dir, pubring);
  env.Secring = secring.empty() ? FindInDir(env.Dir, "secring.pgp") : InDir(env.Dir, secring);
  // A GnuPG 2 home itself (no PGP keyring, a keybox): its keybox is the public keyring.
  if (pubring.empty() && !FileExists(env.Pubring) && IsKeybox(env.Dir + "/pubring.kbx"))
    env.Pubring = env.Dir + "/pubring.kbx";
  if (!c.Pubring) {
    const std::string classicPub = FindInDir(env.Dir, "pubring.pgp");
    // One of the two rings suffices, so ClassicPubring may later name a file that is not there.
    const bool classicThere = FileExists(classicPub) || FileExists(env.Secring);
    // ~/.pgp's rings and the GnuPG 2 home of the same user, used together.
    const std::string keybox = DefaultGnupgHome() + "/pubring.kbx";
    if (!givenDir && pubring.empty() && classicThere && IsKeybox(keybox)) env.Pubring = keybox;
    // The PGP directory's own rings beside the keybox that PubRing names.
    if (NamesKeybox(env.Pubring) && classicThere && classicPub != env.Pubring) {
      env.ClassicPubring = classicPub;
      env.ClassicSecring = env.Secring;
    }
  }
  // Signing on a home takes gpg's default key, as gpg would.
  if (env.Myname.empty() && IsKeybox(env.Pubring)) {
    // gpg.conf is taken from beside the keybox, not from env.Dir: with ~/.pgp joined to
    // ~/.gnupg/pubring.kbx, it is ~/.gnupg/gpg.conf.
    const std::string keybox = env.Pubring;
    env.Myname = DefaultKeyName(keybox.substr(0, keybox.find_last_of('/')));
  }
  return env;
}

}  // namespace wx::pgp
