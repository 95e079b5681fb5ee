// The key commands on GnuPG 2. gpg changes the keybox and the agent's secret keys in
// place (it locks them itself); every change is made with gpg's --quick-* commands or
// its command channel, and checked afterwards by listing the keys again.
#include <algorithm>
#include <set>

#include "exit_codes.h"
#include "colon_listing.h"
#include "gpg2_engine.h"
#include "key_file.h"
#include "key_listing.h"
#include "key_offer.h"
#include "signature_removal.h"
#include "packets.h"
#include "pager.h"
#include "terminal_io.h"

namespace wx::pgp {
namespace {

// Reduces a listing to its fingerprints, sorted as std::set keeps them, which is what
// std::includes needs when the commands below compare the keyring before and after a change.
std::set<std::string> Fingerprints(const std::vector<Key>& keys) {
  std::set<std::string> ids;
  for (const Key& k : keys) ids.insert(k.Fingerprint);
  return ids;
}

std::string Entry(const Key& k, bool fingerprint) {
  return Printable(KeyListingEntry(k, fingerprint));
}

// A keyring named on the command line must be the keybox this run works on.
void OnlyTheKeybox(Gnupg2Engine& e, size_t index) {
  const CommandLine& c = e.Cmd();
  // index is where the command takes its keyring argument: callers pass 1, as argument 0 is the
  // user ID or the key file. Without that argument the run's own keybox is used and there is
  // nothing to check.
  if (c.Args.size() <= index) return;
  if (!IsKeybox(c.Args[index])) {
    throw PgpFailure{InvalidFile, "'" + c.Args[index] +
                                       "' is not a GnuPG 2 keybox; this run works on '" +
                                       e.GetSession().Env().Pubring + "'."};
  }
}

// Being noreturn, it lets callers write "if (!key) NotFound(e);" and dereference key on the next
// line.
[[noreturn]] void NotFound(Gnupg2Engine& e) {
  throw PgpFailure{KeyDoesNotExist,
                   "Key not found in key ring '" + e.GetSession().Env().Pubring + "'."};
}

// Serves both the plain view and the signature check. The check needs the costlier listing in
// which gpg verifies signatures; the rest of the flow is shared, and bad stays 0 in a plain view.
int View(Gnupg2Engine& e, bool check) {
  const CommandLine& c = e.Cmd();
  OnlyTheKeybox(e, 1);
  std::vector<Key> keys = check ? e.List(KeyListing::CheckSignatures) : e.PublicKeys();
  std::string filter = c.Args.empty() ? "" : c.Args[0];
  Pager out(c);
  out.Say("\nKey ring: '" + e.GetSession().Env().Pubring + "'\n" + ListHeader);
  int count = 0, bad = 0;
  for (const Key& k : keys) {
    // An empty filter shows every key; with a filter, count holds just the matches, and the result
    // below depends on that.
    if (!filter.empty() && !KeyMatches(k, filter)) continue;
    ++count;
    if (!check) {
      out.Say(Entry(k, c.Fingerprints));
      continue;
    }
    out.Say(Printable(CheckedKeyEntry(k, bad)));
  }
  out.Say(MatchSummary(count, bad));
  out.Finish();
  // A bad signature decides the exit code first. After that, no match is an error only when a
  // filter was given: an empty keyring viewed without one returns Ok.
  if (bad) return KeyCheckError;
  return !filter.empty() && count == 0 ? KeyDoesNotExist : Ok;
}

// Asks first, then deletes, then proves the result by a fresh listing. A plain refusal returns Ok,
// while agreeing to the removal but keeping the secret key returns KeyRemoveError, since the
// removal agreed to cannot be done.
int Remove(Gnupg2Engine& e) {
  const CommandLine& c = e.Cmd();
  std::string wanted = NeedUserId(c, "remove a key");
  OnlyTheKeybox(e, 1);
  std::vector<Key> keys = e.PublicKeys();
  const Key* key = FindKey(keys, wanted);
  Say(Printable("\nRemoving from key ring: '" + e.GetSession().Env().Pubring + "', userid \"" +
                wanted + "\".\n"));
  if (!key) NotFound(e);
  Say('\n' + Printable(KeyDescription(*key)));
  if (!AskYesNo(c, "\nAre you sure you want this key removed (y/N)? ", false)) {
    Say("Key not removed.\n");
    return Ok;
  }
  // Looked up by fingerprint rather than by user ID, as two keys can carry the same user ID. The
  // answer decides both whether the second question is asked and which gpg command runs.
  bool inSecret = Fingerprints(e.SecretKeys()).count(key->Fingerprint) > 0;
  if (inSecret && !AskYesNo(c,
                             "\nKey or user ID is also present in secret keyring.\n"
                             "Do you also want to remove it from the secret keyring (y/N)? ",
                             false)) {
    // GnuPG 2 keeps no public key apart from its secret key.
    Say("\nGnuPG 2 removes a public key only together with its secret key.\nKey not removed.\n");
    return KeyRemoveError;
  }
  std::string fpr = key->Fingerprint;
  // gpg refuses --delete-key for a key whose secret part it still holds, so such a key needs the
  // combined command. The fingerprint names exactly one key where the text typed might match
  // several.
  GpgResult r = e.Runner().Run({inSecret ? "--delete-secret-and-public-key" : "--delete-key", fpr});
  std::set<std::string> after = Fingerprints(e.PublicKeys());
  std::set<std::string> before = Fingerprints(keys);
  before.erase(fpr);
  // Every other key must still be there. With A, B and C before and B removed, before becomes {A,
  // C}: an after of {A, C} passes and {A} fails. The subset test also lets a key pass that another
  // gpg process added in the meantime.
  bool othersKept = std::includes(after.begin(), after.end(), before.begin(), before.end());
  if (r.ExitCode != 0 || after.count(fpr) || !othersKept) {
    throw PgpFailure{KeyRemoveError, "Key removal failed."};
  }
  Say("\nKey removed from key ring.\n");
  return Ok;
}

// Returns only when the same pass phrase was typed twice, and then into holds it. After three
// mismatches it throws with the caller's failure code, so key generation and key editing each
// report their own error.
void AskNewPassPhrase(const CommandLine& c, ExitCode failure, Secret& into,
                      bool replacing = false) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    // The prompt is the terminal read's own: keys typed once it shows are kept.
    AskPassPhrase(c, replacing ? "\nEnter the new pass phrase: " : "\nEnter pass phrase: ", into);
    Secret second;
    AskPassPhrase(c, replacing ? "Enter the new pass phrase again: " : "Enter same pass phrase again: ",
                  second);
    if (into == second) return;
    // Wiped after each mismatch, the last one included, so the caller's Secret holds no rejected
    // pass phrase when the exception leaves.
    into.Wipe();
    Beep();
    Say("\nError: Pass phrases were different.  Try again.\n");
  }
  throw PgpFailure{failure, "Pass phrase unchanged."};
}

