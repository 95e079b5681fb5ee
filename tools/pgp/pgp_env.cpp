/*
 * Works out where the user's PGP files lie and reads them whole. LoadPgpEnv settles the directory
 * first, since config.txt and relative keyring names are looked up in it, then lets command-line
 * values override those of config.txt. The lookups go through FindInDir, which tolerates any
 * letter case in a file name.
 */
#include "pgp_env.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "exit_codes.h"

namespace wx::pgp {
namespace {

// Double quotes are trimmed like blanks, so a value written as "My Name" in config.txt loses its
// quotes; inner blanks stay.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n\"");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n\"");
  return s.substr(b, e - b + 1);
}

std::string InDir(const std::string& dir, const std::string& value) {
  if (value.empty() || value[0] == '/') return value;
  return FindInDir(dir, value);
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FindInDir(const std::string& dir, const std::string& name) {
  std::string joined = dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
  // An exact spelling wins without reading the directory. A name with a slash is not searched for,
  // as directory entries are bare names.
  if (FileExists(joined) || name.find('/') != std::string::npos) return joined;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (strcasecmp(e->d_name, name.c_str()) == 0) {
        // Copied before closedir, which may free the entry that e points to.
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
  if (!in || !FileExists(path))
    throw PgpFailure{FileNotFound, "File '" + path + "' does not exist."};
  std::ostringstream s;
  // For an empty file this sets failbit on s, but str() still returns an empty string.
  s << in.rdbuf();
  return s.str();
}

PgpEnv LoadPgpEnv(const CommandLine& c) {
  PgpEnv env;
  const char* path = std::getenv("PGPPATH");
  if (path && *path) {
    env.Dir = path;
  } else {
    const char* home = std::getenv("HOME");
    env.Dir = std::string(home ? home : ".") + "/.pgp";
  }
  while (env.Dir.size() > 1 && env.Dir.back() == '/') env.Dir.pop_back();
  struct stat st;
  if (stat(env.Dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    throw PgpFailure{FileNotFound, "The PGPPATH directory '" + env.Dir + "' does not exist."};
  }
  std::string pubring, secring;
  std::ifstream config(FindInDir(env.Dir, "config.txt"));
  std::string line;
  // A missing config.txt leaves the stream failed, so the loop doesn't run. When a setting is
  // repeated, the last line wins.
  while (std::getline(config, line)) {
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
  return env;
}

}  // namespace wx::pgp
