/*
 * Joins paths, applies the program directory rules to the current places and looks names up on
 * disk. Nothing is cached here, so each call works its answer out again.
 */
#include "platform/file_lookup.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <memory>

#include "platform/program_directory.h"

namespace wx {

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string ProgramDirectory() {
  return ResolveProgramDirectory(CurrentProgramPlaces());
}

bool EnsureProgramDirectory() {
  return MakeWritableDirectory(ProgramDirectory());
}

std::string HelpDocumentPath() {
  const ProgramPlaces places = CurrentProgramPlaces();
  return ResolveHelpDocument(ResolveProgramDirectory(places), places.ExecutableDir);
}

bool FileExists(const std::string& path) {
  struct stat st{};
  // stat follows symbolic links: a dangling link counts as missing, while a directory counts as
  // existing.
  return ::stat(path.c_str(), &st) == 0;
}

std::string FindFileNoCase(const std::string& dir, const std::string& name) {
  const std::string exact = JoinPath(dir, name);
  if (FileExists(exact)) return exact;
  // opendir needs "." for the current directory, though JoinPath leaves the name bare. The
  // unique_ptr closes the directory on the early return too.
  std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.empty() ? "." : dir.c_str()), closedir);
  if (d) {
    while (dirent* e = readdir(d.get()))
      if (strcasecmp(e->d_name, name.c_str()) == 0) return JoinPath(dir, e->d_name);
  }
  return exact;
}

}  // namespace wx