// A user ID gpg can take: one line of printable text.
std::string CheckedUserId(std::string uid, ExitCode failure) {
  // Trims blanks and tabs at both ends and keeps those inside. For "  Test Key" followed by a tab,
  // b is 2 and e is 9, so 8 characters remain. Text that is empty or all blanks gives npos and
  // becomes "", which is refused below.
  size_t b = uid.find_first_not_of(" \t"), e = uid.find_last_not_of(" \t");
  uid = b == std::string::npos ? "" : uid.substr(b, e - b + 1);
  // The limit counts bytes, not characters, so a UTF-8 name with accented letters reaches 255
  // sooner.
  bool bad = uid.empty() || uid.size() > 255;
  // The unsigned type matters: as signed char, UTF-8 bytes from 0x80 up would be negative, fall
  // below 0x20 and be refused as control characters.
  for (unsigned char ch : uid) bad = bad || ch < 0x20 || ch == 0x7F;
  if (bad) throw PgpFailure{failure, "Invalid user ID; the keyring is unchanged."};
  return uid;
}

// Answers gpg's requests for a pass phrase that is new (key generation, the new one of a
// change) with the one the user chose.
std::optional<Answer> Give(const Secret& pass) {
  return Answer(pass);
}

// Makes the key in two gpg runs, first the signing primary key and then its encryption subkey,
// with one pass phrase for both. Choice and user ID are checked before the pass phrase is asked,
// so a typing error there costs nothing.
int Generate(Gnupg2Engine& e) {
  const CommandLine& c = e.Cmd();
  Say("\nPick your key type:\n"
      "   1)   Ed25519 to sign, Cv25519 to encrypt (elliptic curves; the default)\n"
      "   2)   RSA 3072 bits\n"
      "   3)   RSA 4096 bits\n"
      "NOTE: PGP 2.x users cannot read any of these keys: keep your version-3 RSA key\n"
      "for mail to them.\n");
  std::string choice = AskLine(c, "Choose 1, 2 or 3: ");
  // Blanks are dropped wherever they stand, so " 2 " still selects RSA 3072. An empty answer keeps
  // the elliptic-curve default set on the next line.
  choice.erase(std::remove(choice.begin(), choice.end(), ' '), choice.end());
  std::string primary = "ed25519", subkey = "cv25519";
  if (choice == "2") {
    primary = subkey = "rsa3072";
  } else if (choice == "3") {
    primary = subkey = "rsa4096";
  } else if (!choice.empty() && choice != "1") {
    throw PgpFailure{KeyGenerationError, "Unknown key type '" + Printable(choice) + "'."};
  }
  Say("\nYou need a user ID for your public key.  The desired form for this\n"
      "user ID is your name, followed by your E-mail address enclosed in\n"
      "<angle brackets>, if you have an E-mail address.\n");
  std::string uid =
      CheckedUserId(AskLine(c, "Enter a user ID for your public key: \n"), KeyGenerationError);
  Say("\nYou need a pass phrase to protect your secret key.\n"
      "Your pass phrase can be any sentence or phrase and may have many\n"
      "words, spaces, punctuation, or any other printable characters.\n");
  Secret pass;
  AskNewPassPhrase(c, KeyGenerationError, pass);
  std::set<std::string> before = Fingerprints(e.PublicKeys());
  // Holds pass by reference and serves both runs below, so pass must not be wiped before the
  // second one has ended.
  auto answer = [&](const std::string& q) -> std::optional<Answer> {
    if (q == "GET_HIDDEN passphrase.enter") return Give(pass);
    return std::nullopt;
  };
  Say("\nGenerating the key...\n");
  // The arguments after the user ID are algorithm, usage and expiry: gpg's default usage for a
  // primary key, and no expiry date.
  GpgResult r = e.Runner().Run({"--quick-gen-key", uid, primary, "default", "never"}, answer);
  std::string fpr;
  // The status line gives a type letter, a blank and the fingerprint, so "P 0123ABCD" yields
  // "0123ABCD". Without a blank, npos + 1 wraps to 0 and the whole text is taken. fpr stays empty
  // when gpg reported no key.
  if (auto created = r.Arg("KEY_CREATED")) fpr = created->substr(created->find(' ') + 1);
  GpgResult sub;
  if (r.ExitCode == 0 && !fpr.empty()) {
    sub = e.Runner().Run({"--quick-add-key", fpr, subkey, "encr", "never"}, answer);
  }
  // Wiped before the results are judged, because both failures below leave by an exception.
  pass.Wipe();
  if (r.ExitCode != 0 || fpr.empty()) {
    throw PgpFailure{KeyGenerationError, "Key generation failed; the keyring is unchanged."};
  }
  // Tested after the primary key's own failure, as sub is untouched when the first run failed.
  // Here the primary key is already in the keyring, so the message gives its fingerprint instead
  // of calling the keyring unchanged.
  if (sub.ExitCode != 0 || !sub.Has("KEY_CREATED")) {
    throw PgpFailure{KeyGenerationError,
                     "The key " + fpr + " was made, but not its encryption subkey."};
  }
  std::vector<Key> after = e.PublicKeys();
  for (const Key& k : after) {
    if (k.Fingerprint == fpr) Say("\nKey generation completed.\n" + Printable(Entry(k, true)));
  }
  return Ok;
}

