#include "gpg1_engine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <set>

#include "armor.h"
#include "colon_listing.h"
#include "exit_codes.h"
#include "message_parts.h"
#include "openpgp/packet_stream.h"
#include "openpgp/packet_walk.h"
#include "pgp_env.h"
#include "ring_extract.h"
#include "ring_trust.h"
#include "support/open_file.h"
#include "terminal_io.h"

namespace wx::pgp {
namespace {

std::string UpperCase(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// The keys gpg1's search for the patterns finds among keys ("0x" and the end of a key or
// subkey ID, "0x" and a fingerprint, "*" and a part of a user ID in either case), in
// their order; nullopt for a pattern of another form.
std::optional<std::vector<Key>> SecretKeysNamed(const std::vector<Key>& keys,
                                                const std::vector<std::string>& patterns) {
  auto endsIn = [](const std::string& id, const std::string& digits) {
    return id.size() >= digits.size() && id.compare(id.size() - digits.size(), digits.size(), digits) == 0;
  };
  auto names = [&](const Key& k, const std::string& p) -> std::optional<bool> {
    const std::string digits = p.starts_with("0x") ? UpperCase(p.substr(2)) : "";
    if (digits.size() == 40) return k.Fingerprint == digits;
    if (digits.size() == 8 || digits.size() == 16) {
      bool hit = endsIn(k.Keyid, digits);
      for (const Subkey& sub : k.Subkeys) hit = hit || endsIn(sub.Keyid, digits);
      return hit;
    }
    if (p.size() < 2 || p[0] != '*') return std::nullopt;
    const std::string part = UpperCase(p.substr(1));
    bool hit = false;
    for (const KeyUserId& u : k.UserIds) hit = hit || UpperCase(u.Text).find(part) != std::string::npos;
    return hit;
  };
  std::vector<Key> found;
  for (const Key& k : keys) {
    bool hit = false;
    for (const std::string& p : patterns) {
      std::optional<bool> h = names(k, p);
      if (!h) return std::nullopt;
      hit = hit || *h;
    }
    if (hit) found.push_back(k);
  }
  return found;
}

bool AllVersion3(const std::vector<const Key*>& keys) {
  for (const Key* k : keys) {
    if (!k->IsVersion3()) return false;
  }
  return true;
}

// gpg1's PGP 2.x mode: version-3 signatures, MD5, IDEA, no MDC; only for version-3 keys.
void AddPgp2Options(std::vector<std::string>& args, bool pgp2) {
  if (pgp2) args.push_back("--pgp2");
}

// A keyring that is there but no regular file (a FIFO, a directory, a device) is an
// error of its own, never an empty keyring.
void RefuseSpecialFile(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    throw PgpFailure{InvalidFile, "Keyring '" + path + "' is not a regular file (" +
                                      (S_ISDIR(st.st_mode)    ? "a directory"
                                       : S_ISFIFO(st.st_mode) ? "a FIFO"
                                                              : "a device or socket") +
                                      "); it is not read."};
  }
}

}  // namespace

Gpg1Engine::Gpg1Engine(Session& s) : Engine(s), gpg_(s.ScratchHome(), s.Cmd().Verbose) {}

Gpg1Engine::Gpg1Engine(Session& s, PgpEnv env)
    : Engine(s, std::move(env)), gpg_(s.ScratchHome(), s.Cmd().Verbose) {}

Gpg1Engine::~Gpg1Engine() {
  for (int fd : {pubFd_, secFd_}) {
    if (fd >= 0) close(fd);
  }
}

void Gpg1Engine::RefuseDamage(const std::string& path, const std::string& error,
                              uint64_t offset) {
  if (error.empty()) return;
  throw PgpFailure{InvalidFile, "Keyring '" + path + "' is damaged at byte " +
                                    std::to_string(offset) + ": " + error + "."};
}

void Gpg1Engine::CheckRing(const std::string& path, bool required, const std::string& readAs) {
  RefuseSpecialFile(path);
  if (!FileExists(path)) {
    if (required) throw PgpFailure{FileNotFound, "Keyring file '" + path + "' does not exist."};
    return;
  }
  PacketStream ring;
  // It changed in between; or it is unreadable.
  if (!ring.Open(readAs.empty() ? path : readAs)) RefuseSpecialFile(path);
  for (Packet p; ring.Next(p, 0);) {
  }
  RefuseDamage(path, ring.Error(), ring.ErrorOffset());
}

std::string Gpg1Engine::RingPath(const std::string& path, const std::string& emptyName, int& fd) {
  RefuseSpecialFile(path);
  if (!FileExists(path)) {
    // gpg1 would make a missing keyring: it is shown an empty one of its own.
    std::string empty = gpg_.Scratch(emptyName);
    if (!FileExists(empty)) WriteScratchFile(empty, "");
    return empty;
  }
  if (fd >= 0) close(fd);
  fd = -1;
  const int opened = OpenRegularFile(path);
  if (opened < 0) RefuseSpecialFile(path);  // a FIFO in its place by now
  if (opened >= 0) {
    fd = fcntl(opened, F_DUPFD_CLOEXEC, 10);  // above the child's channels
    close(opened);
  }
  const std::string named = "/proc/self/fd/" + std::to_string(fd);
  if (fd >= 0 && access(named.c_str(), R_OK) == 0) return named;
  if (fd >= 0) close(fd);  // no /proc: gpg1 opens it by its name
  fd = -1;
  // gpg1 takes a name without a slash for one in its home directory.
  return path.starts_with('/') ? path : "./" + path;
}

std::string Gpg1Engine::CopyRing(const std::string& path, const std::string& name, bool required) {
  std::string copy = gpg_.Scratch(name);
  std::string data;
  RefuseSpecialFile(path);
  if (!FileExists(path)) {
    CheckRing(path, required);  // throws when it is required
  } else {
    // Checked and copied through one descriptor: the bytes checked are the bytes copied.
    const int fd = OpenRegularFile(path);
    if (fd < 0) RefuseSpecialFile(path);  // a FIFO in its place by now
    std::string ring = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || access(ring.c_str(), R_OK) != 0) ring = path;
    try {
      CheckRing(path, required, ring);
      data = ReadFile(ring);
    } catch (...) {
      if (fd >= 0) close(fd);
      throw;
    }
    if (fd >= 0) close(fd);
  }
  unlink(copy.c_str());  // an earlier copy of this run, made again from the named ring
  WriteScratchFile(copy, data);
  return copy;
}

