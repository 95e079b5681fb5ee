// The engine on gpg1 and PGP 2.x keyrings. gpg1 reads the keyrings in place (without
// locks, its trustdb the scratch home's), and changes only copies of them in the scratch
// home; a change is checked for lost keys on the copies and only then put in place, the
// old keyring kept as .bak.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine.h"
#include "gpg.h"

namespace wx::pgp {

class Gpg1Engine : public Engine {
 public:
  explicit Gpg1Engine(Session& s);
  // On the rings env names (the PGP 2.x rings beside a keybox).
  Gpg1Engine(Session& s, PgpEnv env);
  ~Gpg1Engine() override;
  Gpg1Engine(const Gpg1Engine&) = delete;
  Gpg1Engine& operator=(const Gpg1Engine&) = delete;

  Gpg& Runner() { return gpg_; }

  std::vector<Key> List(KeyListing what) override;
  std::vector<Key> ListOnly(KeyListing what, const std::vector<std::string>& patterns) override;
  // As PGP 2.6 judged it: the user's own keys (those of the secret ring) are valid; so is
  // a key with a user ID whose trust packet says its legitimacy is complete, or that one
  // of the user's own keys has certified.
  char Validity(const Key& k) override;
  std::string SecretKeysPlace() const override;
  void NeedKeyrings(bool publicRing, bool secretRing) override;
  void UseKeyring(const std::string& path) override;
  bool StrictArmor() const override { return true; }  // PGP 2.x always wrote the CRC

  // PGP 2.x messages: a detached version-3 signature and our own packet order, which
  // gpg1 cannot make by itself.
  std::string MakeMessage(const MessageJob& job) override;
  // A message encrypted in binary mode, unsigned, gpg1 reads where it is (the signed one
  // takes our literal packet, and text mode our canonical text); unarmored, its result is
  // gpg1's output file.
  std::string MakeMessageFile(const MessageJob& job) override;
  bool ReadsInputFile(bool textMode, bool sign) const override { return !textMode && !sign; }
  GpgResult Decrypt(const std::string& in, const std::string& plain, bool& badPassphrase) override;

  // Key work on the copies, over gpg1's command channel (version-3 signatures and IDEA
  // protection for version-3 keys); Commit installs the copies that changed.
  bool KeepsPublicWithoutSecret() const override { return true; }
  GpgResult DeleteKey(const Key& key, bool withSecret) override;
  // RSA keys of version 4 (gpg1 makes no version-3 keys), from a parameter file.
  std::vector<std::string> KeyTypes() override;
  std::string KeyTypesNote() const override;
  std::string MakeKey(size_t type, const std::string& userId, const Secret& pass) override;
  GpgResult CertifyKey(const Key& key, const Key& signer, bool& badPassphrase) override;
  GpgResult AddUserId(const Key& key, const std::string& userId, bool& badPassphrase) override;
  // gpg1 says which pass phrase it wants (current or new) only on its status channel.
  bool ChangePassPhrase(const Key& key, const std::function<void(Secret&)>& askNew) override;
  GpgResult EditKey(const Key& key, const Converser& dialogue) override;
  // Imported into a keyring of their own first, and listed from there.
  std::vector<Key> KeysOffered(const std::string& keyData) override;
  GpgResult ImportKeys(const std::vector<std::string>& fingerprints) override;
  void Commit() override;

  // The keyrings gpg1 reads: the copy once this run has made one, else the keyring in
  // place (checked once: a missing one counts as empty).
  const std::string& PublicRing();
  const std::string& SecretRing();
  // Checks a keyring (a missing one counts as empty) and copies it into the scratch home,
  // for gpg1 to change.
  const std::string& PublicCopy();
  const std::string& SecretCopy();

  // Runs gpg1, giving the pass phrase (-z, PGPPASS, or asked) when a secret key needs
  // one, up to three tries. Sets badPassphrase when it was wrong every time.
  GpgResult RunWithPassPhrase(GpgRun run, bool& badPassphrase);

  // Puts a checked copy in place of a keyring: the old one becomes name.bak, the new one
  // is renamed over it, so there is never a moment without a whole keyring.
  void InstallKeyring(const std::string& copy, const std::string& target);

 private:
  // Throws when the keyring at path is no regular file or is damaged, or (required) is
  // not there. Every packet header is read (from readAs, the ring as opened, when given),
  // the file never held whole.
  static void CheckRing(const std::string& path, bool required, const std::string& readAs = "");
  // Throws the damage a pass over the keyring at path found (error empty: none).
  static void RefuseDamage(const std::string& path, const std::string& error, uint64_t offset);
  // gpg1 encrypting source (a signed payload: our packets, no literal packet of its
  // own) to the job's recipients; the name of its output file.
  std::string EncryptFile(const MessageJob& job, const std::string& source, bool signedPayload);
  // The keyring as gpg1 is given it (refused when it is no regular file), or an empty
  // one in the scratch home when it is not there. Opened here, it is /proc/self/fd/N of
  // the descriptor fd (which the child inherits): the ring checked is the ring gpg1
  // reads, even once another file (a FIFO) has taken its name.
  std::string RingPath(const std::string& path, const std::string& emptyName, int& fd);
  std::string CopyRing(const std::string& path, const std::string& name, bool required);

  // PGP 2.6's judgement of one key, from the ring's trust packets and, where one of the
  // own keys is named as a signer, gpg1's check of that signature.
  char Judge(const Key& k);
  // The key IDs of the user's own keys (those of the secret ring).
  const std::set<std::string>& OwnKeyIds();
  // Whether a signature of one of the own keys (IDs in own) that verifies certifies k.
  bool CertifiedByOwnKey(const Key& k, const std::set<std::string>& own);
  // Forgets what was judged, once a keyring has changed.
  void Forget();
  // gpg1 on the copies with its questions answered by answer.
  GpgResult Converse(std::vector<std::string> args, const Converser& answer);
  // An empty secret ring: what gpg1 is shown when it must not see the secret keys.
  std::string EmptySecretRing();

  Gpg gpg_;
  std::string pubCopy_, secCopy_;
  std::string pubRing_, secRing_;  // in place
  int pubFd_ = -1, secFd_ = -1;    // their descriptors, once opened
  bool pubChecked_ = false;        // pubRing_ has been read whole and found sound
  std::string namedRing_;          // the keys ListOnly picked out of the ring last
  std::set<std::string> namedKeys_;  // the fingerprints gpg1 listed from it
  std::string staging_;  // the keys -ka offers, as gpg1 imported them
  std::map<std::string, char> validity_;  // by fingerprint, of the keys judged so far
  std::optional<std::set<std::string>> own_;
  std::optional<std::vector<Key>> secretKeys_;  // the secret ring's listing, once made
};

}  // namespace wx::pgp