// Signs every user ID of the key that the signer has not signed yet, and proves it by counting the
// unsigned ones before and after.
int Certify(Gnupg2Engine& e) {
  const CommandLine& c = e.Cmd();
  std::string wanted = NeedUserId(c, "certify a key");
  std::vector<Key> keys = e.PublicKeys();
  const Key* key = FindKey(keys, wanted);
  if (!key) NotFound(e);
  std::vector<Key> secret = e.SecretKeys();
  std::string who = c.User ? *c.User : e.GetSession().Env().Myname;
  // With neither a user on the command line nor Myname set, the first secret key signs. signer may
  // point into secret, so that vector must stay unchanged until the end of the function.
  const Key* signer = who.empty() && !secret.empty() ? &secret.front() : FindKey(secret, who);
  if (!signer) {
    throw PgpFailure{KeySignatureError,
                     Printable("Key matching userid '" + who + "' not found in file '" +
                               e.GetSession().Env().Pubring + "'.")};
  }
  // Counts the user IDs that carry no signature by the signer's key ID: with three user IDs, one
  // of them signed, it returns 2. It lists the keys anew at each call, so the second call sees
  // what gpg wrote.
  auto uncertified = [&]() {
    size_t count = 0;
    for (const Key& k : e.List(KeyListing::Signatures)) {
      if (k.Fingerprint != key->Fingerprint) continue;
      for (const KeyUserId& u : k.UserIds) {
        bool has = false;
        for (const KeySignature& sig : u.Signatures) has = has || sig.Keyid == signer->Keyid;
        count += has ? 0 : 1;
      }
    }
    return count;
  };
  // Only a key signed on all its user IDs stops here. One that gained a user ID since it was last
  // certified goes on, and gpg adds the signature still lacking.
  if (uncertified() == 0) {
    throw PgpFailure{KeySignatureError,
                     Printable("Key is already signed by user '" + signer->FirstUserId() +
                               "'; the keyring is unchanged.")};
  }
  Say(Printable("\nKey for user ID: " + key->FirstUserId() + "\n") + Entry(*key, true));
  if (!AskYesNo(c,
                "\n\nREAD CAREFULLY:  Based on your own direct first-hand knowledge, are you\n"
                "absolutely certain that you are prepared to solemnly certify that the\n"
                "above public key actually belongs to the user specified by the above\n"
                "user ID (y/N)? ",
                false)) {
    Say("\nKey not certified; the keyring is unchanged.\n");
    return Ok;
  }
  bool badPass = false;
  // The "!" after the fingerprint makes gpg use exactly that key and not choose another key or
  // subkey belonging to it.
  GpgResult r = e.RunWithPassPhrase(
      {"--local-user", signer->Fingerprint + "!", "--quick-sign-key", key->Fingerprint}, badPass);
  // Reported ahead of the general test, which would otherwise hide the real cause behind "Key
  // signature error."
  if (badPass) throw PgpFailure{KeySignatureError, "Error:  Bad pass phrase."};
  if (r.ExitCode != 0 || uncertified() != 0) {
    throw PgpFailure{KeySignatureError, "Key signature error."};
  }
  Say("\nKey signature certificate added.\n");
  return Ok;
}