const std::string& Gpg1Engine::PublicRing() {
  if (!pubCopy_.empty()) return pubCopy_;
  if (pubRing_.empty()) pubRing_ = RingPath(Env().Pubring, "no-pubring.pgp", pubFd_);
  if (!pubChecked_) CheckRing(Env().Pubring, false, pubFd_ >= 0 ? pubRing_ : "");
  pubChecked_ = true;
  return pubRing_;
}

const std::string& Gpg1Engine::SecretRing() {
  if (!secCopy_.empty()) return secCopy_;
  if (secRing_.empty()) {
    secRing_ = RingPath(Env().Secring, "no-secring.pgp", secFd_);
    CheckRing(Env().Secring, false, secFd_ >= 0 ? secRing_ : "");
  }
  return secRing_;
}

const std::string& Gpg1Engine::PublicCopy() {
  if (pubCopy_.empty()) pubCopy_ = CopyRing(Env().Pubring, "pubring.pgp", false);
  return pubCopy_;
}

const std::string& Gpg1Engine::SecretCopy() {
  if (secCopy_.empty()) secCopy_ = CopyRing(Env().Secring, "secring.pgp", false);
  return secCopy_;
}

void Gpg1Engine::UseKeyring(const std::string& path) {
  MutableEnv().Pubring = path;
  RefuseSpecialFile(path);
  if (!FileExists(path)) CheckRing(path, true);
  pubCopy_.clear();
  pubRing_ = RingPath(path, "no-pubring.pgp", pubFd_);
  CheckRing(path, true, pubFd_ >= 0 ? pubRing_ : "");
  pubChecked_ = true;
  Forget();
}

