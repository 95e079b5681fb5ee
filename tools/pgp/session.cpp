#include "session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "exit_codes.h"
#include "openpgp/packet_walk.h"
#include "terminal_io.h"

namespace wx::pgp {

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void WriteFileAtomically(const std::string& path, const std::string& data) {
  // A file that is replaced keeps its permissions (a secret keyring stays private).
  mode_t mode = 0666;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  std::string tmp = path + ".wxtmp";
  unlink(tmp.c_str());  // a leftover of an earlier run; never write through a link
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  bool ok = fd >= 0;
  size_t done = 0;
  while (ok && done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  if (fd >= 0) {
    if (ok && mode != 0666) ok = fchmod(fd, mode) == 0;
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
  }
  if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
    std::string why = std::strerror(errno);
    unlink(tmp.c_str());
    throw PgpFailure{InvalidFile, "Cannot write '" + path + "': " + why};
  }
}

Session::Session(const CommandLine& c, PgpEnv env) : c_(c), env_(std::move(env)), gpg_(c.Verbose) {
  if (c_.Passphrase) {
    passphrase_.Assign(*c_.Passphrase);
    havePassphrase_ = true;
  } else if (char* p = std::getenv("PGPPASS")) {
    passphrase_.Assign(p);
    havePassphrase_ = true;
    // The environment's copy goes; gpg1 never sees PGPPASS anyway.
    WipeBytes(p, std::strlen(p));
  }
}

Session::~Session() = default;

std::string Session::CopyRing(const std::string& path, const std::string& name, bool required) {
  std::string copy = gpg_.Scratch(name);
  std::string data;
  if (FileExists(path)) {
    data = ReadFile(path);
    PacketWalk walk = WalkPackets(data);
    if (!walk.Error.empty()) {
      throw PgpFailure{InvalidFile, "Keyring '" + path + "' is damaged: it " + walk.Error +
                                         " at byte " + std::to_string(walk.ErrorOffset) + "."};
    }
  } else if (required) {
    throw PgpFailure{FileNotFound, "Keyring file '" + path + "' does not exist."};
  }
  std::ofstream out(copy, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (!out.flush()) throw PgpFailure{InvalidFile, "Cannot write '" + copy + "'."};
  return copy;
}

const std::string& Session::PublicCopy() {
  if (pubCopy_.empty()) pubCopy_ = CopyRing(env_.Pubring, "pubring.pgp", false);
  return pubCopy_;
}

const std::string& Session::SecretCopy() {
  if (secCopy_.empty()) secCopy_ = CopyRing(env_.Secring, "secring.pgp", false);
  return secCopy_;
}

void Session::UsePublicRing(const std::string& path) {
  env_.Pubring = path;
  pubCopy_ = CopyRing(path, "pubring.pgp", true);
}

std::vector<Key> Session::PublicKeys() {
  return ListKeys(gpg_, PublicCopy(), SecretCopy(), KeyListing::Public);
}

std::vector<Key> Session::SecretKeys() {
  return ListKeys(gpg_, PublicCopy(), SecretCopy(), KeyListing::Secret);
}

GpgResult Session::RunWithPassPhrase(GpgRun run, bool& badPassphrase) {
  badPassphrase = false;
  const Secret empty;
  for (int attempt = 0;; ++attempt) {
    run.Passphrase = havePassphrase_ ? &passphrase_ : &empty;
    GpgResult r = gpg_.Run(run);
    bool needed = r.Has("NEED_PASSPHRASE");
    bool refused = r.Has("BAD_PASSPHRASE") || r.Has("MISSING_PASSPHRASE");
    if (!needed || !refused || attempt >= 3 || c_.Batchmode) {
      // Handed on: this run is the only one of the operation that needs it.
      passphrase_.Wipe();
      havePassphrase_ = false;
      // +batchmode asks nothing: no pass phrase, no signature.
      badPassphrase = needed && refused;
      return r;
    }
    if (havePassphrase_) Say("\nError:  Bad pass phrase.\n");
    std::string user = r.Arg("USERID_HINT").value_or("");
    size_t blank = user.find(' ');
    user = blank == std::string::npos ? "" : user.substr(blank + 1);
    Say("\nYou need a pass phrase to unlock your RSA secret key.\nKey for user ID \"" + user +
        "\"\n\n");
    AskPassPhrase(c_, "Enter pass phrase: ", passphrase_);
    havePassphrase_ = true;
  }
}

void Session::PassPhraseFor(const std::string& userId, bool retry, Secret& into) {
  into.Wipe();
  if (havePassphrase_) {
    havePassphrase_ = false;
    if (!retry) {
      into = std::move(passphrase_);
      return;
    }
    passphrase_.Wipe();
  }
  if (c_.Batchmode) return;
  Say("\nYou need a pass phrase to unlock your RSA secret key.\nKey for user ID \"" + userId +
      "\"\n\n");
  AskPassPhrase(c_, "Enter pass phrase: ", into);
}

void Session::InstallKeyring(const std::string& copy, const std::string& target) {
  std::string data = ReadFile(copy);
  if (!WalkPackets(data).Error.empty()) {
    throw PgpFailure{InvalidFile,
                     "The new keyring came out damaged; '" + target + "' is unchanged."};
  }
  if (FileExists(target)) {
    std::string bak = target;
    size_t dot = bak.rfind('.');
    if (dot != std::string::npos && bak.find('/', dot) == std::string::npos) bak.erase(dot);
    bak += ".bak";
    std::string old = ReadFile(target);
    WriteFileAtomically(bak, old);
    struct stat st;
    if (stat(target.c_str(), &st) == 0) chmod(bak.c_str(), st.st_mode & 07777);
  }
  if (!FileExists(target)) {
    // A keyring made here is private until the user says otherwise.
    int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
  }
  WriteFileAtomically(target, data);
}

}  // namespace wx::pgp
