/*
 * Runs the work of an engine on a GnuPG 2 home: listing keys, making messages and decrypting, each
 * by starting gpg and reading its status lines. The constructor refuses a bad home or keybox
 * first, so the later methods can rely on both having been checked. Listings go through ListOnly,
 * which separates a failed run from one that merely found nothing, and hands the output to the
 * colon parser. Signing, encrypting and decrypting go through RunWithPassPhrase, which answers
 * gpg's questions and starts it again after a wrong pass phrase.
 */
#include "gpg2_engine.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "colon_listing.h"
#include "exit_codes.h"
#include "pgp_env.h"
#include "terminal_io.h"

namespace wx::pgp {
namespace {

constexpr int BadPassphraseCode = 11;  // GPG_ERR_BAD_PASSPHRASE
// Counted in whole runs of gpg, since each new try starts it afresh with the same arguments.
constexpr int Attempts = 3;

// An empty or withheld pass phrase: no pass phrase, or the question cancelled.
bool IsNoPassphrase(int code) {
  return code == 177 || code == 99 || code == 198;
}

std::string Directory(const std::string& path) {
  // "/home/u/a.kbx" gives "/home/u" and "a.kbx" gives "."; "/a.kbx" has its slash at 0, where the
  // plain substring would be empty, so the root is returned by name.
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The keybox as PubRing names it, made absolute but not resolved: the home is the
// directory PubRing names, also when the keybox there is a link to one elsewhere.
std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  // With a null buffer getcwd allocates one itself, hence the free below, which is harmless on
  // null. If it fails, the result stays relative, starting with "./".
  char* cwd = getcwd(nullptr, 0);
  std::string out = std::string(cwd ? cwd : ".") + "/" + path;
  free(cwd);
  return out;
}

// gpg only warns about a home that others can change; here such a home stops the run
// before gpg reads a key from it.
void CheckHome(const std::string& home) {
  // stat follows links, so a home that is a link is judged by the directory it leads to.
  struct stat st;
  if (stat(home.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    throw PgpFailure{FileNotFound, "The GnuPG home '" + home + "' does not exist."};
  }
  // Root gets no exception: on another user's home it is refused too.
  if (st.st_uid != getuid()) {
    throw PgpFailure{EngineFailed, "The GnuPG home '" + home +
                                       "' belongs to another user; gpg is not run on it."};
  }
  // Only write permission counts. Mode 0755 passes, while 0775 leaves the group's write bit set in
  // the mask and stops the run.
  if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    throw PgpFailure{EngineFailed,
                     "The GnuPG home '" + home +
                         "' can be written by other users (unsafe permissions); gpg is not "
                         "run on it. Make it private: chmod 700 '" +
                         home + "'."};
  }
}

}  // namespace

bool UsesGnupg2(const PgpEnv& env) {
  const std::string& ring = env.Pubring;
  // The name alone is enough, so a missing or unreadable "x.kbx" still chooses this engine, whose
  // constructor then says what is wrong with it. A file called just ".kbx" does not count by its
  // name.
  return IsKeybox(ring) || (ring.size() > 4 && ring.compare(ring.size() - 4, 4, ".kbx") == 0);
}

Gnupg2Engine::Gnupg2Engine(Session& s)
    : Engine(s),
      gpg_(Directory(Absolute(Env().Pubring)), Absolute(Env().Pubring), s.Cmd().Verbose) {
  // The home is checked before the keybox, so a missing directory is reported as such and not as a
  // bad keybox.
  CheckHome(gpg_.Home());
  if (!IsKeybox(gpg_.Keybox())) {
    struct stat st;
    bool regular = stat(gpg_.Keybox().c_str(), &st) == 0 && S_ISREG(st.st_mode);
    throw PgpFailure{EngineFailed, "gpg cannot read the keybox '" + gpg_.Keybox() + "': " +
                                       (regular ? "it is " + std::to_string(st.st_size) +
                                                      " bytes long, too short for a keybox header"
                                                : std::string("it is not a regular file")) +
                                       "."};
  }
  // Damage has to stop the run here because gpg would give no error for it: the keys behind the
  // damaged byte would simply seem not to exist.
  if (std::optional<size_t> at = KeyboxDamage(gpg_.Keybox())) {
    throw PgpFailure{EngineFailed, "gpg cannot read the keybox '" + gpg_.Keybox() +
                                       "': it is damaged at byte " + std::to_string(*at) +
                                       ", and gpg would pass over the keys from there on."};
  }
}

// Builds the text for a message and does not throw: whatever keeps the secret keys from being
// found is added in brackets, and nothing is added when at least one key file is there.
std::string Gnupg2Engine::SecretKeysPlace() const {
  const std::string dir = gpg_.Home() + "/private-keys-v1.d";
  std::string why;
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) {
    why =
        errno == ENOENT
            ? " (it has no private-keys-v1.d)"
            : " (its private-keys-v1.d cannot be read: " + std::string(std::strerror(errno)) + ")";
  } else if (!S_ISDIR(st.st_mode)) {
    why = " (its private-keys-v1.d is not a directory)";
  } else if (DIR* d = opendir(dir.c_str())) {
    bool any = false;
    while (const dirent* e = readdir(d)) {
      std::string name = e->d_name;
      // The size test keeps out a file named only ".key".
      any = any || (name.size() > 4 && name.compare(name.size() - 4, 4, ".key") == 0);
    }
    closedir(d);
    if (!any) why = " (its private-keys-v1.d holds no secret key)";
  } else {
    why = " (its private-keys-v1.d cannot be read: " + std::string(std::strerror(errno)) + ")";
  }
  return "the GnuPG home '" + gpg_.Home() + "'" + why;
}

