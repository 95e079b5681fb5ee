// The key commands' work on GnuPG 2. gpg changes the keybox and the agent's secret keys in
// place (it locks them itself), with its --quick-* commands or its command channel; the
// command checks the result by listing the keys again.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "colon_listing.h"
#include "exit_codes.h"
#include "gpg2_engine.h"
#include "key_listing.h"
#include "openpgp/packet_walk.h"
#include "pgp_env.h"
#include "terminal_io.h"

namespace wx::pgp {
namespace {

constexpr int BadPassphraseCode = 11;  // GPG_ERR_BAD_PASSPHRASE

// The keys in data, one block of packets per key, each starting at its public key packet.
std::vector<std::string> SplitKeys(const std::string& data) {
  std::vector<std::string> blocks;
  PacketWalk walk = WalkPackets(data);
  std::vector<size_t> starts;
  for (const Packet& p : walk.Packets) {
    if (p.Type == PublicKeyPacket) starts.push_back(p.Offset);
  }
  for (size_t i = 0; i < starts.size(); ++i) {
    size_t end = i + 1 < starts.size() ? starts[i + 1] : data.size();
    blocks.push_back(data.substr(starts[i], end - starts[i]));
  }
  return blocks;
}

// The keygrips of the secret keys the agent of home holds.
std::set<std::string> Keygrips(const std::string& home) {
  std::set<std::string> grips;
  if (DIR* d = opendir((home + "/private-keys-v1.d").c_str())) {
    while (const dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name.size() == 44 && name.compare(40, 4, ".key") == 0) grips.insert(name.substr(0, 40));
    }
    closedir(d);
  }
  return grips;
}

}  // namespace

void Gnupg2Engine::RemoveHalfMadeKey(const std::string& fpr, const std::set<std::string>& before,
                                     bool gpgGone) {
  if (!fpr.empty()) {
    // gpg stored the key: it goes again, public and secret parts.
    GpgResult r = gpg_.Run({"--delete-secret-and-public-key", fpr}, nullptr, true, true);
    if (r.ExitCode == 0) return;
    throw PgpFailure{KeyGenerationError, "The key " + fpr +
                                             " was made but could not be removed again: remove "
                                             "it with gpg --delete-secret-and-public-key " +
                                             fpr};
  }
  if (!gpgGone) return;
  // gpg ended while gpg-agent was making the secret key: the agent finishes it and stores
  // it with no public key to go with it. Wait for it, and remove it.
  Say("\nWaiting for gpg-agent to finish the secret key it was making, to remove it...\n");
  std::set<std::string> orphans;
  for (int i = 0; i < 120 && orphans.empty(); ++i) {
    for (const std::string& g : Keygrips(gpg_.Home())) {
      if (!before.count(g)) orphans.insert(g);
    }
    if (orphans.empty()) usleep(500 * 1000);
  }
  if (orphans.empty()) {
    Say("gpg-agent stored no new secret key within a minute; should one appear in '" + gpg_.Home() +
        "/private-keys-v1.d' that no key of the keybox uses, it is the one "
        "this run was making.\n");
    return;
  }
  for (const std::string& grip : orphans) {
    ChildRun del;
    del.Name = "gpg-connect-agent";
    del.Args = {"gpg-connect-agent", "--homedir", gpg_.Home(), "DELETE_KEY --force " + grip,
                "/bye"};
    del.FinishOnInterrupt = true;
    del.MissingCode = KeyGenerationError;
    del.MissingText = "gpg-connect-agent cannot be run to remove the secret key " + grip + ".";
    GpgResult r = RunChild(del);
    if (r.Out.find("OK") == std::string::npos || Keygrips(gpg_.Home()).count(grip)) {
      throw PgpFailure{KeyGenerationError, "gpg-agent stored the secret key with keygrip " + grip +
                                               " in '" + gpg_.Home() +
                                               "/private-keys-v1.d' and it could not be removed."};
    }
    Say("Secret key " + grip + " removed.\n");
  }
}

GpgResult Gnupg2Engine::DeleteKey(const Key& key, bool withSecret) {
  NeedKeyboxToWrite();
  return gpg_.Run(
      {withSecret ? "--delete-secret-and-public-key" : "--delete-key", key.Fingerprint});
}

std::vector<std::string> Gnupg2Engine::KeyTypes() {
  NeedKeyboxToWrite();
  return {"Ed25519 to sign, Cv25519 to encrypt (elliptic curves; the default)", "RSA 3072 bits",
          "RSA 4096 bits"};
}

std::string Gnupg2Engine::KeyTypesNote() const {
  return "NOTE: PGP 2.x users cannot read any of these keys: keep your version-3 RSA key\n"
         "for mail to them.\n";
}

