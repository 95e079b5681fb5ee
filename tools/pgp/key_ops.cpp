// Key commands: add, view, check, remove, and the ones gpg1 carries out with the user
// (generate, certify, edit, remove signatures). Every change is made on copies in the
// scratch home, checked for lost keys, and only then put in place.
#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include "armor.h"
#include "exit_codes.h"
#include "packets.h"
#include "pager.h"
#include "session.h"
#include "terminal_io.h"

namespace wx::pgp {
namespace {

std::set<std::string> KeyIds(const std::vector<Key>& keys) {
  std::set<std::string> ids;
  for (const Key& k : keys) ids.insert(k.keyid);
  return ids;
}

// True when every key of before is still in after.
bool KeepsAll(const std::set<std::string>& before, const std::set<std::string>& after,
              const std::string& except = "") {
  for (const std::string& id : before) {
    if (id != except && !after.count(id)) return false;
  }
  return true;
}

std::string KeyListingEntry(const Key& k, bool fingerprint, const char* type = "pub") {
  std::string out = std::string(type) + "  " + KeyLine(k) + "\n";
  if (fingerprint && !k.fingerprint.empty()) {
    out += "          Key fingerprint =  " + PgpFingerprint(k.fingerprint) + "\n";
  }
  for (size_t i = 1; i < k.user_ids.size(); ++i)
    out += std::string(30, ' ') + k.user_ids[i].text + "\n";
  return out;
}

void ShowKey(const Key& k, bool fingerprint) {
  Say(KeyListingEntry(k, fingerprint));
}

const char ListHeader[] = "Type bits/keyID    Date       User ID\n";

const Key* FindKey(const std::vector<Key>& keys, const std::string& wanted) {
  for (const Key& k : keys) {
    if (KeyMatches(k, wanted)) return &k;
  }
  return nullptr;
}

std::string NeedUserId(const CommandLine& c, const char* what) {
  if (c.args.empty())
    throw PgpFailure{BadArguments, std::string("A user ID is required to ") + what + "."};
  // An empty user ID would match every key; it names none.
  if (c.args[0].empty()) throw PgpFailure{KeyDoesNotExist, "Key not found: empty user ID."};
  return c.args[0];
}

int View(Session& s) {
  const CommandLine& c = s.cmd();
  s.UsePublicRing(c.args.size() > 1 ? c.args[1] : s.env().pubring);
  std::vector<Key> keys = s.PublicKeys();
  std::string filter = c.args.empty() ? "" : c.args[0];
  Pager out(c);
  out.Say("\nKey ring: '" + s.env().pubring + "'\n" + ListHeader);
  int count = 0;
  for (const Key& k : keys) {
    if (!filter.empty() && !KeyMatches(k, filter)) continue;
    out.Say(KeyListingEntry(k, c.fingerprints));
    ++count;
  }
  out.Say(std::to_string(count) + " matching key" + (count == 1 ? "" : "s") + " found.\n");
  out.Finish();
  return !filter.empty() && count == 0 ? KeyDoesNotExist : Ok;
}

int Check(Session& s) {
  const CommandLine& c = s.cmd();
  s.UsePublicRing(c.args.size() > 1 ? c.args[1] : s.env().pubring);
  std::vector<Key> keys =
      ListKeys(s.gpg(), s.PublicCopy(), s.SecretCopy(), KeyListing::CheckSignatures);
  std::string filter = c.args.empty() ? "" : c.args[0];
  Pager out(c);
  out.Say("\nKey ring: '" + s.env().pubring + "'\n" + ListHeader);
  int count = 0, bad = 0;
  for (const Key& k : keys) {
    if (!filter.empty() && !KeyMatches(k, filter)) continue;
    ++count;
    out.Say("pub  " + KeyLine(k) + "\n");
    for (size_t i = 0; i < k.user_ids.size(); ++i) {
      if (i) out.Say(std::string(30, ' ') + k.user_ids[i].text + "\n");
      for (const KeySignature& sig : k.user_ids[i].signatures) {
        char mark = sig.check == '!' ? '!' : sig.check == '-' ? '*' : '?';
        if (sig.check == '-') ++bad;
        std::string who = sig.check == '?' ? "(Unknown signator, can't be checked)" : sig.user_id;
        out.Say(std::string("sig") + mark + "      " + sig.keyid.substr(8) + "             " + who +
                "\n");
      }
    }
  }
  out.Say(std::to_string(count) + " matching key" + (count == 1 ? "" : "s") + " found.\n");
  if (bad) out.Say(std::to_string(bad) + " bad signature" + (bad == 1 ? "" : "s") + " found.\n");
  out.Finish();
  if (bad) return KeyCheckError;
  return !filter.empty() && count == 0 ? KeyDoesNotExist : Ok;
}

int Remove(Session& s) {
  const CommandLine& c = s.cmd();
  std::string wanted = NeedUserId(c, "remove a key");
  s.UsePublicRing(c.args.size() > 1 ? c.args[1] : s.env().pubring);
  std::vector<Key> keys = s.PublicKeys();
  const Key* key = FindKey(keys, wanted);
  Say("\nRemoving from key ring: '" + s.env().pubring + "', userid \"" + wanted + "\".\n");
  if (!key)
    throw PgpFailure{KeyDoesNotExist, "Key not found in key ring '" + s.env().pubring + "'."};
  std::string id = key->keyid;
  Say('\n' + KeyDescription(*key));
  if (!AskYesNo(c, "\nAre you sure you want this key removed (y/N)? ", false)) {
    Say("Key not removed.\n");
    return Ok;
  }
  std::vector<Key> secret = s.SecretKeys();
  bool inSecret = KeyIds(secret).count(id) > 0;
  bool removeSecret =
      inSecret && AskYesNo(c,
                            "\nKey or user ID is also present in secret keyring.\n"
                            "Do you also want to remove it from the secret keyring (y/N)? ",
                            false);
  // gpg1 refuses to drop a public key whose secret key it can see; hide the secret ring
  // unless that goes too.
  std::string emptySecret = s.gpg().Scratch("no-secret.pgp");
  std::ofstream(emptySecret, std::ios::binary).flush();
  GpgRun run;
  run.pubring = s.PublicCopy();
  run.secring = removeSecret ? s.SecretCopy() : emptySecret;
  run.args = {removeSecret ? "--delete-secret-and-public-key" : "--delete-key", key->fingerprint};
  GpgResult r = s.gpg().Run(run);
  std::set<std::string> after =
      KeyIds(ListKeys(s.gpg(), s.PublicCopy(), emptySecret, KeyListing::Public));
  if (r.exit_code != 0 || after.count(id) || !KeepsAll(KeyIds(keys), after, id)) {
    throw PgpFailure{KeyRemoveError, "Key removal failed; the keyrings are unchanged."};
  }
  if (removeSecret) {
    std::set<std::string> secAfter = KeyIds(s.SecretKeys());
    if (secAfter.count(id) || !KeepsAll(KeyIds(secret), secAfter, id)) {
      throw PgpFailure{KeyRemoveError, "Key removal failed; the keyrings are unchanged."};
    }
  }
  s.InstallKeyring(s.PublicCopy(), s.env().pubring);
  if (removeSecret) s.InstallKeyring(s.SecretCopy(), s.env().secring);
  Say("\nKey removed from key ring.\n");
  return Ok;
}

// A command that gpg1 carries out in conversation with the user; afterwards both copies
// must still hold every key they held before.
int Interactive(Session& s, std::vector<std::string> args, ExitCode failure, bool mayAdd) {
  std::set<std::string> pubBefore = KeyIds(s.PublicKeys());
  std::set<std::string> secBefore = KeyIds(s.SecretKeys());
  GpgRun run;
  run.pubring = s.PublicCopy();
  run.secring = s.SecretCopy();
  run.args = std::move(args);
  run.interactive = true;
  GpgResult r = s.gpg().Run(run);
  std::set<std::string> pubAfter = KeyIds(s.PublicKeys());
  std::set<std::string> secAfter = KeyIds(s.SecretKeys());
  if (r.exit_code != 0) throw PgpFailure{failure, "gpg1 failed; the keyrings are unchanged."};
  if (!KeepsAll(pubBefore, pubAfter) || !KeepsAll(secBefore, secAfter) ||
      (!mayAdd &&
       (pubAfter.size() != pubBefore.size() || secAfter.size() != secBefore.size()))) {
    throw PgpFailure{failure, "The keyrings came out with keys missing; they are unchanged."};
  }
  std::string oldPub = FileExists(s.env().pubring) ? ReadFile(s.env().pubring) : "";
  std::string oldSec = FileExists(s.env().secring) ? ReadFile(s.env().secring) : "";
  if (ReadFile(s.PublicCopy()) != oldPub) s.InstallKeyring(s.PublicCopy(), s.env().pubring);
  if (ReadFile(s.SecretCopy()) != oldSec) s.InstallKeyring(s.SecretCopy(), s.env().secring);
  return Ok;
}

// A key command that wendax-pgp carries out with gpg1 over its command channel, on the
// copies; afterwards both copies must hold exactly the keys they held before.
int Conversation(Session& s, std::vector<std::string> args, ExitCode failure,
                 std::function<std::optional<Answer>(const std::string&)> answer) {
  std::set<std::string> pubBefore = KeyIds(s.PublicKeys());
  std::set<std::string> secBefore = KeyIds(s.SecretKeys());
  GpgRun run;
  run.pubring = s.PublicCopy();
  run.secring = s.SecretCopy();
  run.args = std::move(args);
  run.converse = std::move(answer);
  GpgResult r = s.gpg().Run(run);
  if (r.exit_code != 0 || KeyIds(s.PublicKeys()) != pubBefore ||
      KeyIds(s.SecretKeys()) != secBefore) {
    throw PgpFailure{failure, "gpg1 failed; the keyrings are unchanged."};
  }
  return Ok;
}

// Puts the changed copies in place.
void Install(Session& s) {
  std::string oldPub = FileExists(s.env().pubring) ? ReadFile(s.env().pubring) : "";
  std::string oldSec = FileExists(s.env().secring) ? ReadFile(s.env().secring) : "";
  if (ReadFile(s.PublicCopy()) != oldPub) s.InstallKeyring(s.PublicCopy(), s.env().pubring);
  if (ReadFile(s.SecretCopy()) != oldSec) s.InstallKeyring(s.SecretCopy(), s.env().secring);
}

int Generate(Session& s) {
  Say("\nNOTE: the new key is made by GnuPG 1.4 and is an OpenPGP version-4 key.\n"
      "PGP 2.x users cannot read it: they can neither encrypt to it nor check its\n"
      "signatures. Keep your version-3 RSA key for mail to PGP 2.x users.\n\n");
  // gpg1 records the new key as ultimately trusted, which needs a trust database.
  return Interactive(s, {"--trust-model", "pgp", "--gen-key"}, KeyGenerationError, true);
}

int Certify(Session& s) {
  const CommandLine& c = s.cmd();
  std::string wanted = NeedUserId(c, "certify a key");
  std::vector<Key> keys = s.PublicKeys();
  const Key* key = FindKey(keys, wanted);
  if (!key)
    throw PgpFailure{KeyDoesNotExist, "Key not found in key ring '" + s.env().pubring + "'."};
  std::vector<Key> secret = s.SecretKeys();
  std::string who = c.user ? *c.user : s.env().myname;
  const Key* signer = who.empty() && !secret.empty() ? &secret.front() : FindKey(secret, who);
  if (!signer) {
    throw PgpFailure{KeySignatureError, "Key matching userid '" + who + "' not found in file '" +
                                             s.env().secring + "'."};
  }
  // Certifying is done for every user ID of the key that the signer has not yet signed.
  auto uncertified = [&](const std::vector<Key>& listed) {
    size_t count = 0;
    for (const Key& k : listed) {
      if (k.keyid != key->keyid) continue;
      for (const KeyUserId& u : k.user_ids) {
        bool has = false;
        for (const KeySignature& sig : u.signatures) has = has || sig.keyid == signer->keyid;
        count += has ? 0 : 1;
      }
    }
    return count;
  };
  size_t toCertify =
      uncertified(ListKeys(s.gpg(), s.PublicCopy(), s.SecretCopy(), KeyListing::Signatures));
  if (toCertify == 0) {
    throw PgpFailure{KeySignatureError, "Key is already signed by user '" + signer->FirstUserId() +
                                             "'; the keyring is unchanged."};
  }
  Say("\nKey for user ID: " + key->FirstUserId() + "\n");
  ShowKey(*key, true);
  if (!AskYesNo(c,
                "\n\nREAD CAREFULLY:  Based on your own direct first-hand knowledge, are you\n"
                "absolutely certain that you are prepared to solemnly certify that the\n"
                "above public key actually belongs to the user specified by the above\n"
                "user ID (y/N)? ",
                false)) {
    Say("\nKey not certified; the keyring is unchanged.\n");
    return Ok;
  }
  std::vector<std::string> args = {"--local-user", signer->keyid + "!"};
  if (key->IsVersion3() && signer->IsVersion3()) args.push_back("--force-v3-sigs");
  args.insert(args.end(), {"--sign-key", key->fingerprint});
  int asked = 0;
  Secret pass;
  int code =
      Conversation(s, args, KeySignatureError, [&](const std::string& q) -> std::optional<Answer> {
        // The user has said yes to the key as shown, with all its user IDs.
        if (q == "GET_BOOL keyedit.sign_all.okay") return std::string("y");
        if (q.starts_with("GET_BOOL sign_uid.")) return std::string("y");
        if (q == "GET_LINE keyedit.prompt") return std::string("save");
        if (q == "GET_HIDDEN passphrase.enter") {
          if (++asked > 3) return std::nullopt;
          if (asked > 1) Say("\nError:  Bad pass phrase.\n");
          s.PassPhraseFor(signer->FirstUserId(), asked > 1, pass);
          return pass;
        }
        return q.starts_with("GET_") ? std::nullopt : std::optional<Answer>("");
      });
  pass.Wipe();
  if (uncertified(ListKeys(s.gpg(), s.PublicCopy(), s.SecretCopy(), KeyListing::Signatures)) !=
      0) {
    throw PgpFailure{KeySignatureError, "Key signature error; the keyring is unchanged."};
  }
  Install(s);
  Say("\nKey signature certificate added.\n");
  return code;
}

// gpg1 builds a user ID from a name and an address; a PGP user ID "Name <address>" is
// split back into those two.
void SplitUserId(const std::string& uid, std::string& name, std::string& email) {
  size_t lt = uid.rfind(" <");
  if (lt != std::string::npos && uid.back() == '>') {
    name = uid.substr(0, lt);
    email = uid.substr(lt + 2, uid.size() - lt - 3);
  } else {
    name = uid;
    email.clear();
  }
}

void AskNewPassPhrase(const CommandLine& c, Secret& into) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    Say("\nEnter pass phrase: ");
    AskPassPhrase(c, "", into);
    Secret second;
    AskPassPhrase(c, "Enter same pass phrase again: ", second);
    if (into == second) return;
    into.Wipe();
    Say("\n\aError: Pass phrases were different.  Try again.\n");
  }
  throw PgpFailure{KeyEditError, "Pass phrase unchanged."};
}