void Gnupg2Engine::NeedWritableHome() {
  const std::string& home = gpg_.Home();
  // access asks the system instead of reading the mode bits, so a home on a read-only file system
  // is caught as well.
  if (access(home.c_str(), W_OK) != 0) {
    throw PgpFailure{EngineFailed, "The GnuPG home '" + home + "' is read-only (" +
                                       std::strerror(errno) +
                                       "); gpg-agent cannot start, and gpg cannot change it."};
  }
}

void Gnupg2Engine::NeedKeyboxToWrite() {
  NeedWritableHome();
  struct stat st;
  // lstat looks at the name itself, where stat would follow the link and never see it. Only the
  // last part of the path matters: a keybox reached through a linked directory passes.
  if (lstat(gpg_.Keybox().c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // gpg writes a keybox as a new file renamed over the old: the link would become a
    // copy, and the keybox it points to would stay as it was.
    throw PgpFailure{EngineFailed,
                     "The keybox '" + gpg_.Keybox() +
                         "' is a link; gpg would put a new keybox in its place and leave the "
                         "one it points to unchanged. Nothing was changed: name that keybox "
                         "itself in PubRing to change it."};
  }
}

void Gnupg2Engine::UseKeyring(const std::string& path) {
  if (!IsKeybox(path)) {
    throw PgpFailure{InvalidFile, "'" + path + "' is not a GnuPG 2 keybox; this run works on '" +
                                      Env().Pubring + "'."};
  }
}

std::vector<Key> Gnupg2Engine::List(KeyListing what) {
  return ListOnly(what, {});
}

std::vector<Key> Gnupg2Engine::ListOnly(KeyListing what,
                                        const std::vector<std::string>& patterns) {
  std::vector<std::string> args = {"--with-colons", "--fixed-list-mode", "--with-fingerprint"};
  switch (what) {
    case KeyListing::Public:
      args.push_back("--list-keys");
      break;
    case KeyListing::Secret:
      args.push_back("--list-secret-keys");
      break;
    case KeyListing::Signatures:
      args.push_back("--list-sigs");
      break;
    case KeyListing::CheckSignatures:
      args.push_back("--check-sigs");
      break;
  }
  if (!patterns.empty()) {
    // Ends the options, so a pattern that begins with a dash is still taken as a key to look for.
    args.push_back("--");
    args.insert(args.end(), patterns.begin(), patterns.end());
  }
  GpgResult r = gpg_.Run(args);
  // An empty keybox lists nothing and ends with 0, one that gpg refuses ends with 2; so
  // does --check-sigs after a bad signature, with the listing whole, and a listing whose
  // patterns match no key.
  bool listed = r.Out.find("\npub:") != std::string::npos || r.Out.starts_with("pub:") ||
                r.Out.find("\nsec:") != std::string::npos || r.Out.starts_with("sec:");
  // With patterns, a failed run that listed nothing means no match and gives an empty result;
  // without patterns the same outcome goes on to the throw below.
  if (!patterns.empty() && r.ExitCode != 0 && !listed) return {};
  bool signatures = what == KeyListing::Signatures || what == KeyListing::CheckSignatures;
  // A failed run is accepted only for the two signature listings, and only when keys were listed.
  // A plain listing cut short is refused, so that a part is not taken for the whole.
  if (r.ExitCode != 0 && !(signatures && listed)) {
    if (access(gpg_.Home().c_str(), W_OK) != 0) NeedWritableHome();  // the real cause
    std::string why = r.Err.substr(0, r.Err.find('\n'));
    throw PgpFailure{EngineFailed, "gpg cannot read the keybox '" + gpg_.Keybox() + "'" +
                                       (why.empty() ? "." : ": " + Printable(why))};
  }
  return ParseColonListing(r.Out, true);
}

GpgResult Gnupg2Engine::RunWithPassPhrase(std::vector<std::string> args, bool& badPassphrase,
                                          const Converser& answer, bool batch) {
  badPassphrase = false;
  for (int attempt = 0;; ++attempt) {
    bool asked = false;
    std::string user, need;
    Secret pass;
    GpgResult r = gpg_.Run(
        args,
        [&](const std::string& line) -> std::optional<Answer> {
          // The prefix is 12 characters long and a key ID follows it, so the user ID starts after
          // the next blank: in "USERID_HINT 0123 Some User" that blank is at 16 and "Some User" is
          // kept.
          if (line.starts_with("USERID_HINT ")) {
            size_t blank = line.find(' ', 12);
            user = blank == std::string::npos ? "" : line.substr(blank + 1);
          }
          if (line.starts_with("NEED_PASSPHRASE ")) need = line.substr(16);
          if (line == "GET_HIDDEN passphrase.enter") {
            asked = true;
            GetSession().PassPhraseFor(user, SecretKeyWhat(SecretKeys(), need), attempt > 0, pass);
            // Checked before the answer is returned; the throw leaves the whole run, so an
            // overlong pass phrase is not tried again.
            CheckPassPhraseLength(pass);
            return pass;
          }
          if (answer) return answer(line);
          return std::nullopt;
        },
        batch);
    pass.Wipe();
    if (r.ExitCode != 0 && access(gpg_.Home().c_str(), W_OK) != 0) NeedWritableHome();
    // The error code counts only if gpg asked for a pass phrase. Any other failure gives 0 here
    // and goes back to the caller as it is, with badPassphrase false.
    int code = asked ? StatusErrorCode(r) : 0;
    bool wrong = code == BadPassphraseCode;
    if (!wrong && !IsNoPassphrase(code)) return r;
    // Only a wrong pass phrase is tried again, at attempts 0 and 1; at attempt 2, 2 + 1 reaches
    // the limit. A withheld one ends at once, as does batch mode, where nobody is there to ask.
    if (!wrong || attempt + 1 >= Attempts || Cmd().Batchmode) {
      badPassphrase = true;
      return r;
    }
    Say("\nError:  Bad pass phrase.\n");
  }
}

void CheckPassPhraseLength(const Secret& pass) {
  if (pass.Size() <= Gnupg2PassPhraseMax) return;
  throw PgpFailure{BadArguments, "The pass phrase is " + std::to_string(pass.Size()) +
                                     " bytes long; gpg-agent takes at most " +
                                     std::to_string(Gnupg2PassPhraseMax) +
                                     " bytes. Nothing was given to gpg."};
}

std::string Gnupg2Engine::MakeMessage(const MessageJob& job) {
  return ReadFile(MakeMessageFile(job));
}

std::string Gnupg2Engine::MakeMessageFile(const MessageJob& job) {
  const bool sign = job.Signer != nullptr, encrypt = !job.Recipients.empty();
  std::string in = job.InputFile;
  if (in.empty()) {
    in = GetSession().Scratch("input");
    WriteScratchFile(in, job.Text);
  }
  std::string out = GetSession().Scratch("output");
  std::vector<std::string> args = {"--set-filename", job.LiteralName, "-o", out};
  if (job.Armor) args.push_back("--armor");
  if (job.TextMode) args.push_back("--textmode");
  // The "!" makes gpg use exactly this key, where it might otherwise pick a subkey to sign with.
  if (sign) args.insert(args.end(), {"--local-user", job.Signer->Fingerprint + "!"});
  for (const Key* k : job.Recipients) args.insert(args.end(), {"--recipient", k->Fingerprint});
  if (job.Clear) {
    args.push_back("--clearsign");
  } else {
    if (sign) args.push_back("--sign");
    if (encrypt) args.push_back("--encrypt");
  }
  args.push_back(in);
  bool badPass = false;
  // Every recipient has been judged; one that is not valid the user has accepted, and gpg
  // asks about it (only outside --batch) once more.
  Converser accepted = [&](const std::string& q) -> std::optional<Answer> {
    if (q == "GET_BOOL untrusted_key.override" && job.AcceptedNotValid) return Answer("y");
    return std::nullopt;
  };
  GpgResult r = RunWithPassPhrase(args, badPass, accepted, !job.AcceptedNotValid);
  // Tested first, because a run that failed on the pass phrase also lacks SIG_CREATED and would
  // otherwise get the vaguer message below.
  if (badPass) throw PgpFailure{SignatureError, "Error:  Bad pass phrase.\nSignature error"};
  if (r.Has("INV_RECP")) {
    throw PgpFailure{RsaEncryptError, "Encryption error: a recipient's key cannot encrypt."};
  }
  if (sign && (r.Has("INV_SGNR") || !r.Has("SIG_CREATED"))) {
    throw PgpFailure{SignatureError, "Signature error"};
  }
  // The status line and the output file are both required besides a zero exit code. For a job that
  // signs and encrypts, a failure caught here is reported as an encryption error.
  if (r.ExitCode != 0 || (encrypt && !r.Has("END_ENCRYPTION")) || !FileExists(out)) {
    throw PgpFailure{encrypt ? EncryptionError : SignatureError,
                     encrypt ? "Encryption error" : "Signature error"};
  }
  return out;
}

GpgResult Gnupg2Engine::Decrypt(const std::string& in, const std::string& plain,
                                bool& badPassphrase) {
  // A failure other than the pass phrase is not thrown for here; the caller has to look at the
  // result's exit code and status lines.
  return RunWithPassPhrase({"-o", plain, "--decrypt", in}, badPassphrase);
}

}  // namespace wx::pgp
