/*
 * Finds the program's directory and its help document, and creates directories.
 * CurrentProgramPlaces reads the environment and the running process; the Resolve functions work
 * from what they are handed and look only at the file system, so the rules can be tried with
 * made-up places.
 */
#include "platform/program_directory.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/file_lookup.h"

namespace wx {

namespace {

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string ExecutableDirectory() {
  std::vector<char> buf(4096);
  // readlink adds no terminating zero, so the string below is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return "./";
  std::string path(buf.data(), static_cast<size_t>(n));
  path.erase(path.find_last_of('/') + 1);
  return path;
}

std::string HomeDirectory() {
  // An empty HOME counts as unset, and the password database is asked only then.
  if (std::string home = Environment("HOME"); !home.empty()) return home;
  const passwd* pw = ::getpwuid(::getuid());
  return pw && pw->pw_dir ? pw->pw_dir : "";
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

ProgramPlaces CurrentProgramPlaces() {
  return {Environment("WENDAX_HOME"), ExecutableDirectory(), Environment("XDG_CONFIG_HOME"),
          HomeDirectory()};
}

std::string ResolveProgramDirectory(const ProgramPlaces& places) {
  if (!places.WendaxHome.empty()) return WithSlash(places.WendaxHome);
  const std::string exeDir = WithSlash(places.ExecutableDir);
  if (FileExists(FindFileNoCase(exeDir, "WENDAX.CFG"))) return exeDir;
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the base directory rules say.
  if (!places.XdgConfigHome.empty() && places.XdgConfigHome.front() == '/')
    return WithSlash(places.XdgConfigHome) + "wendax/";
  if (!places.Home.empty()) return WithSlash(places.Home) + ".config/wendax/";
  return exeDir;
}

std::string ResolveHelpDocument(const std::string& programDir, const std::string& executableDir) {
  for (const std::string& dir :
       {programDir, executableDir, JoinPath(executableDir, "../share/wendax")}) {
    const std::string path = FindFileNoCase(dir, "WENDAX.DOC");
    if (FileExists(path)) return path;
  }
  return FindFileNoCase(programDir, "WENDAX.DOC");
}

bool MakeWritableDirectory(const std::string& dir) {
  if (dir.empty()) return errno = ENOENT, false;
  if (IsDirectory(dir)) return ::access(dir.c_str(), W_OK | X_OK) == 0;
  // Each missing component from the top down; one made meanwhile by someone else is fine.
  for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    const std::string part = dir.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  // EEXIST above is also what mkdir gives for a plain file of that name, so the result is checked
  // once more.
  if (!IsDirectory(dir)) return errno = ENOTDIR, false;
  return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

}  // namespace wx