int Edit(Session& s) {
  const CommandLine& c = s.cmd();
  std::string wanted = c.args.empty() ? s.env().myname : c.args[0];
  std::vector<Key> secret = s.SecretKeys();
  const Key* key = wanted.empty() && !secret.empty() ? &secret.front() : FindKey(secret, wanted);
  if (!key) {
    throw PgpFailure{KeyDoesNotExist, "Key not found in key ring '" + s.env().secring + "'."};
  }
  Say("\nEditing userid \"" + wanted + "\" in key ring: '" + s.env().pubring + "'.\n\n" +
      KeyDescription(*key) + "\nCurrent user ID: " + key->FirstUserId() + "\n");
  std::string newUid;
  if (AskYesNo(c, "Do you want to add a new user ID (y/N)? ", false)) {
    newUid = AskLine(c, "Enter the new user ID: ");
    size_t b = newUid.find_first_not_of(" \t"), e = newUid.find_last_not_of(" \t");
    newUid = b == std::string::npos ? "" : newUid.substr(b, e - b + 1);
    std::string name, email;
    SplitUserId(newUid, name, email);
    // gpg1 takes no angle brackets in the name part, nor control characters anywhere.
    bool bad =
        newUid.empty() || newUid.size() > 255 || name.find_first_of("<>") != std::string::npos;
    for (unsigned char ch : newUid) bad = bad || ch < 0x20 || ch == 0x7F;
    if (bad) throw PgpFailure{KeyEditError, "Invalid user ID; the keyrings are unchanged."};
  }
  bool change = AskYesNo(c, "Do you want to change your pass phrase (y/N)? ", false);
  if (newUid.empty() && !change) {
    Say("\nSecret key ring unchanged.\n");
    return Ok;
  }
  Secret newPass;
  if (change) AskNewPassPhrase(c, newPass);
  std::vector<std::string> commands;
  if (!newUid.empty()) commands.push_back("adduid");
  if (change) commands.push_back("passwd");
  commands.push_back("save");
  std::string name, email;
  SplitUserId(newUid, name, email);
  size_t nextCommand = 0;
  int oldAsked = 0;
  bool newWanted = false;  // gpg1 asks for the new pass phrase after NEED_PASSPHRASE_SYM
  Secret oldPass;
  GpgRun run;
  run.pubring = s.PublicCopy();
  run.secring = s.SecretCopy();
  run.args = {"--allow-freeform-uid"};
  if (key->IsVersion3()) {
    // Protection and signatures a PGP 2.x program can still read: IDEA, MD5, version 3.
    run.args.insert(run.args.end(),
                    {"--force-v3-sigs", "--s2k-cipher-algo", "IDEA", "--s2k-digest-algo", "MD5",
                     "--s2k-mode", "0", "--simple-sk-checksum"});
  }
  run.args.insert(run.args.end(), {"--edit-key", key->fingerprint});
  run.converse = [&](const std::string& q) -> std::optional<Answer> {
    // gpg1 tells which pass phrase it wants next only on its status channel.
    if (q.starts_with("NEED_PASSPHRASE_SYM")) newWanted = true;
    if (q.starts_with("NEED_PASSPHRASE ")) newWanted = false;
    if (q == "GET_LINE keyedit.prompt") {
      if (nextCommand >= commands.size()) return std::nullopt;
      return commands[nextCommand++];
    }
    if (q == "GET_LINE keygen.name") return name;
    if (q == "GET_LINE keygen.email") return email;
    if (q == "GET_LINE keygen.comment") return std::string();
    if (q == "GET_LINE keygen.userid.cmd") return std::string("O");
    if (q == "GET_BOOL keyedit.save.okay" || q == "GET_BOOL change_passwd.empty.okay") {
      return std::string("y");
    }
    if (q == "GET_HIDDEN passphrase.enter") {
      if (newWanted) return newPass;
      if (++oldAsked > 3) return std::nullopt;
      if (oldAsked > 1) Say("\nError:  Bad pass phrase.\n");
      s.PassPhraseFor(key->FirstUserId(), oldAsked > 1, oldPass);
      return oldPass;
    }
    return std::nullopt;  // a question this dialogue does not know: gpg1 gives up
  };
  std::set<std::string> pubBefore = KeyIds(s.PublicKeys());
  std::set<std::string> secBefore = KeyIds(secret);
  GpgResult r = s.gpg().Run(run);
  oldPass.Wipe();
  newPass.Wipe();
  std::vector<Key> pubAfterKeys = s.PublicKeys();
  std::set<std::string> pubAfter = KeyIds(pubAfterKeys);
  std::set<std::string> secAfter = KeyIds(s.SecretKeys());
  if (r.exit_code != 0 || pubAfter != pubBefore || secAfter != secBefore) {
    throw PgpFailure{KeyEditError, "Edit failed; the keyrings are unchanged."};
  }
  if (!newUid.empty()) {
    bool added = false;
    for (const Key& k : pubAfterKeys) {
      if (k.keyid != key->keyid) continue;
      for (const KeyUserId& u : k.user_ids) added = added || u.text == newUid;
    }
    if (!added)
      throw PgpFailure{KeyEditError, "The user ID was not added; the keyrings are unchanged."};
  }
  s.InstallKeyring(s.PublicCopy(), s.env().pubring);
  s.InstallKeyring(s.SecretCopy(), s.env().secring);
  Say("\nSecret key ring updated.\n");
  return Ok;
}