void Gpg1Engine::Forget() {
  validity_.clear();
  secretKeys_.reset();
  namedKeys_.clear();
  own_.reset();
}

const std::set<std::string>& Gpg1Engine::OwnKeyIds() {
  if (!own_) {
    own_.emplace();
    for (const Key& k : SecretKeys()) own_->insert(k.Keyid);
  }
  return *own_;
}

char Gpg1Engine::Judge(const Key& k) {
  const std::set<std::string>& own = OwnKeyIds();
  if (own.count(k.Keyid)) return 'u';
  // A key just listed from a ring of the named keys is read there (its block whole).
  const std::string& ring = namedKeys_.count(k.Fingerprint) ? namedRing_ : PublicRing();
  const RingKeyTrust trust = ReadRingKeyTrust(ring, k.Fingerprint, k.Created);
  char v = trust.Legitimacy == 3 ? 'f' : trust.Legitimacy == 2 ? 'm' : '-';
  bool claimed = false;
  for (const std::string& id : trust.Issuers) claimed = claimed || (id != k.Keyid && own.count(id));
  if (v != 'f' && claimed && CertifiedByOwnKey(k, own)) v = 'f';
  return v;
}

bool Gpg1Engine::CertifiedByOwnKey(const Key& k, const std::set<std::string>& own) {
  // A signature packet can name any key ID: only one that verifies counts.
  GpgRun run;
  run.Pubring = PublicRing();
  run.Secring = SecretRing();
  run.Args = {"--with-colons", "--fixed-list-mode", "--fingerprint",
              "--fingerprint", "--check-sigs",      k.Fingerprint};
  GpgResult r = gpg_.Run(run);
  for (const Key& checked : ParseColonListing(r.Out, false)) {
    if (checked.Fingerprint != k.Fingerprint) continue;
    for (const KeyUserId& u : checked.UserIds) {
      for (const KeySignature& sig : u.Signatures) {
        if (sig.Check == '!' && sig.Keyid != k.Keyid && own.count(sig.Keyid)) return true;
      }
    }
  }
  return false;
}

char Gpg1Engine::Validity(const Key& k) {
  if (std::string("erdi").find(k.Validity) != std::string::npos) return k.Validity;
  auto it = validity_.find(k.Fingerprint);
  if (it == validity_.end()) it = validity_.emplace(k.Fingerprint, Judge(k)).first;
  return it->second;
}

std::vector<Key> Gpg1Engine::List(KeyListing what) {
  // The secret keys are listed once a run (until a key command changes the rings): the
  // signer, the own keys that judge the others and the key commands all ask for them.
  if (what == KeyListing::Secret) {
    if (!secretKeys_) secretKeys_ = ListKeys(gpg_, PublicRing(), SecretRing(), what);
    return *secretKeys_;
  }
  return ListKeys(gpg_, PublicRing(), SecretRing(), what);
}

std::vector<Key> Gpg1Engine::ListOnly(KeyListing what, const std::vector<std::string>& patterns) {
  // A secret ring holds a few keys: its listing, once made, is searched here.
  if (what == KeyListing::Secret) {
    if (std::optional<std::vector<Key>> named = SecretKeysNamed(List(what), patterns)) return *named;
  }
  if (what == KeyListing::Public) {
    // gpg1 lists a ring of the keys the patterns can name: it searches all of a ring. The
    // pass that picks them out checks the ring on the way.
    if (pubCopy_.empty() && pubRing_.empty()) {
      pubRing_ = RingPath(Env().Pubring, "no-pubring.pgp", pubFd_);
    }
    const std::string ring = pubCopy_.empty() ? pubRing_ : pubCopy_;
    RingPass pass;
    std::optional<std::string> blocks = KeyBlocksNamed(ring, patterns, pass);
    RefuseDamage(Env().Pubring, pass.Error, pass.ErrorOffset);
    pubChecked_ = pubChecked_ || pass.Whole;
    if (blocks) {
      namedKeys_.clear();
      if (blocks->empty()) return {};
      namedRing_ = gpg_.Scratch("named.pgp");
      unlink(namedRing_.c_str());
      WriteScratchFile(namedRing_, *blocks);
      std::vector<Key> keys = ListKeys(gpg_, namedRing_, SecretRing(), what, patterns);
      for (const Key& k : keys) namedKeys_.insert(k.Fingerprint);
      return keys;
    }
  }
  return ListKeys(gpg_, PublicRing(), SecretRing(), what, patterns);
}

