// The key commands: view, check, remove, add, certify, edit, remove signatures, with
// PGP 2.6's dialogue; the engine does the work and every change is checked by listing the
// keys again before it is kept.
#include <algorithm>
#include <set>

#include "engine.h"
#include "engine_set.h"
#include "exit_codes.h"
#include "key_file.h"
#include "key_kinds.h"
#include "key_listing.h"
#include "key_offer.h"
#include "openpgp/packet_walk.h"
#include "pager.h"
#include "signature_removal.h"
#include "terminal_io.h"

namespace wx::pgp {
namespace {

// The callers compare a ring before and after a change through these sets. Listing order plays no
// part in that, so two sets that differ mean a key came or went.
std::set<std::string> Fingerprints(const std::vector<Key>& keys) {
  std::set<std::string> ids;
  for (const Key& k : keys) ids.insert(k.Fingerprint);
  return ids;
}

// True when every key of before is still in after (but except).
bool KeepsAll(const std::set<std::string>& before, const std::set<std::string>& after,
              const std::string& except = "") {
  // Keys found just in after are ignored, so this also suits a change that adds keys; Certify,
  // Edit and RemoveSignature, which add none, compare whole sets instead. With before {A, B},
  // after {B, C} and except A the result is true; without except it is false at A.
  for (const std::string& id : before) {
    if (id != except && !after.count(id)) return false;
  }
  return true;
}

// Being noreturn, this lets a caller use its key pointer right after the null check, without an
// else branch.
[[noreturn]] void NotFound(const std::string& ring) {
  throw PgpFailure{KeyDoesNotExist, "Key not found in key ring '" + ring + "'."};
}

// The keyring a key command names after its user ID, else PubRing.
void RingArgument(Engine& e, size_t index) {
  // View and Remove pass index 1, since the user ID stands at 0. With a lone user ID the size is
  // 1, which is not greater than 1, so no ring was named.
  const CommandLine& c = e.Cmd();
  if (c.Args.size() > index) {
    e.UseKeyring(c.Args[index]);
  } else {
    e.NeedKeyrings(true, false);
  }
}

// The keys of e's public ring that the user ID (if any) matches, with their count.
void ListKeysOf(Engine& e, bool check, Pager& out, int& count, int& bad) {
  const CommandLine& c = e.Cmd();
  std::vector<Key> keys = e.List(check ? KeyListing::CheckSignatures : KeyListing::Public);
  // A missing first argument and an empty one both give an empty filter, which lets every key
  // through.
  std::string filter = c.Args.empty() ? "" : c.Args[0];
  out.Say("\nKey ring: '" + e.Env().Pubring + "'\n" + ListHeader);
  // The ring's own numbers go into its summary and are then added to the caller's totals, because
  // ViewBoth calls this once per side and needs one exit code for all. CheckedKeyEntry raises
  // badHere; the plain listing leaves it at 0.
  int here = 0, badHere = 0;
  for (const Key& k : keys) {
    if (!filter.empty() && !KeyMatches(k, filter)) continue;
    ++here;
    out.Say(check ? CheckedKeyEntry(k, badHere) : KeyListingEntry(k, c.Fingerprints));
  }
  out.Say(MatchSummary(here, badHere));
  count += here;
  bad += badHere;
}

// A bad signature outweighs a missing key. Zero matches count as a failure just when an argument
// was given, so viewing an empty ring without one is Ok.
int ViewCode(const CommandLine& c, int count, int bad) {
  if (bad) return KeyCheckError;
  return !c.Args.empty() && count == 0 ? KeyDoesNotExist : Ok;
}

int View(Engine& e, bool check) {
  RingArgument(e, 1);
  Pager out(e.Cmd());
  int count = 0, bad = 0;
  ListKeysOf(e, check, out, count, bad);
  out.Finish();
  return ViewCode(e.Cmd(), count, bad);
}

// Asks, deletes through the engine, then compares fresh listings with those taken before. Both
// ways of declining return before DeleteKey has run.
int Remove(Engine& e) {
  const CommandLine& c = e.Cmd();
  std::string wanted = NeedUserId(c, "remove a key");
  RingArgument(e, 1);
  std::vector<Key> keys = e.PublicKeys();
  const Key* key = FindKey(keys, wanted);
  Say("\nRemoving from key ring: '" + e.Env().Pubring + "', userid \"" + wanted + "\".\n");
  if (!key) NotFound(e.Env().Pubring);
  const std::string fpr = key->Fingerprint;
  Say('\n' + KeyDescription(*key));
  if (!AskYesNo(c, "\nAre you sure you want this key removed (y/N)? ", false)) {
    Say("Key not removed.\n");
    return Ok;
  }
  std::vector<Key> secret = e.SecretKeys();
  // The secret ring is searched by fingerprint rather than by the user ID typed, which could match
  // a different key there.
  bool inSecret = Fingerprints(secret).count(fpr) > 0;
  bool removeSecret =
      inSecret && AskYesNo(c,
                           "\nKey or user ID is also present in secret keyring.\n"
                           "Do you also want to remove it from the secret keyring (y/N)? ",
                           false);
  // Reached when the user keeps the secret key but wants the public one gone. An engine that can
  // separate the two goes on; for any other the command must stop here, before DeleteKey.
  if (inSecret && !removeSecret && !e.KeepsPublicWithoutSecret()) {
    Say("\nGnuPG 2 removes a public key only together with its secret key.\nKey not removed.\n");
    return KeyRemoveError;
  }
  GpgResult r = e.DeleteKey(*key, removeSecret);
  std::set<std::string> after = Fingerprints(e.PublicKeys());
  // The exit code alone does not decide: the key must be gone and every other key still listed.
  // fpr is passed as the exception because its absence is the aim.
  bool ok = r.ExitCode == 0 && !after.count(fpr) && KeepsAll(Fingerprints(keys), after, fpr);
  // The secret ring is compared only when a key was to leave it, with the same two conditions.
  if (ok && removeSecret) {
    std::set<std::string> secAfter = Fingerprints(e.SecretKeys());
    ok = !secAfter.count(fpr) && KeepsAll(Fingerprints(secret), secAfter, fpr);
  }
  if (!ok) throw PgpFailure{KeyRemoveError, "Key removal failed; the keyrings are unchanged."};
  e.Commit();
  Say("\nKey removed from key ring.\n");
  return Ok;
}

// The signer of -ks: -u's key, else MyName's, else the first secret key.
const Key& Certifier(Engine& e, const std::vector<Key>& secret) {
  // The result refers into secret, so the caller must keep that vector alive and unchanged for as
  // long as it uses the signer.
  std::string who = e.Cmd().User ? *e.Cmd().User : e.Env().Myname;
  const Key* signer = who.empty() && !secret.empty() ? &secret.front() : FindKey(secret, who);
  if (!signer) {
    throw PgpFailure{KeySignatureError,
                     "Key matching userid '" + who + "' not found in " + e.SecretKeysPlace() + "."};
  }
  return *signer;
}

// Declared ahead because Generate calls it and its definition stands further down, before Edit.
std::string CheckedUserId(std::string uid, ExitCode failure);

// Type, user ID and pass phrase are all collected before MakeKey, so a refused answer throws while
// no key has been made.
int Generate(Engine& e) {
  const CommandLine& c = e.Cmd();
  std::vector<std::string> types = e.KeyTypes();
  Say("\nPick your key type:\n");
  for (size_t i = 0; i < types.size(); ++i) {
    Say("   " + std::to_string(i + 1) + ")   " + types[i] + "\n");
  }
  Say(e.KeyTypesNote());
  std::string choice = AskLine(c, "Choose 1, 2 or 3: ");
  choice.erase(std::remove(choice.begin(), choice.end(), ' '), choice.end());
  size_t type = 0;
  // One digit within the menu is taken: with three types, '2' gives index 1. An empty line keeps
  // index 0, the first type, and anything else, such as "12", is refused.
  if (choice.size() == 1 && choice[0] >= '1' && choice[0] < '1' + static_cast<int>(types.size())) {
    type = static_cast<size_t>(choice[0] - '1');
  } else if (!choice.empty()) {
    throw PgpFailure{KeyGenerationError, "Unknown key type '" + choice + "'."};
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
  AskNewPassPhrase(c, pass, false, KeyGenerationError);
  // Both listings have to be taken before MakeKey; afterwards there would be nothing to measure
  // the result against.
  std::set<std::string> pubBefore = Fingerprints(e.PublicKeys());
  std::set<std::string> secBefore = Fingerprints(e.SecretKeys());
  std::string fpr = e.MakeKey(type, uid, pass);
  // The pass phrase has done its work once the key is made, so it is erased before the listings
  // and checks that follow.
  pass.Wipe();
  std::vector<Key> after = e.PublicKeys();
  std::set<std::string> pubAfter = Fingerprints(after), secAfter = Fingerprints(e.SecretKeys());
  // The sets grow by the new key, so they cannot be compared for equality. Instead no old key may
  // be missing, and the new fingerprint must show up in both rings.
  if (!KeepsAll(pubBefore, pubAfter) || !KeepsAll(secBefore, secAfter) || !pubAfter.count(fpr) ||
      !secAfter.count(fpr)) {
    throw PgpFailure{KeyGenerationError,
                     "The keyrings came out with keys missing; they are unchanged."};
  }
  e.Commit();
  for (const Key& k : after) {
    if (k.Fingerprint == fpr) Say("\nKey generation completed.\n" + KeyListingEntry(k, true));
  }
  return Ok;
}

int Certify(Engine& e) {
  const CommandLine& c = e.Cmd();
  std::string wanted = NeedUserId(c, "certify a key");
  std::vector<Key> keys = e.PublicKeys();
  const Key* key = FindKey(keys, wanted);
  if (!key) NotFound(e.Env().Pubring);
  std::vector<Key> secret = e.SecretKeys();
  // signer points into secret, which therefore has to stay untouched until the end of the
  // function.
  const Key& signer = Certifier(e, secret);
  // Every user ID of the key that the signer has not yet signed is certified.
  auto uncertified = [&]() {
    // Each call lists the ring afresh, so the same lambda measures the state before and after
    // signing. One signature with the signer's key ID is enough for a user ID: of three user IDs
    // with one signed, the count is 2.
    size_t count = 0;
    for (const Key& k : e.List(KeyListing::Signatures)) {
      if (k.Fingerprint != key->Fingerprint) continue;
      for (const KeyUserId& u : k.UserIds) {
        bool has = false;
        for (const KeySignature& sig : u.Signatures) has = has || sig.Keyid == signer.Keyid;
        count += has ? 0 : 1;
      }
    }
    return count;
  };
  // Tested ahead of the question, so that nobody is asked to vouch for a key on which nothing is
  // left to sign.
  if (uncertified() == 0) {
    throw PgpFailure{KeySignatureError, "Key is already signed by user '" + signer.FirstUserId() +
                                            "'; the keyring is unchanged."};
  }
  Say("\nKey for user ID: " + key->FirstUserId() + "\n" + KeyListingEntry(*key, true));
  if (!AskYesNo(c,
                "\n\nREAD CAREFULLY:  Based on your own direct first-hand knowledge, are you\n"
                "absolutely certain that you are prepared to solemnly certify that the\n"
                "above public key actually belongs to the user specified by the above\n"
                "user ID (y/N)? ",
                false)) {
    Say("\nKey not certified; the keyring is unchanged.\n");
    return Ok;
  }
  std::set<std::string> pubBefore = Fingerprints(keys), secBefore = Fingerprints(secret);
  bool badPass = false;
  GpgResult r = e.CertifyKey(*key, signer, badPass);
  // Tested before the general check, which would otherwise report a mistyped pass phrase as a
  // plain signature error.
  if (badPass) throw PgpFailure{KeySignatureError, "Error:  Bad pass phrase."};
  // The count must have dropped to 0, so a key signed on some of its user IDs does not pass.
  // Signing brings no key in or out, hence the strict comparison of both rings.
  if (r.ExitCode != 0 || uncertified() != 0 || Fingerprints(e.PublicKeys()) != pubBefore ||
      Fingerprints(e.SecretKeys()) != secBefore) {
    throw PgpFailure{KeySignatureError, "Key signature error; the keyring is unchanged."};
  }
  e.Commit();
  Say("\nKey signature certificate added.\n");
  return Ok;
}

// A user ID gpg can take: one line of printable text, no angle brackets in its name part
// (gpg1 builds a user ID from a name and an address).
std::string CheckedUserId(std::string uid, ExitCode failure) {
  // Blanks and tabs are cut from both ends. Text made of nothing else has no first position,
  // becomes empty and is refused below.
  size_t b = uid.find_first_not_of(" \t"), e = uid.find_last_not_of(" \t");
  uid = b == std::string::npos ? "" : uid.substr(b, e - b + 1);
  // The last " <" parts the name from the address: "Ann <a@b>" gives the name "Ann". A bare
  // "<a@b>" has no blank before the bracket, so all of it counts as the name and its brackets get
  // it refused.
  size_t lt = uid.rfind(" <");
  std::string name = lt != std::string::npos && uid.back() == '>' ? uid.substr(0, lt) : uid;
  bool bad = uid.empty() || uid.size() > 255 || name.find_first_of("<>") != std::string::npos;
  // The bytes are read as unsigned; as signed char, those from 0x80 up, which UTF-8 text uses,
  // could be negative and fail the test as control characters.
  for (unsigned char ch : uid) bad = bad || ch < 0x20 || ch == 0x7F;
  if (bad) throw PgpFailure{failure, "Invalid user ID; the keyrings are unchanged."};
  return uid;
}

int Edit(Engine& e) {
  const CommandLine& c = e.Cmd();
  std::string wanted = c.Args.empty() ? e.Env().Myname : c.Args[0];
  std::vector<Key> secret = e.SecretKeys();
  // Without an argument and without MyName the first secret key is edited. The search runs over
  // the secret keys, since both edits need the secret half.
  const Key* key = wanted.empty() && !secret.empty() ? &secret.front() : FindKey(secret, wanted);
  if (!key) NotFound(e.Env().Secring);
  const Key k = *key;
  Say("\nEditing userid \"" + wanted + "\" in key ring: '" + e.Env().Pubring + "'.\n\n" +
      KeyDescription(k) + "\nCurrent user ID: " + k.FirstUserId() + "\n");
  // An empty newUid stands for "no new user ID" from here on. That is unambiguous because
  // CheckedUserId throws rather than return an empty string.
  std::string newUid;
  if (AskYesNo(c, "Do you want to add a new user ID (y/N)? ", false)) {
    newUid = CheckedUserId(AskLine(c, "Enter the new user ID: "), KeyEditError);
  }
  bool change = AskYesNo(c, "Do you want to change your pass phrase (y/N)? ", false);
  if (newUid.empty() && !change) {
    Say("\nSecret key ring unchanged.\n");
    return Ok;
  }
  std::set<std::string> pubBefore = Fingerprints(e.PublicKeys()), secBefore = Fingerprints(secret);
  // Both rings are listed again at each call, so this can be asked after each of the two edits.
  // Neither may add or lose a key.
  auto keysKept = [&]() {
    return Fingerprints(e.PublicKeys()) == pubBefore && Fingerprints(e.SecretKeys()) == secBefore;
  };
  if (!newUid.empty()) {
    bool badPass = false;
    GpgResult r = e.AddUserId(k, newUid, badPass);
    if (badPass) throw PgpFailure{KeyEditError, "Error:  Bad pass phrase."};
    // The new text is looked for in the edited key itself, and it has to match newUid exactly,
    // trimmed as CheckedUserId returned it.
    bool added = false;
    for (const Key& listed : e.PublicKeys()) {
      if (listed.Fingerprint != k.Fingerprint) continue;
      for (const KeyUserId& u : listed.UserIds) added = added || u.Text == newUid;
    }
    if (r.ExitCode != 0 || !added || !keysKept()) {
      throw PgpFailure{KeyEditError, "The user ID was not added; the keyrings are unchanged."};
    }
    Say("\nUser ID added.\n");
  }
  if (change) {
    // The new pass phrase is asked for through the callback, when the engine calls for it.
    // keysKept runs only if the engine reports success.
    if (!e.ChangePassPhrase(k,
                            [&](Secret& into) { AskNewPassPhrase(c, into, true, KeyEditError); }) ||
        !keysKept()) {
      throw PgpFailure{KeyEditError, "Pass phrase unchanged; the keyrings are unchanged."};
    }
  }
  e.Commit();
  Say("\nSecret key ring updated.\n");
  return Ok;
}

int RemoveSignature(Engine& e) {
  const CommandLine& c = e.Cmd();
  std::string wanted = NeedUserId(c, "remove signatures");
  if (c.Args.size() > 1) e.UseKeyring(c.Args[1]);
  // gpg goes through the signatures of one user ID in keyring order; so does this list.
  std::vector<Key> listed = e.List(KeyListing::Signatures);
  const Key* full = FindKey(listed, wanted);
  if (!full) NotFound(e.Env().Pubring);
  if (full->UserIds.empty()) {
    throw PgpFailure{SignatureRemoveError, "Key has no user ID to remove signatures from."};
  }
  // This index picks the user ID for both the questions to the user and the dialogue with gpg; the
  // two must agree, or the answers would apply to other signatures.
  size_t uidIndex = WantedUserId(*full, wanted);
  std::vector<bool> remove =
      AskSignaturesToRemove(c, *full, uidIndex, [](std::string line) { return line; });
  // Counted now because remove is moved into the dialogue below and must not be read after that.
  size_t removing = std::count(remove.begin(), remove.end(), true);
  if (removing == 0) {
    Say("\nNo key signatures removed; the keyring is unchanged.\n");
    return Ok;
  }
  DelsigDialogue dialogue(uidIndex, std::move(remove));
  std::set<std::string> before = Fingerprints(listed);
  // The dialogue's reply is passed on as the answer; a line it has no reply for is handed to the
  // engine as nullopt.
  GpgResult r = e.EditKey(*full, [&](const std::string& q) -> std::optional<Answer> {
    if (std::optional<std::string> reply = dialogue.Reply(q)) return *reply;
    return std::nullopt;
  });
  // Removing signatures takes no key away, so the fingerprints must be exactly those listed
  // before.
  if (r.ExitCode != 0 || Fingerprints(e.PublicKeys()) != before) {
    throw PgpFailure{SignatureRemoveError,
                     "Removing the signatures failed; the keyring is "
                     "unchanged."};
  }
  e.Commit();
  Say(SignaturesRemovedLine(removing));
  return Ok;
}

// Checks the packets, lets the engine list the keys in them, offers each to the user and imports
// those accepted. Declining them all is Ok and leaves before ImportKeys.
int AddKeysTo(Engine& e, const std::string& keyData, const std::string& source) {
  const CommandLine& c = e.Cmd();
  PacketWalk walk = WalkPackets(keyData);
  if (keyData.empty() || !walk.Error.empty() || !HoldsKeys(walk)) {
    throw PgpFailure{InvalidFile, "No keys found in '" + source + "'."};
  }
  std::vector<Key> candidates = e.KeysOffered(keyData);
  // Packets that pass the check above can still yield no key the engine would offer, which is
  // reported in the same way.
  if (candidates.empty()) throw PgpFailure{InvalidFile, "No keys found in '" + source + "'."};
  std::vector<Key> existing = e.PublicKeys();
  std::set<std::string> have = Fingerprints(existing);
  Say("\nLooking for new keys...\n");
  std::vector<std::string> accepted;
  for (const Key& k : candidates) {
    if (OfferKey(c, k, have.count(k.Fingerprint) > 0, existing, e.Env().Pubring,
                 [](std::string text) { return text; })) {
      accepted.push_back(k.Fingerprint);
    }
  }
  if (accepted.empty()) {
    Say("\nNo new keys added; keyring '" + e.Env().Pubring + "' is unchanged.\n");
    return Ok;
  }
  GpgResult r = e.ImportKeys(accepted);
  std::set<std::string> after = Fingerprints(e.PublicKeys());
  // Old keys must all remain and every accepted one must have arrived; one missing out of several
  // fails the whole import.
  bool complete = KeepsAll(have, after);
  for (const std::string& f : accepted) complete = complete && after.count(f);
  if (r.ExitCode != 0 || !complete) {
    throw PgpFailure{KeyAddError,
                     "Could not add the keys; keyring '" + e.Env().Pubring + "' is unchanged."};
  }
  e.Commit();
  Say(KeysAddedLine(accepted.size(), e.Env().Pubring));
  return Ok;
}

// Both kinds: -kg asks which kind of key to make.
Engine& KindToMake(EngineSet& set) {
  Say("\nWhich kind of key?\n   1)   a key of today, in the GnuPG 2 keybox '" +
      set.Modern().Env().Pubring + "'\n   2)   a key of the PGP 2.x keyrings '" +
      set.Classic().Env().Pubring + "'\n");
  std::string choice = AskLine(set.Cmd(), "Choose 1 or 2: ");
  // Blanks are dropped first, so " 2 " counts as "2" and a line of blanks as empty, which picks
  // the key of today.
  choice.erase(std::remove(choice.begin(), choice.end(), ' '), choice.end());
  if (choice.empty() || choice == "1") return set.Modern();
  if (choice == "2") return set.Classic();
  throw PgpFailure{KeyGenerationError, "Unknown kind of key '" + choice + "'."};
}

// Both kinds, -kv and -kc without a keyring: the keys of each side, PGP 2.x rings first;
// with a user ID, the sides that hold it.
int ViewBoth(EngineSet& set, bool check) {
  const CommandLine& c = set.Cmd();
  std::vector<Engine*> sides;
  for (Engine* e : {&set.Classic(), &set.Modern()}) {
    bool holds = c.Args.empty();
    // Without a user ID holds is already true and the loop runs over an empty vector, which spares
    // a listing made just for this test.
    for (const Key& k : holds ? std::vector<Key>{} : e->PublicKeys())
      holds = holds || KeyMatches(k, c.Args[0]);
    if (holds) sides.push_back(e);
  }
  // With no match on either side one ring is still shown, so the user sees a listing with 0
  // matches and ViewCode returns KeyDoesNotExist.
  if (sides.empty()) sides.push_back(&set.Modern());
  Pager out(c);
  // The totals run over both sides: a match on one is enough for Ok, and a bad signature on either
  // gives KeyCheckError.
  int count = 0, bad = 0;
  for (Engine* e : sides) ListKeysOf(*e, check, out, count, bad);
  out.Finish();
  return ViewCode(c, count, bad);
}

// The engine of a key command: the one of the keyring it names, else the one that holds
// the key it acts on.
Engine& EngineOfCommand(EngineSet& set) {
  const CommandLine& c = set.Cmd();
  if (!set.Both()) return set.Main();
  // The keyring after the user ID (the key file's, for -ka).
  if (c.Args.size() > 1) return set.ForKeyring(c.Args[1]);
  // An edit needs the secret key, so the side is chosen by the secret listings and not by the
  // public ones.
  if (c.Operation == Operation::KeyEdit) {
    std::string wanted = c.Args.empty() ? set.Modern().Env().Myname : c.Args[0];
    return EngineForKey(set, wanted, KeyListing::Secret);
  }
  // -ks: the key to certify chooses; its certifier is then a key of the same side.
  return c.Args.empty() ? set.Modern() : EngineForKey(set, c.Args[0], KeyListing::Public);
}

}  // namespace

int AddKeys(EngineSet& set, const std::string& keyData, const std::string& source) {
  if (!set.Both()) return AddKeysTo(set.Main(), keyData, source);
  // The check comes before the split because SplitKeysByKind relies on well-formed packets and
  // reports no errors itself.
  PacketWalk walk = WalkPackets(keyData);
  if (keyData.empty() || !walk.Error.empty() || !HoldsKeys(walk)) {
    throw PgpFailure{InvalidFile, "No keys found in '" + source + "'."};
  }
  KeysByKind kinds = SplitKeysByKind(keyData);
  int code = Ok;
  // An empty half is skipped, since AddKeysTo would throw on it. The user goes through the PGP 2.x
  // keys first, and the first code other than Ok is the one returned.
  if (!kinds.Version3.empty()) code = AddKeysTo(set.Classic(), kinds.Version3, source);
  if (!kinds.Newer.empty()) {
    int newer = AddKeysTo(set.Modern(), kinds.Newer, source);
    if (code == Ok) code = newer;
  }
  return code;
}

int DoKeyCommand(EngineSet& set) {
  const CommandLine& c = set.Cmd();
  if (set.Both()) {
    const bool view = c.Operation == Operation::KeyView || c.Operation == Operation::KeyCheck;
    // With two arguments a ring is named, and the command goes on to the engine of that ring
    // instead.
    if (view && c.Args.size() < 2) return ViewBoth(set, c.Operation == Operation::KeyCheck);
    if (c.Operation == Operation::KeyGenerate) return Generate(KindToMake(set));
    // Only the case with one argument is split over both rings. With a second argument the named
    // ring takes all the keys, and with none the switch below reports the missing file name.
    if (c.Operation == Operation::KeyAdd && c.Args.size() == 1) {
      return AddKeys(set, ReadKeyFile(c.Args[0]), c.Args[0]);
    }
  }
  Engine& e = EngineOfCommand(set);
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
      if (c.Args.empty()) throw PgpFailure{BadArguments, "A key file name is required."};
      if (c.Args.size() > 1) e.UseKeyring(c.Args[1]);
      return AddKeysTo(e, ReadKeyFile(c.Args[0]), c.Args[0]);
    }
    default:
      return BadArguments;
  }
}

}  // namespace wx::pgp