int RemoveSignature(Session& s) {
  const CommandLine& c = s.cmd();
  std::string wanted = NeedUserId(c, "remove signatures");
  if (c.args.size() > 1) s.UsePublicRing(c.args[1]);
  std::vector<Key> keys = s.PublicKeys();
  const Key* key = FindKey(keys, wanted);
  if (!key)
    throw PgpFailure{KeyDoesNotExist, "Key not found in key ring '" + s.env().pubring + "'."};
  // gpg1 goes through the signatures of one user ID in keyring order; so does this list.
  std::vector<Key> listed =
      ListKeys(s.gpg(), s.PublicCopy(), s.SecretCopy(), KeyListing::Signatures);
  const Key* full = nullptr;
  for (const Key& k : listed) full = k.keyid == key->keyid ? &k : full;
  size_t uidIndex = 0;
  for (size_t i = 0; full && i < full->user_ids.size(); ++i) {
    Key one;
    one.user_ids = {full->user_ids[i]};
    if (KeyMatches(one, wanted)) {
      uidIndex = i;
      break;
    }
  }
  if (!full || full->user_ids.empty()) {
    throw PgpFailure{SignatureRemoveError, "Key has no user ID to remove signatures from."};
  }
  const std::vector<KeySignature>& sigs = full->user_ids[uidIndex].signatures;
  Say("\nKey ID " + key->ShortId() + ", user ID \"" + full->user_ids[uidIndex].text + "\" has " +
      std::to_string(sigs.size()) + " signature(s):\n");
  std::vector<bool> remove;
  for (const KeySignature& sig : sigs) {
    Say("sig       " + sig.keyid.substr(8) + "             " + sig.user_id + "\n");
    remove.push_back(AskYesNo(c, "Remove this signature (y/N)? ", false));
  }
  size_t removing = std::count(remove.begin(), remove.end(), true);
  if (removing == 0) {
    Say("\nNo key signatures removed; the keyring is unchanged.\n");
    return Ok;
  }
  std::vector<std::string> commands = {"uid " + std::to_string(uidIndex + 1), "delsig", "save"};
  size_t next = 0, asked = 0;
  bool lastAnswer = false;
  int code = Conversation(s, {"--edit-key", key->fingerprint}, SignatureRemoveError,
                          [&](const std::string& q) -> std::optional<Answer> {
                            if (q == "GET_LINE keyedit.prompt") {
                              if (next >= commands.size()) return std::nullopt;
                              return commands[next++];
                            }
                            if (q == "GET_BOOL keyedit.delsig.selfsig")
                              return std::string(lastAnswer ? "y" : "n");
                            if (q.starts_with("GET_BOOL keyedit.delsig.")) {
                              lastAnswer = asked < remove.size() && remove[asked];
                              ++asked;
                              return std::string(lastAnswer ? "y" : "n");
                            }
                            if (q == "GET_BOOL keyedit.save.okay") return std::string("y");
                            return q.starts_with("GET_") ? std::nullopt : std::optional<Answer>("");
                          });
  Install(s);
  Say("\n" + std::to_string(removing) + " key signature(s) removed.\n");
  return code;
}

}  // namespace