// Works from the secret keys, since both a new user ID and a new pass phrase need the secret part.
// Both questions are asked before anything is changed; the changes are then made one after the
// other, the user ID first.
int Edit(Gnupg2Engine& e) {
  const CommandLine& c = e.Cmd();
  std::string wanted = c.Args.empty() ? e.GetSession().Env().Myname : c.Args[0];
  std::vector<Key> secret = e.SecretKeys();
  // An empty name, neither typed nor set as Myname, means the first secret key. key points into
  // secret, which therefore has to outlive it.
  const Key* key = wanted.empty() && !secret.empty() ? &secret.front() : FindKey(secret, wanted);
  if (!key) NotFound(e);
  Say(Printable("\nEditing userid \"" + wanted + "\" in key ring: '" + e.GetSession().Env().Pubring +
                "'.\n\n" + KeyDescription(*key) + "\nCurrent user ID: " + key->FirstUserId() +
                "\n"));
  std::string newUid;
  if (AskYesNo(c, "Do you want to add a new user ID (y/N)? ", false)) {
    newUid = CheckedUserId(AskLine(c, "Enter the new user ID: "), KeyEditError);
  }
  bool change = AskYesNo(c, "Do you want to change your pass phrase (y/N)? ", false);
  // An empty newUid can only mean the user declined, because CheckedUserId throws rather than
  // return an empty text.
  if (newUid.empty() && !change) {
    Say("\nSecret key ring unchanged.\n");
    return Ok;
  }
  std::string fpr = key->Fingerprint;
  if (!newUid.empty()) {
    bool badPass = false;
    GpgResult r = e.RunWithPassPhrase({"--quick-add-uid", fpr, newUid}, badPass);
    bool added = false;
    // The new user ID must appear, byte for byte, on the key with this fingerprint. The trimmed
    // text is compared, the same one that was handed to gpg.
    for (const Key& k : e.PublicKeys()) {
      if (k.Fingerprint != fpr) continue;
      for (const KeyUserId& u : k.UserIds) added = added || u.Text == newUid;
    }
    if (badPass) throw PgpFailure{KeyEditError, "Error:  Bad pass phrase."};
    if (r.ExitCode != 0 || !added) {
      throw PgpFailure{KeyEditError, "The user ID was not added; the keyring is unchanged."};
    }
    Say("\nUser ID added.\n");
  }
  if (change) {
    // newPass and haveNew live outside the loop, so a new pass phrase chosen once is given again
    // in a later attempt, or when gpg repeats its request, without asking the user twice.
    Secret newPass;
    bool haveNew = false;
    // gpg asks for the current pass phrase first (the agent asks even when it has it
    // cached), then for the new one, which is asked for only then.
    bool changed = false;
    for (int attempt = 0; attempt < 3 && !changed; ++attempt) {
      // gpg uses the same question for the old and the new pass phrase, so only the order tells
      // them apart: request 1 gets the old one, request 2 and later the new one. Each attempt is a
      // new gpg run, so the count starts again at 0.
      int asked = 0;
      Secret oldPass;
      GpgResult r = e.Runner().Run(
          {"--change-passphrase", fpr}, [&](const std::string& q) -> std::optional<Answer> {
            if (q != "GET_HIDDEN passphrase.enter") return std::nullopt;
            if (++asked > 1) {
              if (!haveNew) AskNewPassPhrase(c, KeyEditError, newPass, true);
              haveNew = true;
              return Give(newPass);
            }
            // attempt > 0 tells PassPhraseFor that the pass phrase given in the previous run was
            // wrong.
            e.GetSession().PassPhraseFor(key->FirstUserId(), SecretKeyOf(*key), attempt > 0, oldPass,
                                         "Enter your current pass phrase: ");
            return oldPass;
          });
      oldPass.Wipe();
      changed = r.ExitCode == 0 && r.Has("SUCCESS keyedit.passwd");
      // Code 11 is GPG_ERR_BAD_PASSPHRASE, the one failure worth another try. Any other error ends
      // the loop, and so does batch mode.
      if (changed || StatusErrorCode(r) != 11 || c.Batchmode) break;
      Say("\nError:  Bad pass phrase.\n");
    }
    newPass.Wipe();
    // Reached after a user ID may already have been added: that change stays, and the message
    // speaks of the pass phrase alone.
    if (!changed) throw PgpFailure{KeyEditError, "Pass phrase unchanged."};
  }
  Say("\nSecret key ring updated.\n");
  return Ok;
}