std::string Gpg1Engine::SecretKeysPlace() const {
  return "file '" + Env().Secring + "'";
}

void Gpg1Engine::NeedKeyrings(bool publicRing, bool secretRing) {
  for (const std::string* ring :
       {publicRing ? &Env().Pubring : nullptr, secretRing ? &Env().Secring : nullptr}) {
    if (ring) RefuseSpecialFile(*ring);
    if (ring && !FileExists(*ring)) {
      throw PgpFailure{FileNotFound, "Keyring file '" + *ring + "' does not exist."};
    }
  }
}

GpgResult Gpg1Engine::RunWithPassPhrase(GpgRun run, bool& badPassphrase) {
  badPassphrase = false;
  const Secret empty;
  Secret pass;
  Session& s = GetSession();
  bool have = s.TakeGivenPassPhrase(pass);
  for (int attempt = 0;; ++attempt) {
    run.Passphrase = have ? &pass : &empty;
    GpgResult r = gpg_.Run(run);
    bool needed = r.Has("NEED_PASSPHRASE");
    bool refused = r.Has("BAD_PASSPHRASE") || r.Has("MISSING_PASSPHRASE");
    if (!needed || !refused || attempt >= 3 || (have && Cmd().Batchmode)) {
      badPassphrase = needed && refused;
      return r;
    }
    if (have) Say("\nError:  Bad pass phrase.\n");
    std::string user = r.Arg("USERID_HINT").value_or("");
    size_t blank = user.find(' ');
    user = blank == std::string::npos ? "" : user.substr(blank + 1);
    s.PassPhraseFor(user, SecretKeyWhat(SecretKeys(), r.Arg("NEED_PASSPHRASE").value_or("")), true,
                    pass);
    have = true;
  }
}

