#include "gpg2_engine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>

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

std::vector<std::string> SplitColons(const std::string& line) {
  std::vector<std::string> f;
  size_t pos = 0;
  while (true) {
    size_t c = line.find(':', pos);
    f.push_back(line.substr(pos, c == std::string::npos ? std::string::npos : c - pos));
    if (c == std::string::npos) break;
    pos = c + 1;
  }
  f.resize(std::max<size_t>(f.size(), 21));
  return f;
}

// gpg writes ":" and control bytes of user IDs as \xHH; they come back as the bytes, and
// are made printable only where shown.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && std::isxdigit(s[i + 2]) &&
        std::isxdigit(s[i + 3])) {
      out += static_cast<char>(std::stoi(s.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

uint32_t Number(const std::string& s) {
  uint64_t v = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c)) || v > UINT32_MAX) break;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v);
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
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

std::vector<Key> ParseColonListing(const std::string& listing) {
  std::vector<Key> keys;
  bool inSubkey = false;
  size_t pos = 0;
  while (pos < listing.size()) {
    size_t eol = listing.find('\n', pos);
    if (eol == std::string::npos) eol = listing.size();
    std::vector<std::string> f = SplitColons(listing.substr(pos, eol - pos));
    pos = eol + 1;
    const std::string& type = f[0];
    if (type == "pub" || type == "sec") {
      Key k;
      k.Bits = static_cast<int>(Number(f[2]));
      k.Algorithm = static_cast<int>(Number(f[3]));
      k.Keyid = Upper(f[4]);
      k.Created = Number(f[5]);
      keys.push_back(std::move(k));
      inSubkey = false;
    } else if (keys.empty()) {
      continue;
    } else if (type == "sub" || type == "ssb") {
      inSubkey = true;
    } else if (type == "fpr" && !inSubkey && keys.back().Fingerprint.empty()) {
      keys.back().Fingerprint = Upper(f[9]);
    } else if (type == "uid" && !inSubkey) {
      keys.back().UserIds.push_back({Unescape(f[9]), {}});
    } else if ((type == "sig" || type == "rev") && !inSubkey && !keys.back().UserIds.empty()) {
      KeySignature sig;
      sig.Check = f[1].empty() ? ' ' : f[1][0];
      sig.Keyid = Upper(f[4]);
      sig.Created = Number(f[5]);
      sig.UserId = Unescape(f[9]);
      keys.back().UserIds.back().Signatures.push_back(std::move(sig));
    }
  }
  return keys;
}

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
  return ParseColonListing(r.Out);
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