// Lets the user mark signatures on one user ID, then plays the marks back to gpg's --edit-key
// dialogue. The marks go by position, so they hold only for the order of this listing.
int RemoveSignature(Gnupg2Engine& e) {
  const CommandLine& c = e.Cmd();
  std::string wanted = NeedUserId(c, "remove signatures");
  OnlyTheKeybox(e, 1);
  std::vector<Key> listed = e.List(KeyListing::Signatures);
  const Key* full = FindKey(listed, wanted);
  if (!full) NotFound(e);
  if (full->UserIds.empty()) {
    throw PgpFailure{SignatureRemoveError, "Key has no user ID to remove signatures from."};
  }
  size_t uidIndex = WantedUserId(*full, wanted);
  std::vector<bool> remove = AskSignaturesToRemove(
      c, *full, uidIndex, [](std::string line) { return Printable(line); });
  // Counted now because the marks are moved into the dialogue below, while the number is still
  // needed for the closing message.
  size_t removing = std::count(remove.begin(), remove.end(), true);
  if (removing == 0) {
    Say("\nNo key signatures removed; the keyring is unchanged.\n");
    return Ok;
  }
  // gpg goes through the signatures of the user ID in the order listed, as here.
  DelsigDialogue dialogue(uidIndex, std::move(remove));
  std::set<std::string> before = Fingerprints(listed);
  // dialogue is captured by reference because one object must follow the whole conversation: each
  // question is answered according to those before it.
  GpgResult r = e.Runner().Run({"--edit-key", full->Fingerprint},
                               [&](const std::string& q) -> std::optional<Answer> {
                                 if (std::optional<std::string> reply = dialogue.Reply(q))
                                   return *reply;
                                 return std::nullopt;
                               });
  // Equality is asked for here, not the subset test used for removing or adding keys: deleting
  // signatures must leave the set of keys exactly as it was.
  if (r.ExitCode != 0 || Fingerprints(e.PublicKeys()) != before) {
    throw PgpFailure{SignatureRemoveError, "Removing the signatures failed."};
  }
  Say(SignaturesRemovedLine(removing));
  return Ok;
}

