#include "scratch_dir.h"

#include <dirent.h>
#include <signal.h>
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

// The process id in a name "wendax-pgp.PID.XXXXXX", or 0 when it is not such a name.
pid_t PidOfName(const std::string& name) {
  if (name.compare(0, PrefixLength, Prefix) != 0) return 0;
  const size_t dot = name.find('.', PrefixLength);
  if (dot == std::string::npos || dot == PrefixLength || dot > PrefixLength + 10) return 0;
  if (name.size() != dot + 1 + RandomLength) return 0;
  long long pid = 0;
  for (size_t i = PrefixLength; i < dot; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  return pid > 0 && pid <= 0x7FFFFFFF ? static_cast<pid_t>(pid) : 0;
}

}  // namespace

std::string TempDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

std::string MakeScratchDirectory(const std::string& tmp) {
  std::string templ = tmp + "/" + Prefix + std::to_string(getpid()) + ".XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) {
    throw PgpFailure{FileNotFound,
                     "Cannot create a scratch directory in " + templ + ": " + std::strerror(errno)};
  }
  return buf.data();
}

void RemoveStaleScratchDirectories(const std::string& tmp) {
  DIR* dir = opendir(tmp.c_str());
  if (!dir) return;
  std::vector<std::string> stale;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    const pid_t pid = PidOfName(name);
    if (pid == 0 || pid == getpid()) continue;
    struct stat st;
    // lstat: a link of that name is never followed, nor removed.
    if (lstat((tmp + "/" + name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != getuid())
      continue;
    // Only a process that is gone for certain: EPERM means it runs as another user.
    if (kill(pid, 0) == 0 || errno != ESRCH) continue;
    stale.push_back(tmp + "/" + name);
  }
  closedir(dir);
  for (const std::string& path : stale) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);  // what cannot be removed stays; no error
  }
}

}  // namespace wx::pgp