std::string Gnupg2Engine::MakeKey(size_t type, const std::string& userId, const Secret& pass) {
  CheckPassPhraseLength(pass);
  const std::string primary = type == 0 ? "ed25519" : type == 1 ? "rsa3072" : "rsa4096";
  const std::string subkey = type == 0 ? "cv25519" : primary;
  const std::string& uid = userId;
  auto answer = [&](const std::string& q) -> std::optional<Answer> {
    if (q == "GET_HIDDEN passphrase.enter") return Answer(pass);
    return std::nullopt;
  };
  Say("\nGenerating the key...\n");
  // Interrupted, gpg finishes what the agent is making, and the key goes again: nothing
  // of it stays. gpg itself ended (a signal to it), the agent's orphan is waited for.
  const std::set<std::string> before = Keygrips(gpg_.Home());
  std::string fpr;
  GpgResult r, sub;
  try {
    r = gpg_.Run({"--quick-gen-key", uid, primary, "default", "never"}, answer, true, true);
    if (auto created = r.Arg("KEY_CREATED")) fpr = created->substr(created->find(' ') + 1);
    if (r.ExitCode == 0 && !fpr.empty() && !Interrupted()) {
      sub = gpg_.Run({"--quick-add-key", fpr, subkey, "encr", "never"}, answer, true, true);
    }
  } catch (const PgpFailure& f) {
    RemoveHalfMadeKey(fpr, before, true);
    throw PgpFailure{f.Code, f.Text + "\nNo key was made."};
  }
  if (Interrupted()) {
    RemoveHalfMadeKey(fpr, before, false);
    throw PgpFailure{InterruptedByUser, "Stopped at the user's request; no key was made."};
  }
  if (r.ExitCode != 0 || fpr.empty()) {
    throw PgpFailure{KeyGenerationError, "Key generation failed; the keyring is unchanged."};
  }
  if (sub.ExitCode != 0 || !sub.Has("KEY_CREATED")) {
    throw PgpFailure{KeyGenerationError,
                     "The key " + fpr + " was made, but not its encryption subkey."};
  }
  return fpr;
}

GpgResult Gnupg2Engine::CertifyKey(const Key& key, const Key& signer, bool& badPassphrase) {
  NeedKeyboxToWrite();
  return RunWithPassPhrase(
      {"--local-user", signer.Fingerprint + "!", "--quick-sign-key", key.Fingerprint},
      badPassphrase);
}

GpgResult Gnupg2Engine::AddUserId(const Key& key, const std::string& userId, bool& badPassphrase) {
  NeedKeyboxToWrite();
  return RunWithPassPhrase({"--quick-add-uid", key.Fingerprint, userId}, badPassphrase);
}

bool Gnupg2Engine::ChangePassPhrase(const Key& key, const std::function<void(Secret&)>& askNew) {
  NeedWritableHome();
  Secret newPass;
  bool haveNew = false;
  // gpg asks for the current pass phrase first (the agent asks even when it has it
  // cached), then for the new one, which is asked for only then.
  for (int attempt = 0; attempt < 3; ++attempt) {
    int asked = 0;
    Secret oldPass;
    GpgResult r =
        gpg_.Run({"--change-passphrase", key.Fingerprint},
                 [&](const std::string& q) -> std::optional<Answer> {
                   if (q != "GET_HIDDEN passphrase.enter") return std::nullopt;
                   if (++asked > 1) {
                     if (!haveNew) askNew(newPass);
                     haveNew = true;
                     CheckPassPhraseLength(newPass);
                     return Answer(newPass);
                   }
                   GetSession().PassPhraseFor(key.FirstUserId(), SecretKeyOf(key), attempt > 0,
                                              oldPass, "Enter your current pass phrase: ");
                   CheckPassPhraseLength(oldPass);
                   return Answer(oldPass);
                 });
    if (r.ExitCode == 0 && r.Has("SUCCESS keyedit.passwd")) return true;
    if (StatusErrorCode(r) != BadPassphraseCode || Cmd().Batchmode) return false;
    Say("\nError:  Bad pass phrase.\n");
  }
  return false;
}

GpgResult Gnupg2Engine::EditKey(const Key& key, const Converser& dialogue) {
  NeedKeyboxToWrite();
  return gpg_.Run({"--edit-key", key.Fingerprint}, dialogue);
}

std::vector<Key> Gnupg2Engine::KeysOffered(const std::string& keyData) {
  offered_.clear();
  std::vector<Key> keys;
  for (const std::string& block : SplitKeys(keyData)) {
    std::string path = GetSession().Scratch("offered.pgp");
    WriteFileAtomically(path, block);
    // show-only lists the key as gpg would import it, and imports nothing.
    GpgResult shown = gpg_.Run(
        {"--with-colons", "--with-fingerprint", "--import-options", "show-only", "--import", path});
    std::vector<Key> candidates = ParseColonListing(shown.Out, true);
    if (candidates.size() != 1) {
      Say("A key that GnuPG 2 cannot use (a PGP 2.x key, or a damaged one) is skipped.\n");
      continue;
    }
    offered_[candidates.front().Fingerprint] = block;
    keys.push_back(candidates.front());
  }
  return keys;
}

GpgResult Gnupg2Engine::ImportKeys(const std::vector<std::string>& fingerprints) {
  NeedKeyboxToWrite();
  std::string chosen;
  for (const std::string& f : fingerprints) chosen += offered_[f];
  std::string path = GetSession().Scratch("chosen.pgp");
  WriteFileAtomically(path, chosen);
  return gpg_.Run({"--import", path});
}

}  // namespace wx::pgp
