// wendax-pgp's second engine: the same PGP 2.6 command line carried out by GnuPG 2
// (`gpg`) on a GnuPG home, for the keys of today (Ed25519, Cv25519, NIST and brainpool
// curves, RSA of any size). It is chosen when the public keyring named in config.txt
// (or by +pubring=) is a GnuPG 2 keybox; that file's directory is the GnuPG home.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine.h"
#include "gpg2_runner.h"

namespace wx::pgp {

// True when the run goes to GnuPG 2: the public keyring is a keybox, or is named as one
// (*.kbx: a keybox cut short is told as such, not taken for a PGP 2.x keyring).
bool UsesGnupg2(const PgpEnv& env);

// The longest pass phrase gpg 2's agent takes through loopback (longer ones fail with
// "Too much data for IPC layer").
inline constexpr size_t Gnupg2PassPhraseMax = 255;
// Throws PgpFailure (BadArguments) for a pass phrase longer than that, naming the limit.
void CheckPassPhraseLength(const Secret& pass);

class Gnupg2Engine : public Engine {
 public:
  explicit Gnupg2Engine(Session& s);

  Gnupg2& Runner() { return gpg_; }

  // Keys as gpg lists them, validity from the home's trustdb.
  std::vector<Key> List(KeyListing what) override;
  std::vector<Key> ListOnly(KeyListing what, const std::vector<std::string>& patterns) override;
  std::string SecretKeysPlace() const override;        // the GnuPG home
  void NeedKeyrings(bool, bool) override {}            // the keybox is there: it chose this engine
  void UseKeyring(const std::string& path) override;   // only the keybox itself
  bool StrictArmor() const override { return false; }  // gpg 2.4 and sq may write no CRC

  // Messages as gpg makes them (OpenPGP, not PGP 2.x packet order).
  std::string MakeMessage(const MessageJob& job) override;
  // gpg writes the result into the scratch directory, and reads the message where it is.
  std::string MakeMessageFile(const MessageJob& job) override;
  bool ReadsInputFile(bool, bool) const override { return true; }
  GpgResult Decrypt(const std::string& in, const std::string& plain, bool& badPassphrase) override;

  // Key work with gpg's --quick-* commands, in place.
  bool KeepsPublicWithoutSecret() const override { return false; }
  GpgResult DeleteKey(const Key& key, bool withSecret) override;
  // Ed25519 + Cv25519, or RSA; a generation interrupted leaves no key material.
  std::vector<std::string> KeyTypes() override;
  std::string KeyTypesNote() const override;
  std::string MakeKey(size_t type, const std::string& userId, const Secret& pass) override;
  GpgResult CertifyKey(const Key& key, const Key& signer, bool& badPassphrase) override;
  GpgResult AddUserId(const Key& key, const std::string& userId, bool& badPassphrase) override;
  // The agent asks for the current pass phrase even when it has it cached.
  bool ChangePassPhrase(const Key& key, const std::function<void(Secret&)>& askNew) override;
  GpgResult EditKey(const Key& key, const Converser& dialogue) override;
  // Each key of the data listed alone by --import-options show-only.
  std::vector<Key> KeysOffered(const std::string& keyData) override;
  GpgResult ImportKeys(const std::vector<std::string>& fingerprints) override;
  void Commit() override {}  // gpg changed the home in place

  // Runs gpg; when gpg asks for a pass phrase (GET_HIDDEN passphrase.enter: the agent
  // does not have it cached) it is taken from -z / PGPPASS or asked on the terminal. A
  // wrong one is asked again, up to three times in all; badPassphrase tells that every
  // one was wrong. answer handles gpg's other questions.
  GpgResult RunWithPassPhrase(std::vector<std::string> args, bool& badPassphrase,
                              const Converser& answer = nullptr, bool batch = true);

 private:
  // Removes what an interrupted key generation left: the key fpr when gpg stored it;
  // else, when gpg ended early (gpgGone), the secret key the agent went on to store,
  // the one whose keygrip is not in before.
  void RemoveHalfMadeKey(const std::string& fpr, const std::set<std::string>& before, bool gpgGone);
  // Throws for a home gpg-agent cannot start in (read-only).
  void NeedWritableHome();
  // Throws unless gpg can change the keybox: the home writable, the keybox no link.
  void NeedKeyboxToWrite();

  Gnupg2 gpg_;
  std::map<std::string, std::string> offered_;  // the key blocks -ka offers, by fingerprint
};

}  // namespace wx::pgp
