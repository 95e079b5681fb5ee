// The key commands' work on gpg1: every change is made on the keyring copies in the
// scratch home, checked by the command, and only then put in place by Commit. (What only
// reads the rings reads them in place.)
#include <unistd.h>

#include "exit_codes.h"
#include "gpg1_engine.h"
#include "pgp_env.h"
#include "terminal_io.h"

namespace wx::pgp {
namespace {

// gpg1 builds a user ID from a name and an address; a PGP user ID "Name <address>" is
// split back into those two.
void SplitUserId(const std::string& uid, std::string& name, std::string& email) {
  size_t lt = uid.rfind(" <");
  if (lt != std::string::npos && !uid.empty() && uid.back() == '>') {
    name = uid.substr(0, lt);
    email = uid.substr(lt + 2, uid.size() - lt - 3);
  } else {
    name = uid;
    email.clear();
  }
}

// Protection and signatures a PGP 2.x program can still read: IDEA, MD5, version 3.
void AddVersion3Options(std::vector<std::string>& args, const Key& key) {
  if (!key.IsVersion3()) return;
  args.insert(args.end(), {"--force-v3-sigs", "--s2k-cipher-algo", "IDEA", "--s2k-digest-algo",
                           "MD5", "--s2k-mode", "0", "--simple-sk-checksum"});
}

}  // namespace

std::string Gpg1Engine::EmptySecretRing() {
  std::string path = gpg_.Scratch("no-secret.pgp");
  if (!FileExists(path)) WriteScratchFile(path, "");
  return path;
}

GpgResult Gpg1Engine::Converse(std::vector<std::string> args, const Converser& answer) {
  GpgRun run;
  run.Pubring = PublicCopy();
  run.Secring = SecretCopy();
  run.Args = std::move(args);
  run.Converse = answer;
  GpgResult r = gpg_.Run(run);
  Forget();
  return r;
}

GpgResult Gpg1Engine::DeleteKey(const Key& key, bool withSecret) {
  // gpg1 refuses to drop a public key whose secret key it can see; the secret ring is
  // hidden from it unless that goes too.
  GpgRun run;
  run.Pubring = PublicCopy();
  run.Secring = withSecret ? SecretCopy() : EmptySecretRing();
  run.Args = {withSecret ? "--delete-secret-and-public-key" : "--delete-key", key.Fingerprint};
  Forget();
  return gpg_.Run(run);
}

std::vector<std::string> Gpg1Engine::KeyTypes() {
  return {"RSA 2048 bits (the default)", "RSA 3072 bits", "RSA 4096 bits"};
}

std::string Gpg1Engine::KeyTypesNote() const {
  return "NOTE: the new key is made by GnuPG 1.4 and is an OpenPGP version-4 key.\n"
         "PGP 2.x users cannot read it: they can neither encrypt to it nor check its\n"
         "signatures. Keep your version-3 RSA key for mail to PGP 2.x users.\n";
}

std::string Gpg1Engine::MakeKey(size_t type, const std::string& userId, const Secret& pass) {
  static const char* const bitCounts[] = {"2048", "3072", "4096"};
  std::string name, email;
  SplitUserId(userId, name, email);
  // The parameters hold no secret: the pass phrase goes on its own pipe.
  std::string params =
      std::string("%ask-passphrase\nKey-Type: RSA\nKey-Length: ") + bitCounts[type] +
      "\nKey-Usage: sign\nSubkey-Type: RSA\nSubkey-Length: " + bitCounts[type] +
      "\nSubkey-Usage: encrypt\nName-Real: " + name + "\n" +
      (email.empty() ? "" : "Name-Email: " + email + "\n") + "Expire-Date: 0\n%commit\n";
  std::string path = gpg_.Scratch("keygen.txt");
  unlink(path.c_str());
  WriteScratchFile(path, params);
  GpgRun run;
  run.Pubring = PublicCopy();
  run.Secring = SecretCopy();
  run.Passphrase = &pass;
  run.Args = {"--allow-freeform-uid", "--gen-key", path};
  GpgResult r = gpg_.Run(run);
  Forget();
  std::string created = r.Arg("KEY_CREATED").value_or("");
  if (r.ExitCode != 0 || created.find(' ') == std::string::npos) {
    throw PgpFailure{KeyGenerationError, "Key generation failed; the keyrings are unchanged."};
  }
  return created.substr(created.find(' ') + 1);
}

GpgResult Gpg1Engine::CertifyKey(const Key& key, const Key& signer, bool& badPassphrase) {
  std::vector<std::string> args = {"--local-user", signer.Keyid + "!"};
  if (key.IsVersion3() && signer.IsVersion3()) args.push_back("--force-v3-sigs");
  args.insert(args.end(), {"--sign-key", key.Fingerprint});
  int asked = 0;
  Secret pass;
  badPassphrase = false;
  GpgResult r = Converse(args, [&](const std::string& q) -> std::optional<Answer> {
    // The user has said yes to the key as shown, with all its user IDs.
    if (q == "GET_BOOL keyedit.sign_all.okay") return std::string("y");
    if (q.starts_with("GET_BOOL sign_uid.")) return std::string("y");
    if (q == "GET_LINE keyedit.prompt") return std::string("save");
    if (q == "GET_HIDDEN passphrase.enter") {
      if (++asked > 3) {
        badPassphrase = true;
        return std::nullopt;
      }
      if (asked > 1) Say("\nError:  Bad pass phrase.\n");
      GetSession().PassPhraseFor(signer.FirstUserId(), SecretKeyOf(signer), asked > 1, pass);
      return pass;
    }
    return q.starts_with("GET_") ? std::nullopt : std::optional<Answer>("");
  });
  pass.Wipe();
  return r;
}

GpgResult Gpg1Engine::AddUserId(const Key& key, const std::string& userId, bool& badPassphrase) {
  std::string name, email;
  SplitUserId(userId, name, email);
  std::vector<std::string> args = {"--allow-freeform-uid"};
  AddVersion3Options(args, key);
  args.insert(args.end(), {"--edit-key", key.Fingerprint});
  std::vector<std::string> commands = {"adduid", "save"};
  size_t next = 0;
  int asked = 0;
  Secret pass;
  badPassphrase = false;
  GpgResult r = Converse(args, [&](const std::string& q) -> std::optional<Answer> {
    if (q == "GET_LINE keyedit.prompt") {
      if (next >= commands.size()) return std::nullopt;
      return commands[next++];
    }
    if (q == "GET_LINE keygen.name") return name;
    if (q == "GET_LINE keygen.email") return email;
    if (q == "GET_LINE keygen.comment") return std::string();
    if (q == "GET_LINE keygen.userid.cmd") return std::string("O");
    if (q == "GET_BOOL keyedit.save.okay") return std::string("y");
    if (q == "GET_HIDDEN passphrase.enter") {
      if (++asked > 3) {
        badPassphrase = true;
        return std::nullopt;
      }
      if (asked > 1) Say("\nError:  Bad pass phrase.\n");
      GetSession().PassPhraseFor(key.FirstUserId(), SecretKeyOf(key), asked > 1, pass);
      return pass;
    }
    return std::nullopt;  // a question this dialogue does not know: gpg1 gives up
  });
  pass.Wipe();
  return r;
}

bool Gpg1Engine::ChangePassPhrase(const Key& key, const std::function<void(Secret&)>& askNew) {
  std::vector<std::string> args;
  AddVersion3Options(args, key);
  args.insert(args.end(), {"--edit-key", key.Fingerprint});
  std::vector<std::string> commands = {"passwd", "save"};
  size_t next = 0;
  int oldAsked = 0;
  bool newWanted = false, haveNew = false;
  Secret oldPass, newPass;
  GpgResult r = Converse(args, [&](const std::string& q) -> std::optional<Answer> {
    // gpg1 tells which pass phrase it wants next only on its status channel.
    if (q.starts_with("NEED_PASSPHRASE_SYM")) newWanted = true;
    if (q.starts_with("NEED_PASSPHRASE ")) newWanted = false;
    if (q == "GET_LINE keyedit.prompt") {
      if (next >= commands.size()) return std::nullopt;
      return commands[next++];
    }
    if (q == "GET_BOOL keyedit.save.okay" || q == "GET_BOOL change_passwd.empty.okay") {
      return std::string("y");
    }
    if (q == "GET_HIDDEN passphrase.enter") {
      if (newWanted) {
        if (!haveNew) askNew(newPass);
        haveNew = true;
        return newPass;
      }
      if (++oldAsked > 3) return std::nullopt;
      if (oldAsked > 1) Say("\nError:  Bad pass phrase.\n");
      GetSession().PassPhraseFor(key.FirstUserId(), SecretKeyOf(key), oldAsked > 1, oldPass,
                                 "Enter your current pass phrase: ");
      return oldPass;
    }
    return std::nullopt;
  });
  return r.ExitCode == 0 && haveNew;
}

GpgResult Gpg1Engine::EditKey(const Key& key, const Converser& dialogue) {
  return Converse({"--edit-key", key.Fingerprint},
                  [&](const std::string& q) -> std::optional<Answer> {
                    if (std::optional<Answer> reply = dialogue(q)) return reply;
                    return q.starts_with("GET_") ? std::nullopt : std::optional<Answer>("");
                  });
}

std::vector<Key> Gpg1Engine::KeysOffered(const std::string& keyData) {
  // Imported into a keyring of their own first: what gpg1 makes of them is what is shown.
  std::string offered = gpg_.Scratch("offered.pgp");
  staging_ = gpg_.Scratch("staging.pgp");
  unlink(offered.c_str());
  unlink(staging_.c_str());
  WriteScratchFile(offered, keyData);
  WriteScratchFile(staging_, "");
  GpgRun import;
  import.Pubring = staging_;
  import.Secring = EmptySecretRing();
  import.Args = {"--import", offered};
  gpg_.Run(import);
  return ListKeys(gpg_, staging_, EmptySecretRing(), KeyListing::Public);
}

GpgResult Gpg1Engine::ImportKeys(const std::vector<std::string>& fingerprints) {
  std::string chosen = gpg_.Scratch("chosen.pgp");
  unlink(chosen.c_str());
  GpgRun exp;
  exp.Pubring = staging_;
  exp.Secring = EmptySecretRing();
  exp.Args = {"-o", chosen, "--export"};
  exp.Args.insert(exp.Args.end(), fingerprints.begin(), fingerprints.end());
  GpgResult er = gpg_.Run(exp);
  if (er.ExitCode != 0 || !FileExists(chosen)) {
    throw PgpFailure{KeyAddError, "Could not add the keys."};
  }
  GpgRun add;
  add.Pubring = PublicCopy();
  add.Secring = EmptySecretRing();
  add.Args = {"--import", chosen};
  Forget();
  return gpg_.Run(add);
}

void Gpg1Engine::Commit() {
  // Only a ring that gpg1 was given a copy of can have changed.
  for (auto [copy, target] : {std::pair{&pubCopy_, &Env().Pubring}, {&secCopy_, &Env().Secring}}) {
    if (copy->empty()) continue;
    std::string old = FileExists(*target) ? ReadFile(*target) : "";
    if (ReadFile(*copy) != old) InstallKeyring(*copy, *target);
  }
}

}  // namespace wx::pgp
