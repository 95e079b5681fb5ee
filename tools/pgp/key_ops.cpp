// Key commands: add, view, check, remove, and the ones gpg1 carries out with the user
// (generate, certify, edit, remove signatures). Every change is made on copies in the
// scratch home, checked for lost keys, and only then put in place.
#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include "exit_codes.h"
#include "key_file.h"
#include "key_listing.h"
#include "key_offer.h"
#include "signature_removal.h"
#include "packets.h"
#include "pager.h"
#include "gpg1_engine.h"
#include "terminal_io.h"

namespace wx::pgp {
namespace {

// Keys are told apart by key ID in this file, so the before and after checks below compare sets of
// these.
std::set<std::string> KeyIds(const std::vector<Key>& keys) {
  std::set<std::string> ids;
  for (const Key& k : keys) ids.insert(k.Keyid);
  return ids;
}

// True when every key of before is still in after.
bool KeepsAll(const std::set<std::string>& before, const std::set<std::string>& after,
              const std::string& except = "") {
  // Additions go unnoticed here. Where they matter, Interactive compares the sizes as well and
  // Conversation the whole sets.
  for (const std::string& id : before) {
    if (id != except && !after.count(id)) return false;
  }
  return true;
}

void ShowKey(const Key& k, bool fingerprint) {
  Say(KeyListingEntry(k, fingerprint));
}

int View(Gpg1Engine& s) {
  const CommandLine& c = s.Cmd();
  // The ring has to be chosen before PublicKeys is called, since the listing is to come from it.
  s.UseKeyring(c.Args.size() > 1 ? c.Args[1] : s.Env().Pubring);
  std::vector<Key> keys = s.PublicKeys();
  std::string filter = c.Args.empty() ? "" : c.Args[0];
  Pager out(c);
  out.Say("\nKey ring: '" + s.Env().Pubring + "'\n" + ListHeader);
  int count = 0;
  for (const Key& k : keys) {
    if (!filter.empty() && !KeyMatches(k, filter)) continue;
    out.Say(KeyListingEntry(k, c.Fingerprints));
    ++count;
  }
  out.Say(MatchSummary(count, 0));
  out.Finish();
  return !filter.empty() && count == 0 ? KeyDoesNotExist : Ok;
}

int Check(Gpg1Engine& s) {
  const CommandLine& c = s.Cmd();
  s.UseKeyring(c.Args.size() > 1 ? c.Args[1] : s.Env().Pubring);
  // Checking goes through ListKeys directly, because the verdicts on signatures come only with the
  // CheckSignatures listing.
  std::vector<Key> keys =
      ListKeys(s.Runner(), s.PublicCopy(), s.SecretCopy(), KeyListing::CheckSignatures);
  std::string filter = c.Args.empty() ? "" : c.Args[0];
  Pager out(c);
  out.Say("\nKey ring: '" + s.Env().Pubring + "'\n" + ListHeader);
  int count = 0, bad = 0;
  for (const Key& k : keys) {
    if (!filter.empty() && !KeyMatches(k, filter)) continue;
    ++count;
    out.Say(CheckedKeyEntry(k, bad));
  }
  out.Say(MatchSummary(count, bad));
  out.Finish();
  // Bad signatures are reported ahead of a user ID that matched nothing.
  if (bad) return KeyCheckError;
  return !filter.empty() && count == 0 ? KeyDoesNotExist : Ok;
}

// Deletes in the scratch copies, lists them again and installs them only when exactly the intended
// key has gone. The rings themselves are first written by InstallKeyring at the end.
int Remove(Gpg1Engine& s) {
  const CommandLine& c = s.Cmd();
  std::string wanted = NeedUserId(c, "remove a key");
  s.UseKeyring(c.Args.size() > 1 ? c.Args[1] : s.Env().Pubring);
  std::vector<Key> keys = s.PublicKeys();
  const Key* key = FindKey(keys, wanted);
  Say("\nRemoving from key ring: '" + s.Env().Pubring + "', userid \"" + wanted + "\".\n");
  if (!key)
    throw PgpFailure{KeyDoesNotExist, "Key not found in key ring '" + s.Env().Pubring + "'."};
  std::string id = key->Keyid;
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
  std::string emptySecret = s.Runner().Scratch("no-secret.pgp");
  // Opening the stream creates the file, or empties one that is there, and the temporary closes it
  // at the end of the statement, before gpg1 runs.
  std::ofstream(emptySecret, std::ios::binary).flush();
  GpgRun run;
  run.Pubring = s.PublicCopy();
  // With removeSecret the real copy is passed so that gpg1 can delete from it; otherwise gpg1 sees
  // a ring without keys.
  run.Secring = removeSecret ? s.SecretCopy() : emptySecret;
  run.Args = {removeSecret ? "--delete-secret-and-public-key" : "--delete-key", key->Fingerprint};
  GpgResult r = s.Runner().Run(run);
  std::set<std::string> after =
      KeyIds(ListKeys(s.Runner(), s.PublicCopy(), emptySecret, KeyListing::Public));
  // id is the exception in KeepsAll because it is meant to be missing; the test before it makes
  // sure that it is.
  if (r.ExitCode != 0 || after.count(id) || !KeepsAll(KeyIds(keys), after, id)) {
    throw PgpFailure{KeyRemoveError, "Key removal failed; the keyrings are unchanged."};
  }
  // Without removeSecret gpg1 was given the empty ring in place of this copy, so there is nothing
  // to compare.
  if (removeSecret) {
    std::set<std::string> secAfter = KeyIds(s.SecretKeys());
    if (secAfter.count(id) || !KeepsAll(KeyIds(secret), secAfter, id)) {
      throw PgpFailure{KeyRemoveError, "Key removal failed; the keyrings are unchanged."};
    }
  }
  // Both rings have been checked by now, so no failure of a check can leave one installed without
  // the other.
  s.InstallKeyring(s.PublicCopy(), s.Env().Pubring);
  if (removeSecret) s.InstallKeyring(s.SecretCopy(), s.Env().Secring);
  Say("\nKey removed from key ring.\n");
  return Ok;
}

// A command that gpg1 carries out in conversation with the user; afterwards both copies
// must still hold every key they held before.
int Interactive(Gpg1Engine& s, std::vector<std::string> args, ExitCode failure, bool mayAdd) {
  // The listings from before the run are needed because gpg1 works directly on the copies and
  // overwrites the old state.
  std::set<std::string> pubBefore = KeyIds(s.PublicKeys());
  std::set<std::string> secBefore = KeyIds(s.SecretKeys());
  GpgRun run;
  run.Pubring = s.PublicCopy();
  run.Secring = s.SecretCopy();
  run.Args = std::move(args);
  run.Interactive = true;
  GpgResult r = s.Runner().Run(run);
  std::set<std::string> pubAfter = KeyIds(s.PublicKeys());
  std::set<std::string> secAfter = KeyIds(s.SecretKeys());
  if (r.ExitCode != 0) throw PgpFailure{failure, "gpg1 failed; the keyrings are unchanged."};
  // When no old key is missing, equal sizes mean equal sets. Going from 3 keys to 4 passes only
  // with mayAdd.
  if (!KeepsAll(pubBefore, pubAfter) || !KeepsAll(secBefore, secAfter) ||
      (!mayAdd &&
       (pubAfter.size() != pubBefore.size() || secAfter.size() != secBefore.size()))) {
    throw PgpFailure{failure, "The keyrings came out with keys missing; they are unchanged."};
  }
  // A ring that does not exist yet counts as empty, so a first key makes the copy differ and gets
  // it installed.
  std::string oldPub = FileExists(s.Env().Pubring) ? ReadFile(s.Env().Pubring) : "";
  std::string oldSec = FileExists(s.Env().Secring) ? ReadFile(s.Env().Secring) : "";
  // An unchanged copy is not installed, which leaves the ring on disk untouched.
  if (ReadFile(s.PublicCopy()) != oldPub) s.InstallKeyring(s.PublicCopy(), s.Env().Pubring);
  if (ReadFile(s.SecretCopy()) != oldSec) s.InstallKeyring(s.SecretCopy(), s.Env().Secring);
  return Ok;
}

// A key command that wendax-pgp carries out with gpg1 over its command channel, on the
// copies; afterwards both copies must hold exactly the keys they held before.
int Conversation(Gpg1Engine& s, std::vector<std::string> args, ExitCode failure,
                 std::function<std::optional<Answer>(const std::string&)> answer) {
  // Runs gpg1 and checks the result but installs nothing. Certify and RemoveSignature call Install
  // themselves, so Certify can look at the signatures in the copies first.
  std::set<std::string> pubBefore = KeyIds(s.PublicKeys());
  std::set<std::string> secBefore = KeyIds(s.SecretKeys());
  GpgRun run;
  run.Pubring = s.PublicCopy();
  run.Secring = s.SecretCopy();
  run.Args = std::move(args);
  run.Converse = std::move(answer);
  GpgResult r = s.Runner().Run(run);
  // Both sets must match exactly, since neither signing nor removing signatures changes which keys
  // there are.
  if (r.ExitCode != 0 || KeyIds(s.PublicKeys()) != pubBefore ||
      KeyIds(s.SecretKeys()) != secBefore) {
    throw PgpFailure{failure, "gpg1 failed; the keyrings are unchanged."};
  }
  return Ok;
}

// Puts the changed copies in place.
void Install(Gpg1Engine& s) {
  // To be called after the checks, as it looks at nothing but whether the bytes differ.
  std::string oldPub = FileExists(s.Env().Pubring) ? ReadFile(s.Env().Pubring) : "";
  std::string oldSec = FileExists(s.Env().Secring) ? ReadFile(s.Env().Secring) : "";
  if (ReadFile(s.PublicCopy()) != oldPub) s.InstallKeyring(s.PublicCopy(), s.Env().Pubring);
  if (ReadFile(s.SecretCopy()) != oldSec) s.InstallKeyring(s.SecretCopy(), s.Env().Secring);
}

int Generate(Gpg1Engine& s) {
  Say("\nNOTE: the new key is made by GnuPG 1.4 and is an OpenPGP version-4 key.\n"
      "PGP 2.x users cannot read it: they can neither encrypt to it nor check its\n"
      "signatures. Keep your version-3 RSA key for mail to PGP 2.x users.\n\n");
  // gpg1 records the new key as ultimately trusted, which needs a trust database.
  return Interactive(s, {"--trust-model", "pgp", "--gen-key"}, KeyGenerationError, true);
}

int Certify(Gpg1Engine& s) {
  const CommandLine& c = s.Cmd();
  std::string wanted = NeedUserId(c, "certify a key");
  std::vector<Key> keys = s.PublicKeys();
  const Key* key = FindKey(keys, wanted);
  if (!key)
    throw PgpFailure{KeyDoesNotExist, "Key not found in key ring '" + s.Env().Pubring + "'."};
  std::vector<Key> secret = s.SecretKeys();
  std::string who = c.User ? *c.User : s.Env().Myname;
  // An empty name takes the first secret key; any other has to match one. signer and key point
  // into secret and keys, which must outlive the conversation below.
  const Key* signer = who.empty() && !secret.empty() ? &secret.front() : FindKey(secret, who);
  if (!signer) {
    throw PgpFailure{KeySignatureError, "Key matching userid '" + who + "' not found in file '" +
                                             s.Env().Secring + "'."};
  }
  // Certifying is done for every user ID of the key that the signer has not yet signed.
  auto uncertified = [&](const std::vector<Key>& listed) {
    // Takes the listing as a parameter so that it can be applied to the copies before and after
    // signing. A user ID with any signature by the signer's key ID is done; each of the others
    // adds 1.
    size_t count = 0;
    for (const Key& k : listed) {
      if (k.Keyid != key->Keyid) continue;
      for (const KeyUserId& u : k.UserIds) {
        bool has = false;
        for (const KeySignature& sig : u.Signatures) has = has || sig.Keyid == signer->Keyid;
        count += has ? 0 : 1;
      }
    }
    return count;
  };
  size_t toCertify =
      uncertified(ListKeys(s.Runner(), s.PublicCopy(), s.SecretCopy(), KeyListing::Signatures));
  // Stops before the question when there is nothing to sign. Otherwise gpg1 would be run for no
  // change.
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
  // The "!" makes gpg1 use exactly this key instead of choosing a primary key or subkey on its
  // own.
  std::vector<std::string> args = {"--local-user", signer->Keyid + "!"};
  // Version 3 signatures are asked for only when both keys are version 3; with a newer key on
  // either side gpg1 keeps its default.
  if (key->IsVersion3() && signer->IsVersion3()) args.push_back("--force-v3-sigs");
  args.insert(args.end(), {"--sign-key", key->Fingerprint});
  int asked = 0;
  Secret pass;
  int code =
      Conversation(s, args, KeySignatureError, [&](const std::string& q) -> std::optional<Answer> {
        // The user has said yes to the key as shown, with all its user IDs.
        if (q == "GET_BOOL keyedit.sign_all.okay") return std::string("y");
        if (q.starts_with("GET_BOOL sign_uid.")) return std::string("y");
        // The prompt comes back when the signing is done, and "save" writes the result; without it
        // the signatures would be lost.
        if (q == "GET_LINE keyedit.prompt") return std::string("save");
        if (q == "GET_HIDDEN passphrase.enter") {
          // The first request is asked plainly, the second and third follow the error message, and
          // the fourth gets no answer. So the user has three tries.
          if (++asked > 3) return std::nullopt;
          if (asked > 1) Say("\nError:  Bad pass phrase.\n");
          s.GetSession().PassPhraseFor(signer->FirstUserId(), SecretKeyOf(*signer), asked > 1, pass);
          return pass;
        }
        // A status line that asks nothing gets an empty answer, while a question not handled above
        // gets nullopt rather than a guess.
        return q.starts_with("GET_") ? std::nullopt : std::optional<Answer>("");
      });
  pass.Wipe();
  // A good exit code and unchanged keys do not show that anything was signed, so the user IDs are
  // counted again. This has to come before Install.
  if (uncertified(ListKeys(s.Runner(), s.PublicCopy(), s.SecretCopy(), KeyListing::Signatures)) !=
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
  // For "Ann <a@b>" the size is 9 and lt is 3: the name is the first 3 characters, and the address
  // starts at 5 and has 9 - 3 - 3 = 3 characters. Text without that ending becomes the name as a
  // whole, with no address.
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
  // Three rounds, each asking twice. A mismatch wipes the first entry before the next round, and a
  // third mismatch throws, so a normal return means that into holds a confirmed pass phrase.
  for (int attempt = 0; attempt < 3; ++attempt) {
    AskPassPhrase(c, "\nEnter the new pass phrase: ", into);
    Secret second;
    AskPassPhrase(c, "Enter the new pass phrase again: ", second);
    if (into == second) return;
    into.Wipe();
    Beep();
    Say("\nError: Pass phrases were different.  Try again.\n");
  }
  throw PgpFailure{KeyEditError, "Pass phrase unchanged."};
}

int Edit(Gpg1Engine& s) {
  const CommandLine& c = s.Cmd();
  std::string wanted = c.Args.empty() ? s.Env().Myname : c.Args[0];
  std::vector<Key> secret = s.SecretKeys();
  const Key* key = wanted.empty() && !secret.empty() ? &secret.front() : FindKey(secret, wanted);
  if (!key) {
    throw PgpFailure{KeyDoesNotExist, "Key not found in key ring '" + s.Env().Secring + "'."};
  }
  Say("\nEditing userid \"" + wanted + "\" in key ring: '" + s.Env().Pubring + "'.\n\n" +
      KeyDescription(*key) + "\nCurrent user ID: " + key->FirstUserId() + "\n");
  std::string newUid;
  if (AskYesNo(c, "Do you want to add a new user ID (y/N)? ", false)) {
    newUid = AskLine(c, "Enter the new user ID: ");
    size_t b = newUid.find_first_not_of(" \t"), e = newUid.find_last_not_of(" \t");
    // Input of blanks and tabs alone becomes empty and is refused below, so after this block an
    // empty newUid can only mean that none was wanted.
    newUid = b == std::string::npos ? "" : newUid.substr(b, e - b + 1);
    std::string name, email;
    SplitUserId(newUid, name, email);
    // gpg1 takes no angle brackets in the name part, nor control characters anywhere.
    bool bad =
        newUid.empty() || newUid.size() > 255 || name.find_first_of("<>") != std::string::npos;
    // Unsigned bytes keep characters from 0x80 up out of the range below 0x20, so UTF-8 names
    // pass.
    for (unsigned char ch : newUid) bad = bad || ch < 0x20 || ch == 0x7F;
    if (bad) throw PgpFailure{KeyEditError, "Invalid user ID; the keyrings are unchanged."};
  }
  bool change = AskYesNo(c, "Do you want to change your pass phrase (y/N)? ", false);
  if (newUid.empty() && !change) {
    Say("\nSecret key ring unchanged.\n");
    return Ok;
  }
  Secret newPass;
  bool haveNew = false;  // asked for when gpg1 wants it: after the current one
  std::vector<std::string> commands;
  // gpg1 gets one command at each of its prompts. With both edits wanted they are "adduid",
  // "passwd" and "save"; a fourth prompt finds the list used up and gets no answer.
  if (!newUid.empty()) commands.push_back("adduid");
  if (change) commands.push_back("passwd");
  commands.push_back("save");
  std::string name, email;
  // name and email answer gpg1's separate questions later on. With no new user ID both are empty
  // and go unused, since "adduid" is not sent.
  SplitUserId(newUid, name, email);
  size_t nextCommand = 0;
  int oldAsked = 0;
  bool newWanted = false;  // gpg1 asks for the new pass phrase after NEED_PASSPHRASE_SYM
  Secret oldPass;
  GpgRun run;
  run.Pubring = s.PublicCopy();
  run.Secring = s.SecretCopy();
  run.Args = {"--allow-freeform-uid"};
  if (key->IsVersion3()) {
    // Protection and signatures a PGP 2.x program can still read: IDEA, MD5, version 3.
    run.Args.insert(run.Args.end(),
                    {"--force-v3-sigs", "--s2k-cipher-algo", "IDEA", "--s2k-digest-algo", "MD5",
                     "--s2k-mode", "0", "--simple-sk-checksum"});
  }
  run.Args.insert(run.Args.end(), {"--edit-key", key->Fingerprint});
  run.Converse = [&](const std::string& q) -> std::optional<Answer> {
    // gpg1 tells which pass phrase it wants next only on its status channel.
    if (q.starts_with("NEED_PASSPHRASE_SYM")) newWanted = true;
    // The blank at the end matters: without it this would also match NEED_PASSPHRASE_SYM and undo
    // the line above.
    if (q.starts_with("NEED_PASSPHRASE ")) newWanted = false;
    if (q == "GET_LINE keyedit.prompt") {
      if (nextCommand >= commands.size()) return std::nullopt;
      return commands[nextCommand++];
    }
    if (q == "GET_LINE keygen.name") return name;
    if (q == "GET_LINE keygen.email") return email;
    if (q == "GET_LINE keygen.comment") return std::string();
    // "O" accepts the name and address at gpg1's menu, which otherwise offers to change them.
    if (q == "GET_LINE keygen.userid.cmd") return std::string("O");
    if (q == "GET_BOOL keyedit.save.okay" || q == "GET_BOOL change_passwd.empty.okay") {
      return std::string("y");
    }
    if (q == "GET_HIDDEN passphrase.enter") {
      if (newWanted) {
        // The user is asked once; if gpg1 wants the new pass phrase again, it gets the same one.
        // haveNew is set only after AskNewPassPhrase has returned, as that throws on failure.
        if (!haveNew) AskNewPassPhrase(c, newPass);
        haveNew = true;
        return newPass;
      }
      // The fourth request for the current pass phrase gets no answer, which ends the attempt.
      if (++oldAsked > 3) return std::nullopt;
      if (oldAsked > 1) Say("\nError:  Bad pass phrase.\n");
      s.GetSession().PassPhraseFor(key->FirstUserId(), SecretKeyOf(*key), oldAsked > 1, oldPass,
                                   "Enter your current pass phrase: ");
      return oldPass;
    }
    return std::nullopt;  // a question this dialogue does not know: gpg1 gives up
  };
  std::set<std::string> pubBefore = KeyIds(s.PublicKeys());
  // The secret listing from the start still holds here, because nothing has run on the copies
  // since.
  std::set<std::string> secBefore = KeyIds(secret);
  GpgResult r = s.Runner().Run(run);
  // Both pass phrases are erased as soon as gpg1 is done, so the checks below can throw without
  // leaving them filled.
  oldPass.Wipe();
  newPass.Wipe();
  // The keys are kept, not just their IDs, because the search for the new user ID below needs
  // their texts.
  std::vector<Key> pubAfterKeys = s.PublicKeys();
  std::set<std::string> pubAfter = KeyIds(pubAfterKeys);
  std::set<std::string> secAfter = KeyIds(s.SecretKeys());
  if (r.ExitCode != 0 || pubAfter != pubBefore || secAfter != secBefore) {
    throw PgpFailure{KeyEditError, "Edit failed; the keyrings are unchanged."};
  }
  if (!newUid.empty()) {
    // The text has to appear on the edited key exactly as trimmed above; the same text on another
    // key does not count.
    bool added = false;
    for (const Key& k : pubAfterKeys) {
      if (k.Keyid != key->Keyid) continue;
      for (const KeyUserId& u : k.UserIds) added = added || u.Text == newUid;
    }
    if (!added)
      throw PgpFailure{KeyEditError, "The user ID was not added; the keyrings are unchanged."};
  }
  s.InstallKeyring(s.PublicCopy(), s.Env().Pubring);
  s.InstallKeyring(s.SecretCopy(), s.Env().Secring);
  Say("\nSecret key ring updated.\n");
  return Ok;
}

int RemoveSignature(Gpg1Engine& s) {
  const CommandLine& c = s.Cmd();
  std::string wanted = NeedUserId(c, "remove signatures");
  if (c.Args.size() > 1) s.UseKeyring(c.Args[1]);
  std::vector<Key> keys = s.PublicKeys();
  const Key* key = FindKey(keys, wanted);
  if (!key)
    throw PgpFailure{KeyDoesNotExist, "Key not found in key ring '" + s.Env().Pubring + "'."};
  // gpg1 goes through the signatures of one user ID in keyring order; so does this list.
  std::vector<Key> listed =
      ListKeys(s.Runner(), s.PublicCopy(), s.SecretCopy(), KeyListing::Signatures);
  const Key* full = nullptr;
  // The key was picked from the plain listing and is found again here by key ID, because the
  // questions need its signatures. full points into listed, which must stay alive.
  for (const Key& k : listed) full = k.Keyid == key->Keyid ? &k : full;
  // Covers a key missing from the second listing as well as one without user IDs; WantedUserId
  // needs at least one to choose from.
  if (!full || full->UserIds.empty()) {
    throw PgpFailure{SignatureRemoveError, "Key has no user ID to remove signatures from."};
  }
  size_t uidIndex = WantedUserId(*full, wanted);
  std::vector<bool> remove =
      AskSignaturesToRemove(c, *full, uidIndex, [](std::string line) { return line; });
  // The number is needed for the final message, and remove is moved away just below.
  size_t removing = std::count(remove.begin(), remove.end(), true);
  if (removing == 0) {
    Say("\nNo key signatures removed; the keyring is unchanged.\n");
    return Ok;
  }
  DelsigDialogue dialogue(uidIndex, std::move(remove));
  int code = Conversation(s, {"--edit-key", key->Fingerprint}, SignatureRemoveError,
                          [&](const std::string& q) -> std::optional<Answer> {
                            // The removal dialogue is asked first. What it does not know is
                            // treated as in Certify: questions get nullopt, other lines an empty
                            // answer.
                            if (std::optional<std::string> reply = dialogue.Reply(q)) return *reply;
                            return q.starts_with("GET_") ? std::nullopt : std::optional<Answer>("");
                          });
  // Conversation throws on failure, so this line is reached only with the keys of both copies
  // intact.
  Install(s);
  Say(SignaturesRemovedLine(removing));
  return code;
}

}  // namespace

// The data passes through gpg1 twice: the whole file is imported into a staging ring and offered
// from there, then the accepted keys are exported and imported into the public copy. Keys the user
// declines therefore never reach that copy.
int Gpg1AddKeys(Gpg1Engine& s, const std::string& keyData, const std::string& source) {
  const CommandLine& c = s.Cmd();
  PacketWalk walk = WalkPackets(keyData);
  if (keyData.empty() || !walk.Error.empty() || !HoldsKeys(walk)) {
    throw PgpFailure{InvalidFile, "No keys found in '" + source + "'."};
  }
  Gpg& gpg = s.Runner();
  std::string offered = gpg.Scratch("offered.pgp");
  std::string staging = gpg.Scratch("staging.pgp");
  std::string emptySecret = gpg.Scratch("no-secret.pgp");
  std::ofstream(offered, std::ios::binary) << keyData;
  // staging starts empty, so whatever is listed from it afterwards came from the offered data.
  std::ofstream(staging, std::ios::binary).flush();
  std::ofstream(emptySecret, std::ios::binary).flush();
  GpgRun import;
  import.Pubring = staging;
  import.Secring = emptySecret;
  import.Args = {"--import", offered};
  // The exit code is not looked at; what can be listed from staging decides whether there is
  // anything to offer.
  gpg.Run(import);
  std::vector<Key> candidates = ListKeys(gpg, staging, emptySecret, KeyListing::Public);
  if (candidates.empty()) throw PgpFailure{InvalidFile, "No keys found in '" + source + "'."};

  std::vector<Key> existing = s.PublicKeys();
  std::set<std::string> have = KeyIds(existing);
  Say("\nLooking for new keys...\n");
  std::vector<std::string> accepted;
  for (const Key& k : candidates) {
    if (OfferKey(c, k, have.count(k.Keyid) > 0, existing, s.Env().Pubring,
                 [](std::string text) { return text; })) {
      accepted.push_back(k.Keyid);
    }
  }
  if (accepted.empty()) {
    Say("\nNo new keys added; keyring '" + s.Env().Pubring + "' is unchanged.\n");
    return Ok;
  }
  std::string chosen = gpg.Scratch("chosen.pgp");
  GpgRun exp;
  exp.Pubring = staging;
  exp.Secring = emptySecret;
  exp.Args = {"-o", chosen, "--export"};
  // Only the accepted key IDs are named. An empty list would make gpg1 export every key, which the
  // return above rules out.
  exp.Args.insert(exp.Args.end(), accepted.begin(), accepted.end());
  GpgResult er = gpg.Run(exp);
  // The file must exist as well, since the import below reads it.
  if (er.ExitCode != 0 || !FileExists(chosen))
    throw PgpFailure{KeyAddError, "Could not add the keys."};
  GpgRun add;
  add.Pubring = s.PublicCopy();
  add.Secring = emptySecret;
  add.Args = {"--import", chosen};
  GpgResult ar = gpg.Run(add);
  std::set<std::string> after =
      KeyIds(ListKeys(gpg, s.PublicCopy(), emptySecret, KeyListing::Public));
  // The old keys must all be there, and so must each accepted one. The public ring is installed
  // only after both hold.
  bool complete = KeepsAll(have, after);
  for (const std::string& id : accepted) complete = complete && after.count(id);
  if (ar.ExitCode != 0 || !complete) {
    throw PgpFailure{KeyAddError,
                     "Could not add the keys; keyring '" + s.Env().Pubring + "' is unchanged."};
  }
  s.InstallKeyring(s.PublicCopy(), s.Env().Pubring);
  Say(KeysAddedLine(accepted.size(), s.Env().Pubring));
  return Ok;
}

// Every command reports success or a user's refusal through its return value and other failures by
// PgpFailure, so the results are passed on as they come.
int Gpg1KeyCommand(Gpg1Engine& s) {
  const CommandLine& c = s.Cmd();
  switch (c.Operation) {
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
      if (c.Args.empty()) throw PgpFailure{BadArguments, "A key file name is required."};
      if (c.Args.size() > 1) s.UseKeyring(c.Args[1]);
      return Gpg1AddKeys(s, ReadKeyFile(c.Args[0]), c.Args[0]);
    }
    default:
      return BadArguments;
  }
}

}  // namespace wx::pgp
