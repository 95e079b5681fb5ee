#include "platform/file_lookup.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace wx {

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string ProgramDirectory() {
  std::string dir;
  if (const char* home = std::getenv("WENDAX_HOME"); home && *home) {
    dir = home;
  } else {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
      dir.assign(buf, static_cast<size_t>(n));
      dir.erase(dir.find_last_of('/') + 1);
    } else {
      dir = "./";
    }
  }
  if (dir.back() != '/') dir += '/';
  return dir;
}

bool EnsureProgramDirectory() {
  const std::string dir = ProgramDirectory();
  struct stat st{};
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) || (errno = ENOTDIR, false);
  return ::mkdir(dir.c_str(), 0700) == 0;
}

std::string HelpDocumentPath() {
  return FindFileNoCase(ProgramDirectory(), "WENDAX.DOC");
}

bool FileExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

std::string FindFileNoCase(const std::string& dir, const std::string& name) {
  const std::string exact = JoinPath(dir, name);
  if (FileExists(exact)) return exact;
  std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.empty() ? "." : dir.c_str()), closedir);
  if (d) {
    while (dirent* e = readdir(d.get()))
      if (strcasecmp(e->d_name, name.c_str()) == 0) return JoinPath(dir, e->d_name);
  }
  return exact;
}

}  // namespace wx
