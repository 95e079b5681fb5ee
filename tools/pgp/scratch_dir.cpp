#include "scratch_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "exit_codes.h"

namespace wx::pgp {

namespace {

const char Prefix[] = "wendax-pgp.";
constexpr size_t PrefixLength = sizeof Prefix - 1;
constexpr size_t RandomLength = 6;  // mkdtemp's XXXXXX

// Whether name is "wendax-pgp.PID.XXXXXX".
bool IsScratchName(const std::string& name) {
  if (name.compare(0, PrefixLength, Prefix) != 0) return false;
  const size_t dot = name.find('.', PrefixLength);
  if (dot == std::string::npos || dot == PrefixLength || dot > PrefixLength + 10) return false;
  if (name.size() != dot + 1 + RandomLength) return false;
  for (size_t i = PrefixLength; i < dot; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return true;
}

// True when the directory's lock file is there and no one holds it.
bool Abandoned(const std::string& dir) {
  int fd = open((dir + "/" + ScratchLockName).c_str(),
                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;  // being made just now, or not ours to judge
  struct stat st;
  bool free = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() &&
              flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

}  // namespace

std::string TempDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

ScratchDirectory::ScratchDirectory(const std::string& tmp) {
  std::string templ = tmp + "/" + Prefix + std::to_string(getpid()) + ".XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) {
    throw PgpFailure{FileNotFound,
                     "Cannot create a scratch directory in " + templ + ": " + std::strerror(errno)};
  }
  path_ = buf.data();
  // Locked under another name, then renamed: a sweeping run never finds the lock file
  // before its lock is held.
  const std::string fresh = File(std::string(ScratchLockName) + ".new");
  lock_ = open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock_ < 0 || flock(lock_, LOCK_EX | LOCK_NB) != 0 ||
      rename(fresh.c_str(), File(ScratchLockName).c_str()) != 0) {
    std::string why = std::strerror(errno);
    if (lock_ >= 0) close(lock_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    throw PgpFailure{FileNotFound, "Cannot lock the scratch directory " + path_ + ": " + why};
  }
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
  close(lock_);  // after the removal: until then no other run takes it for abandoned
}

void RemoveStaleScratchDirectories(const std::string& tmp) {
  DIR* dir = opendir(tmp.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    if (IsScratchName(entry->d_name)) names.emplace_back(entry->d_name);
  }
  closedir(dir);
  for (const std::string& name : names) {
    const std::string path = tmp + "/" + name;
    struct stat st;
    // lstat: a link of that name is never followed, nor removed.
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) continue;
    if (!Abandoned(path)) continue;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);  // what cannot be removed stays; no error
  }
}

}  // namespace wx::pgp