// The keys in data, one block of packets per key, each starting at its public key packet.
std::vector<std::string> SplitKeys(const std::string& data) {
  std::vector<std::string> blocks;
  PacketWalk walk = WalkPackets(data);
  std::vector<size_t> starts;
  for (const Packet& p : walk.Packets) {
    // Only a primary public key packet opens a block; the user IDs, signatures and subkeys that
    // follow stay with it. Packets ahead of the first key belong to no block and are dropped.
    if (p.Type == PublicKeyPacket) starts.push_back(p.Offset);
  }
  for (size_t i = 0; i < starts.size(); ++i) {
    // A block ends where the next key starts, and the last one at the end of the data. Starts at 0
    // and 900 in 1500 bytes give blocks of 900 and 600 bytes.
    size_t end = i + 1 < starts.size() ? starts[i + 1] : data.size();
    blocks.push_back(data.substr(starts[i], end - starts[i]));
  }
  return blocks;
}

}  // namespace

// Offers the keys one at a time, collects the accepted ones and imports them in a single gpg run,
// so the keybox stays untouched until every question is answered.
int Gnupg2AddKeys(Gnupg2Engine& e, const std::string& keyData, const std::string& source) {
  const CommandLine& c = e.Cmd();
  Session& s = e.GetSession();
  PacketWalk walk = WalkPackets(keyData);
  // Data whose packets cannot be walked to the end is refused as a whole, since SplitKeys cuts at
  // the offsets of that same walk.
  if (keyData.empty() || !walk.Error.empty() || !HoldsKeys(walk)) {
    throw PgpFailure{InvalidFile, "No keys found in '" + source + "'."};
  }
  std::vector<Key> existing = e.PublicKeys();
  std::set<std::string> have = Fingerprints(existing);
  Say("\nLooking for new keys...\n");
  std::string accepted;
  std::vector<std::string> acceptedFprs;
  int offered = 0;
  for (const std::string& block : SplitKeys(keyData)) {
    std::string path = s.Scratch("offered.pgp");
    // Each key is written alone, so the listing that follows describes this block and no other.
    WriteFileAtomically(path, block);
    // show-only lists the key as gpg would import it, and imports nothing.
    GpgResult shown = e.Runner().Run(
        {"--with-colons", "--with-fingerprint", "--import-options", "show-only", "--import", path});
    std::vector<Key> candidates = ParseColonListing(shown.Out, true);
    // Exactly one key must come back for the one block. None means gpg would not import it; the
    // block is skipped and the remaining keys are still offered.
    if (candidates.size() != 1) {
      Say("A key that GnuPG 2 cannot use (a PGP 2.x key, or a damaged one) is skipped.\n");
      continue;
    }
    // Counts the usable keys, whether or not the user takes them. That separates the two endings
    // below: nothing usable is an error, everything declined is Ok.
    ++offered;
    const Key& k = candidates.front();
    if (OfferKey(c, k, have.count(k.Fingerprint) > 0, existing, s.Env().Pubring,
                 [](std::string text) { return Printable(text); })) {
      // Blocks are whole runs of packets, so joined end to end they form valid input for one
      // import.
      accepted += block;
      acceptedFprs.push_back(k.Fingerprint);
    }
  }
  if (offered == 0) throw PgpFailure{InvalidFile, "No keys found in '" + source + "'."};
  if (acceptedFprs.empty()) {
    Say("\nNo new keys added; keyring '" + s.Env().Pubring + "' is unchanged.\n");
    return Ok;
  }
  std::string chosen = s.Scratch("chosen.pgp");
  WriteFileAtomically(chosen, accepted);
  GpgResult r = e.Runner().Run({"--import", chosen});
  std::set<std::string> after = Fingerprints(e.PublicKeys());
  // The import must lose no key that was there and must bring in each accepted one. For a key
  // already present, which gpg merges, the fingerprints look the same before and after, so there
  // the exit code decides.
  bool complete = std::includes(after.begin(), after.end(), have.begin(), have.end());
  for (const std::string& f : acceptedFprs) complete = complete && after.count(f);
  if (r.ExitCode != 0 || !complete) {
    throw PgpFailure{KeyAddError, "Could not add the keys to '" + s.Env().Pubring + "'."};
  }
  Say(KeysAddedLine(acceptedFprs.size(), s.Env().Pubring));
  return Ok;
}

// Runs the key command named on the command line and returns the program's exit code; failures
// that end a command early come out as PgpFailure instead.
int Gnupg2KeyCommand(Gnupg2Engine& e) {
  const CommandLine& c = e.Cmd();
  switch (c.Operation) {
    case Operation::KeyView:
      return View(e, false);
    case Operation::KeyCheck:
      return View(e, true);
    case Operation::KeyRemove:
      return Remove(e);
    case Operation::KeyGenerate:
      return Generate(e);
    case Operation::KeySign:
      return Certify(e);
    case Operation::KeyEdit:
      return Edit(e);
    case Operation::KeyRemoveSignature:
      return RemoveSignature(e);
    case Operation::KeyAdd: {
      // Tested first because Args[0] is read below. The keyring argument is checked next, before
      // the key file is opened.
      if (c.Args.empty()) throw PgpFailure{BadArguments, "A key file name is required."};
      OnlyTheKeybox(e, 1);
      return Gnupg2AddKeys(e, ReadKeyFile(c.Args[0]), c.Args[0]);
    }
    default:
      return BadArguments;
  }
}

}  // namespace wx::pgp
