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
  if (FileExists(joined) || name.find('/') != std::string::npos) return joined;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (strcasecmp(e->d_name, name.c_str()) == 0) {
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
  s << in.rdbuf();
  return s.str();
}

PgpEnv LoadPgpEnv(const CommandLine& c) {
  PgpEnv env;
  const char* path = std::getenv("PGPPATH");
  if (path && *path) {
    env.dir = path;
  } else {
    const char* home = std::getenv("HOME");
    env.dir = std::string(home ? home : ".") + "/.pgp";
  }
  while (env.dir.size() > 1 && env.dir.back() == '/') env.dir.pop_back();
  struct stat st;
  if (stat(env.dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    throw PgpFailure{FileNotFound, "The PGPPATH directory '" + env.dir + "' does not exist."};
  }
  std::string pubring, secring;
  std::ifstream config(FindInDir(env.dir, "config.txt"));
  std::string line;
  while (std::getline(config, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(line.substr(0, eq));
    std::string value = Trim(line.substr(eq + 1));
    if (strcasecmp(key.c_str(), "myname") == 0) env.myname = value;
    if (strcasecmp(key.c_str(), "pubring") == 0) pubring = value;
    if (strcasecmp(key.c_str(), "secring") == 0) secring = value;
  }
  if (c.myname) env.myname = *c.myname;
  if (c.pubring) pubring = *c.pubring;
  if (c.secring) secring = *c.secring;
  env.pubring = pubring.empty() ? FindInDir(env.dir, "pubring.pgp") : InDir(env.dir, pubring);
  env.secring = secring.empty() ? FindInDir(env.dir, "secring.pgp") : InDir(env.dir, secring);
  return env;
}

}  // namespace wx::pgp
