#include "gpg2_engine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>

#include "colon_listing.h"
#include "exit_codes.h"
#include "terminal_io.h"

namespace wx::pgp {
namespace {

constexpr int BadPassphraseCode = 11;  // GPG_ERR_BAD_PASSPHRASE
constexpr int Attempts = 3;

// An empty or withheld pass phrase: no pass phrase, or the question cancelled.
bool IsNoPassphrase(int code) {
  return code == 177 || code == 99 || code == 198;
}

std::string Directory(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The real path of the keybox, so that a PubRing that is a link to ~/.gnupg/pubring.kbx
// makes ~/.gnupg the home.
std::string RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) throw PgpFailure{FileNotFound, "Keyring file '" + path + "' does not exist."};
  std::string out = real;
  free(real);
  return out;
}

// gpg only warns about a home that others can change; here such a home stops the run
// before gpg reads a key from it.
void CheckHome(const std::string& home) {
  struct stat st;
  if (stat(home.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    throw PgpFailure{FileNotFound, "The GnuPG home '" + home + "' does not exist."};
  }
  if (st.st_uid != getuid()) {
    throw PgpFailure{Gnupg2Failed, "The GnuPG home '" + home +
                                        "' belongs to another user; gpg is not run on it."};
  }
  if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    throw PgpFailure{Gnupg2Failed,
                     "The GnuPG home '" + home +
                         "' can be written by other users (unsafe permissions); gpg is not "
                         "run on it. Make it private: chmod 700 '" +
                         home + "'."};
  }
}

}  // namespace

bool UsesGnupg2(const PgpEnv& env) {
  return IsKeybox(env.Pubring);
}

const char* EngineName(const CommandLine& c) {
  try {
    return UsesGnupg2(LoadPgpEnv(c)) ? "GnuPG 2" : "GnuPG 1.4";
  } catch (const PgpFailure&) {
    return "GnuPG 1.4";  // the error itself is told once the run starts
  }
}

Gnupg2Engine::Gnupg2Engine(Session& s)
    : s_(s),
      gpg_(Directory(RealPath(s.Env().Pubring)), RealPath(s.Env().Pubring), s.Cmd().Verbose) {
  CheckHome(gpg_.Home());
  if (std::optional<size_t> at = KeyboxDamage(gpg_.Keybox())) {
    throw PgpFailure{Gnupg2Failed, "gpg cannot read the keybox '" + gpg_.Keybox() +
                                        "': it is damaged at byte " + std::to_string(*at) +
                                        ", and gpg would pass over the keys from there on."};
  }
}

std::vector<Key> Gnupg2Engine::List(KeyListing what) {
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
  GpgResult r = gpg_.Run(args);
  // An empty keybox lists nothing and ends with 0, one that gpg refuses ends with 2; so
  // does --check-sigs after a bad signature, with the listing whole.
  bool listed = r.Out.find("\npub:") != std::string::npos || r.Out.starts_with("pub:");
  bool signatures = what == KeyListing::Signatures || what == KeyListing::CheckSignatures;
  if (r.ExitCode != 0 && !(signatures && listed)) {
    std::string why = r.Err.substr(0, r.Err.find('\n'));
    throw PgpFailure{Gnupg2Failed, "gpg cannot read the keybox '" + gpg_.Keybox() + "'" +
                                        (why.empty() ? "." : ": " + Printable(why))};
  }
  return ParseColonListing(r.Out, true);
}

GpgResult Gnupg2Engine::RunWithPassPhrase(
    std::vector<std::string> args, bool& badPassphrase,
    const std::function<std::optional<Answer>(const std::string&)>& answer) {
  badPassphrase = false;
  for (int attempt = 0;; ++attempt) {
    bool asked = false;
    std::string user;
    Secret pass;
    GpgResult r = gpg_.Run(args, [&](const std::string& line) -> std::optional<Answer> {
      if (line.starts_with("USERID_HINT ")) {
        size_t blank = line.find(' ', 12);
        user = blank == std::string::npos ? "" : line.substr(blank + 1);
      }
      if (line == "GET_HIDDEN passphrase.enter") {
        asked = true;
        s_.PassPhraseFor(Printable(user), attempt > 0, pass);
        return pass;
      }
      if (answer) return answer(line);
      return std::nullopt;
    });
    pass.Wipe();
    int code = asked ? StatusErrorCode(r) : 0;
    bool wrong = code == BadPassphraseCode;
    if (!wrong && !IsNoPassphrase(code)) return r;
    if (!wrong || attempt + 1 >= Attempts || Cmd().Batchmode) {
      badPassphrase = true;
      return r;
    }
    Say("\nError:  Bad pass phrase.\n");
  }
}

int RunOnGnupg2(Session& s) {
  Gnupg2Engine e(s);
  switch (s.Cmd().Operation) {
    case Operation::None:
      return Gnupg2CheckOrDecrypt(e);
    case Operation::Sign:
    case Operation::Encrypt:
    case Operation::SignEncrypt:
      return Gnupg2Message(e);
    default:
      return Gnupg2KeyCommand(e);
  }
}

}  // namespace wx::pgp