void Gpg1Engine::InstallKeyring(const std::string& copy, const std::string& target) {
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

std::string Gpg1Engine::MakeMessage(const MessageJob& job) {
  if (!job.InputFile.empty()) return ReadFile(MakeMessageFile(job));
  const bool sign = job.Signer != nullptr, encrypt = !job.Recipients.empty();
  std::string in = gpg_.Scratch("input");
  // The text as signed and sent: made once (10 MB of a big message is copied no more
  // than it must be).
  const std::string canonical = job.TextMode ? Canonical(job.Text) : std::string();
  const std::string& text = job.TextMode ? canonical : job.Text;
  WriteScratchFile(in, text);
  std::string payload;  // what goes to the output file
  if (sign) {
    GpgRun run;
    run.Pubring = PublicRing();
    run.Secring = SecretRing();
    AddPgp2Options(run.Args, job.Signer->IsVersion3());
    run.Args.insert(run.Args.end(), {"--local-user", job.Signer->Keyid + "!"});
    std::string sigFile = gpg_.Scratch(job.Clear ? "clear.asc" : "signature.sig");
    if (job.Clear) {
      run.Args.insert(run.Args.end(), {"--clearsign", "-o", sigFile, in});
    } else {
      if (job.TextMode) run.Args.push_back("--textmode");
      run.Args.insert(run.Args.end(), {"--detach-sign", "-o", sigFile, in});
    }
    bool badPass = false;
    GpgResult r = RunWithPassPhrase(run, badPass);
    if (badPass) throw PgpFailure{SignatureError, "Error:  Bad pass phrase.\nSignature error"};
    if (r.ExitCode != 0 || !r.Has("SIG_CREATED") || !FileExists(sigFile)) {
      throw PgpFailure{SignatureError, "Signature error"};
    }
    std::string sig = ReadFile(sigFile);
    if (job.Clear) {
      const std::string begin = "-----BEGIN PGP SIGNATURE-----\n";
      size_t at = sig.find(begin);
      if (at != std::string::npos && sig.compare(at + begin.size(), 9, "Version: ") != 0) {
        sig.insert(at + begin.size(), "Version: " + ArmorVersion() + "\n");
      }
      return sig;
    }
    // PGP 2.x order: the signature packet, then the literal packet it covers.
    uint32_t now = static_cast<uint32_t>(std::time(nullptr));
    payload = std::move(sig);
    payload += LiteralPacket(job.TextMode ? 't' : 'b', job.LiteralName, now, text);
  }
  if (encrypt) {
    std::string source = in;
    if (sign) {
      source = gpg_.Scratch("signed");
      WriteScratchFile(source, payload);
    }
    payload = ReadFile(EncryptFile(job, source, sign));
  }
  return job.Armor ? Armor("MESSAGE", payload) : payload;
}

std::string Gpg1Engine::EncryptFile(const MessageJob& job, const std::string& source,
                                    bool signedPayload) {
  GpgRun run;
  run.Pubring = PublicRing();
  run.Secring = SecretRing();
  AddPgp2Options(run.Args,
                 AllVersion3(job.Recipients) && (!signedPayload || job.Signer->IsVersion3()));
  if (signedPayload) {
    run.Args.push_back("--no-literal");
  } else {
    if (job.TextMode) run.Args.push_back("--textmode");
    run.Args.insert(run.Args.end(), {"--set-filename", job.LiteralName});
  }
  // The recipients have been judged (and, where not valid, accepted by the user): gpg1
  // takes them as they are, with no trustdb to check (which would rewrite the ring).
  // Expired, revoked and disabled keys were refused before; gpg1 refuses them too.
  run.Args.insert(run.Args.end(), {"--trust-model", "always"});
  for (const Key* k : job.Recipients) {
    run.Args.insert(run.Args.end(), {"--recipient", k->Fingerprint});
  }
  std::string enc = gpg_.Scratch("encrypted.pgp");
  run.Args.insert(run.Args.end(), {"--encrypt", "-o", enc, source});
  GpgResult r = gpg_.Run(run);
  if (r.Has("INV_RECP")) {
    throw PgpFailure{RsaEncryptError, "Encryption error: a recipient's key cannot encrypt."};
  }
  if (r.ExitCode != 0 || !r.Has("END_ENCRYPTION") || !FileExists(enc)) {
    throw PgpFailure{EncryptionError, "Encryption error"};
  }
  return enc;
}

std::string Gpg1Engine::MakeMessageFile(const MessageJob& job) {
  if (job.InputFile.empty()) return Engine::MakeMessageFile(job);
  if (!ReadsInputFile(job.TextMode, job.Signer != nullptr) || job.Recipients.empty()) {
    MessageJob read = job;  // not one gpg1 reads in place: the message is read here
    read.Text = ReadFile(job.InputFile);
    read.InputFile.clear();
    return Engine::MakeMessageFile(read);
  }
  const std::string enc = EncryptFile(job, job.InputFile, false);
  if (!job.Armor) return enc;
  std::string made = GetSession().Scratch("result");
  WriteScratchFile(made, Armor("MESSAGE", ReadFile(enc)));
  return made;
}

GpgResult Gpg1Engine::Decrypt(const std::string& in, const std::string& plain,
                              bool& badPassphrase) {
  GpgRun run;
  run.Pubring = PublicRing();
  run.Secring = SecretRing();
  run.Args = {"--decrypt", "-o", plain, in};
  return RunWithPassPhrase(run, badPassphrase);
}

}  // namespace wx::pgp
