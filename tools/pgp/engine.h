// The seam between the PGP 2.6 commands and the program that does the cryptography:
// gpg1 on PGP 2.x keyrings (Gpg1Engine) or GnuPG 2 on a GnuPG home (Gnupg2Engine). The
// commands (messages.cpp, key_commands.cpp) are written once on top of it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_runner.h"
#include "keys.h"
#include "session.h"

namespace wx::pgp {

// What a signed and/or encrypted message is made of.
struct MessageJob {
  std::string Text;         // the message as read (empty when InputFile is set)
  // A file of this run that gpg may read the message from in place of Text (a link to
  // the message file); empty: Text is the message.
  std::string InputFile;
  bool TextMode = false;    // -t
  bool Clear = false;       // a clear signature
  bool Armor = false;       // radix-64 armor
  std::string LiteralName;  // the name the literal packet gives the message
  const Key* Signer = nullptr;
  std::vector<const Key*> Recipients;
  bool AcceptedNotValid = false;  // the user said yes to a recipient that is not valid
};

class Engine {
 public:
  // The engine works on env's keyrings: the session's own, or, beside a keybox, the PGP
  // 2.x rings.
  explicit Engine(Session& s) : s_(s), env_(s.Env()) {}
  Engine(Session& s, PgpEnv env) : s_(s), env_(std::move(env)) {}
  virtual ~Engine() = default;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Session& GetSession() { return s_; }
  const CommandLine& Cmd() const { return s_.Cmd(); }
  const PgpEnv& Env() const { return env_; }
  PgpEnv& MutableEnv() { return env_; }

  virtual std::vector<Key> List(KeyListing what) = 0;
  std::vector<Key> PublicKeys() { return List(KeyListing::Public); }
  std::vector<Key> SecretKeys() { return List(KeyListing::Secret); }
  // Just the keys the gpg patterns name (a key ID as "0x" and 16 digits names the key
  // with that primary or subkey); none when no key matches.
  virtual std::vector<Key> ListOnly(KeyListing what, const std::vector<std::string>& patterns) {
    (void)patterns;
    return List(what);
  }

  // The key's validity letter (see Key::Validity), as this engine's keyrings judge it.
  virtual char Validity(const Key& k) { return k.Validity; }

  // Where the secret keys are, for "not found in ..." texts.
  virtual std::string SecretKeysPlace() const = 0;
  // Throws when a keyring the operation needs is not there.
  virtual void NeedKeyrings(bool publicRing, bool secretRing) = 0;
  // A keyring named on the command line of a key command, in place of PubRing.
  virtual void UseKeyring(const std::string& path) = 0;
  // Whether an armored message must carry a good checksum line (PGP 2.x always wrote one).
  virtual bool StrictArmor() const = 0;

  // The signed and/or encrypted message, armored when asked; throws PgpFailure.
  virtual std::string MakeMessage(const MessageJob& job) = 0;
  // The same in a file of this run's scratch directory, its name returned.
  virtual std::string MakeMessageFile(const MessageJob& job);
  // Whether the engine reads job.InputFile for a message made as asked (text mode -t, a
  // signature); else it needs job.Text.
  virtual bool ReadsInputFile(bool textMode, bool sign) const {
    (void)textMode;
    (void)sign;
    return false;
  }
  // Decrypts and/or checks the message in file in, writing the plaintext to plain;
  // badPassphrase tells that every pass phrase given was wrong.
  virtual GpgResult Decrypt(const std::string& in, const std::string& plain,
                            bool& badPassphrase) = 0;

  // The key commands' work. Each changes the keyrings (gpg1: copies of them, which
  // Commit puts in place once the command has checked them; GnuPG 2: the home itself).
  // Whether a public key can go while its secret key stays (GnuPG 2 keeps none apart).
  virtual bool KeepsPublicWithoutSecret() const = 0;
  virtual GpgResult DeleteKey(const Key& key, bool withSecret) = 0;
  // -kg: the key types this engine makes (throws when it cannot make one here), the
  // note shown with them, and the key made: its fingerprint (throws PgpFailure).
  virtual std::vector<std::string> KeyTypes() = 0;
  virtual std::string KeyTypesNote() const = 0;
  virtual std::string MakeKey(size_t type, const std::string& userId, const Secret& pass) = 0;
  virtual GpgResult CertifyKey(const Key& key, const Key& signer, bool& badPassphrase) = 0;
  virtual GpgResult AddUserId(const Key& key, const std::string& userId, bool& badPassphrase) = 0;
  // Asks for the current pass phrase when gpg wants it, then calls askNew for the new one.
  virtual bool ChangePassPhrase(const Key& key, const std::function<void(Secret&)>& askNew) = 0;
  // gpg's --edit-key on key, its questions answered by dialogue.
  virtual GpgResult EditKey(const Key& key, const Converser& dialogue) = 0;
  // The keys keyData holds, as gpg would import them; ImportKeys then imports those of
  // them with the given fingerprints.
  virtual std::vector<Key> KeysOffered(const std::string& keyData) = 0;
  virtual GpgResult ImportKeys(const std::vector<std::string>& fingerprints) = 0;
  virtual void Commit() = 0;

 private:
  Session& s_;
  PgpEnv env_;
};

// The engine that the keyring of this command line chooses: GnuPG 2 for a keybox, gpg1
// otherwise.
std::unique_ptr<Engine> MakeEngine(Session& s);

// "GnuPG 2" or "GnuPG 1.4": the engine this command line's keyring chooses; both when
// the PGP 2.x rings sit beside the keybox.
const char* EngineName(const CommandLine& c);

class EngineSet;

// The commands, written once on top of the engines of the run: each goes to the engine
// that can do it.
int DoMessage(EngineSet& set);         // -s, -e, -se
int DoCheckOrDecrypt(EngineSet& set);  // a file alone
int DoKeyCommand(EngineSet& set);      // -k...
// Key blocks: each key goes to the ring of its kind.
int AddKeys(EngineSet& set, const std::string& keyData, const std::string& source);

}  // namespace wx::pgp