int AddKeys(Session& s, const std::string& keyData, const std::string& source) {
  const CommandLine& c = s.cmd();
  PacketWalk walk = WalkPackets(keyData);
  if (keyData.empty() || !walk.error.empty() || !HoldsKeys(walk)) {
    throw PgpFailure{InvalidFile, "No keys found in '" + source + "'."};
  }
  Gpg& gpg = s.gpg();
  std::string offered = gpg.Scratch("offered.pgp");
  std::string staging = gpg.Scratch("staging.pgp");
  std::string emptySecret = gpg.Scratch("no-secret.pgp");
  std::ofstream(offered, std::ios::binary) << keyData;
  std::ofstream(staging, std::ios::binary).flush();
  std::ofstream(emptySecret, std::ios::binary).flush();
  GpgRun import;
  import.pubring = staging;
  import.secring = emptySecret;
  import.args = {"--import", offered};
  gpg.Run(import);
  std::vector<Key> candidates = ListKeys(gpg, staging, emptySecret, KeyListing::Public);
  if (candidates.empty()) throw PgpFailure{InvalidFile, "No keys found in '" + source + "'."};

  std::vector<Key> existing = s.PublicKeys();
  std::set<std::string> have = KeyIds(existing);
  Say("\nLooking for new keys...\n");
  std::vector<std::string> accepted;
  for (const Key& k : candidates) {
    ShowKey(k, true);
    if (have.count(k.keyid)) {
      Say("Key is already in key ring '" + s.env().pubring + "'.\n");
      continue;
    }
    // Two keys can share the short key ID on purpose, to pass for each other: the user
    // sees both fingerprints before deciding.
    for (const Key& e : existing) {
      if (e.ShortId() != k.ShortId() || e.fingerprint == k.fingerprint) continue;
      Say("\nWARNING: key ring '" + s.env().pubring +
          "' already holds a DIFFERENT key with\n"
          "the same key ID " +
          k.ShortId() + ". Compare the fingerprints before adding:\n");
      ShowKey(e, true);
    }
    if (AskYesNo(c, "\nDo you want to add this key to keyring '" + s.env().pubring + "' (y/N)? ",
                 false)) {
      accepted.push_back(k.keyid);
    }
  }
  if (accepted.empty()) {
    Say("\nNo new keys added; keyring '" + s.env().pubring + "' is unchanged.\n");
    return Ok;
  }
  std::string chosen = gpg.Scratch("chosen.pgp");
  GpgRun exp;
  exp.pubring = staging;
  exp.secring = emptySecret;
  exp.args = {"-o", chosen, "--export"};
  exp.args.insert(exp.args.end(), accepted.begin(), accepted.end());
  GpgResult er = gpg.Run(exp);
  if (er.exit_code != 0 || !FileExists(chosen))
    throw PgpFailure{KeyAddError, "Could not add the keys."};
  GpgRun add;
  add.pubring = s.PublicCopy();
  add.secring = emptySecret;
  add.args = {"--import", chosen};
  GpgResult ar = gpg.Run(add);
  std::set<std::string> after =
      KeyIds(ListKeys(gpg, s.PublicCopy(), emptySecret, KeyListing::Public));
  bool complete = KeepsAll(have, after);
  for (const std::string& id : accepted) complete = complete && after.count(id);
  if (ar.exit_code != 0 || !complete) {
    throw PgpFailure{KeyAddError,
                     "Could not add the keys; keyring '" + s.env().pubring + "' is unchanged."};
  }
  s.InstallKeyring(s.PublicCopy(), s.env().pubring);
  Say("\nKeyring add: " + std::to_string(accepted.size()) + " new key" +
      (accepted.size() == 1 ? "" : "s") + " added to '" + s.env().pubring + "'.\n");
  return Ok;
}

int DoKeyCommand(Session& s) {
  const CommandLine& c = s.cmd();
  switch (c.operation) {
    case Operation::KeyView:
      return View(s);
    case Operation::KeyCheck:
      return Check(s);
    case Operation::KeyRemove:
      return Remove(s);
    case Operation::KeyGenerate:
      return Generate(s);
    case Operation::KeySign:
      return Certify(s);
    case Operation::KeyEdit:
      return Edit(s);
    case Operation::KeyRemoveSignature:
      return RemoveSignature(s);
    case Operation::KeyAdd: {
      if (c.args.empty()) throw PgpFailure{BadArguments, "A key file name is required."};
      if (c.args.size() > 1) s.UsePublicRing(c.args[1]);
      std::string data = ReadFile(c.args[0]);
      std::string keys;
      for (size_t from = 0;;) {
        std::optional<ArmoredBlock> b = FindArmor(data, from);
        if (!b) break;
        if (b->kind == "PUBLIC KEY BLOCK") keys += b->data;
        from = b->end;
      }
      return AddKeys(s, keys.empty() ? data : keys, c.args[0]);
    }
    default:
      return BadArguments;
  }
}

}  // namespace wx::pgp
