/*
 * Holds what one run works with and writes its files. Building a Session makes the locked scratch
 * directory, then takes a pass phrase from the command line or, failing that, from PGPPASS. That
 * phrase is handed out once: TakeGivenPassPhrase moves it to the caller, and later calls of
 * PassPhraseFor ask on the terminal. WriteFileAtomically replaces files by rename, while
 * WriteScratchFile only creates new ones.
 */
#include "session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "exit_codes.h"
#include "terminal_io.h"

namespace wx::pgp {

// "dir/key.asc" gives "key.asc"; a path ending in a slash gives an empty string.
std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

// Writes all of data to fd; false on an error (errno says which).
bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // write may take fewer bytes than asked, so the next round goes on from here.
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void WriteFileAtomically(const std::string& path, const std::string& data, bool sync) {
  // A file that is replaced keeps its permissions (a secret keyring stays private).
  mode_t mode = 0666;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  std::string tmp = path + ".wxtmp";
  unlink(tmp.c_str());  // a leftover of an earlier run; never write through a link
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  bool ok = fd >= 0 && WriteAll(fd, data);
  if (fd >= 0) {
    // open applies the umask, so 0660 under umask 022 arrives as 0640; fchmod puts the lost bits
    // back.
    if (ok && mode != 0666) ok = fchmod(fd, mode) == 0;
    // The data must reach the disk before the rename makes it visible. ok stands last here and
    // below so that fsync and close run even after a failure.
    ok = (!sync || fsync(fd) == 0) && ok;
    ok = close(fd) == 0 && ok;
  }
  if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
    std::string why = std::strerror(errno);
    unlink(tmp.c_str());
    throw PgpFailure{InvalidFile, "Cannot write '" + path + "': " + why};
  }
}

void WriteScratchFile(const std::string& path, const std::string& data) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool ok = fd >= 0 && WriteAll(fd, data);
  if (fd >= 0) ok = close(fd) == 0 && ok;
  if (!ok) throw PgpFailure{InvalidFile, "Cannot write '" + path + "': " + std::strerror(errno)};
}

Session::Session(const CommandLine& c, PgpEnv env)
    : c_(c), env_(std::move(env)), scratch_(TempDirectory()) {
  if (c_.Passphrase) {
    passphrase_.Assign(*c_.Passphrase);
    havePassphrase_ = true;
  } else if (char* p = std::getenv("PGPPASS")) {
    passphrase_.Assign(p);
    havePassphrase_ = true;
    // The environment's copy goes; gpg never sees PGPPASS anyway.
    WipeBytes(p, std::strlen(p));
  }
}

bool Session::TakeGivenPassPhrase(Secret& into) {
  // Wiped first, so a false return leaves into empty.
  into.Wipe();
  if (!havePassphrase_) return false;
  havePassphrase_ = false;
  into = std::move(passphrase_);
  return true;
}

void Session::PassPhraseFor(const std::string& userId, const std::string& what, bool retry,
                            Secret& into, const std::string& prompt) {
  into.Wipe();
  if (havePassphrase_) {
    if (!retry) {
      TakeGivenPassPhrase(into);
      return;
    }
    // On a retry a phrase still held here is dropped untried, and the terminal is asked instead.
    havePassphrase_ = false;
    passphrase_.Wipe();
  }
  if (c_.Batchmode) {
    throw PgpFailure{NoBatch,
                     "A pass phrase is needed, but +batchmode is set and none was "
                     "given (-z or PGPPASS)."};
  }
  Say("\nYou need a pass phrase to unlock " + what + ".\nKey for user ID \"" + userId + "\"\n\n");
  AskPassPhrase(c_, prompt, into);
}

}  // namespace wx::pgp
