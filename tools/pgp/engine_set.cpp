#include "engine_set.h"

#include <sys/stat.h>

#include <cerrno>

#include "exit_codes.h"
#include "gpg1_engine.h"
#include "gpg2_engine.h"
#include "message_parts.h"
#include "mixed_keys.h"
#include "ring_key_ids.h"

namespace wx::pgp {
namespace {

// Whether a ring holds nothing: absent, or a regular file of no bytes.
bool EmptyRing(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode) && st.st_size == 0;
}

// The PGP 2.x rings' keys that the names wanted can take (all of them when wanted is
// empty). gpg1 is not run when the rings are empty, or when no key of the ring listed can
// be one that the names take (read here; gpg1 is shown both rings, so a damaged one still
// gets gpg1's listing and its diagnosis).
std::vector<Key> ClassicKeys(EngineSet& set, KeyListing which,
                             const std::vector<std::string>& wanted = {}) {
  const PgpEnv& env = set.Classic().Env();
  if (EmptyRing(env.Pubring) && EmptyRing(env.Secring)) return {};
  if (!wanted.empty()) {
    const bool secret = which == KeyListing::Secret;
    const std::optional<bool> may = RingMayHold(secret ? env.Secring : env.Pubring, wanted);
    const bool otherRead = RingHoldsKeyIds(secret ? env.Pubring : env.Secring, {}).has_value();
    if (may && !*may && otherRead) return {};
  }
  return set.Classic().List(which);
}

bool Holds(const std::vector<Key>& keys, const std::string& wanted) {
  for (const Key& k : keys) {
    if (KeyMatches(k, wanted)) return true;
  }
  return false;
}

}  // namespace

EngineSet::EngineSet(Session& s) : main_(MakeEngine(s)) {
  if (!s.Env().HasBothKinds()) return;
  PgpEnv classic = s.Env();
  classic.Pubring = classic.ClassicPubring;
  classic.Secring = classic.ClassicSecring;
  classic_ = std::make_unique<Gpg1Engine>(s, std::move(classic));
}

Engine& EngineSet::ForKeyring(const std::string& path) {
  if (!Both()) return Main();
  PgpEnv probe;
  probe.Pubring = path;
  return UsesGnupg2(probe) ? Modern() : Classic();
}

Engine& EngineForKey(EngineSet& set, const std::string& wanted, KeyListing which) {
  if (!set.Both()) return set.Main();
  if (Holds(KeysNamed(set.Modern(), which, {wanted}), wanted)) return set.Modern();
  if (Holds(ClassicKeys(set, which, {wanted}), wanted)) return set.Classic();
  return set.Modern();
}

ChosenSigner ChooseSigner(EngineSet& set, Engine* recipients) {
  const CommandLine& c = set.Cmd();
  const std::string who = c.User ? *c.User : set.Modern().Env().Myname;
  std::vector<std::string> wanted;
  if (!who.empty()) wanted.push_back(who);
  std::vector<Key> classic = ClassicKeys(set, KeyListing::Secret, wanted);
  std::vector<Key> modern = KeysNamed(set.Modern(), KeyListing::Secret, wanted);
  auto pick = [&](Engine& e, const std::vector<Key>& keys) -> const Key* {
    if (recipients && recipients != &e) return nullptr;
    if (who.empty()) return keys.empty() ? nullptr : &keys.front();
    return FindOneKey(keys, who);
  };
  if (const Key* k = pick(set.Modern(), modern)) return {&set.Modern(), *k};
  if (const Key* k = pick(set.Classic(), classic)) return {&set.Classic(), *k};
  std::string place =
      recipients ? recipients->SecretKeysPlace()
                 : set.Modern().SecretKeysPlace() + " or " + set.Classic().SecretKeysPlace();
  std::string why = recipients
                        ? std::string("\n(The recipients' keys are ") +
                              (recipients == &set.Classic() ? "PGP 2.x keys" : "newer keys") +
                              ": a key of the same kind signs for them.)"
                        : "";
  throw PgpFailure{SignatureError, "Key matching userid '" + who + "' not found in " + place + "." +
                                       why + "\nSignature error"};
}

ChosenRecipients ChooseRecipients(EngineSet& set) {
  const std::vector<std::string> wanted = WantedRecipients(set.Cmd());
  std::vector<Key> all = ClassicKeys(set, KeyListing::Public, wanted);
  const size_t classicCount = all.size();
  for (Key& k : KeysNamed(set.Modern(), KeyListing::Public, wanted)) all.push_back(std::move(k));
  const std::string places =
      "file '" + set.Classic().Env().Pubring + "' or '" + set.Modern().Env().Pubring + "'";
  std::vector<const Key*> found = FindRecipients(set.Modern(), all, wanted, places);
  RefuseMixedRecipients(found);
  std::vector<const Key*> classic, modern;
  for (const Key* k : found) {
    (static_cast<size_t>(k - all.data()) < classicCount ? classic : modern).push_back(k);
  }
  // Keys of one kind that live on both sides (a version-4 key in the PGP 2.x rings):
  // no one engine holds them all either.
  RefuseMixedRings(classic, modern);
  ChosenRecipients chosen{classic.empty() ? &set.Modern() : &set.Classic(), {}};
  for (const Key* k : found) chosen.Keys.push_back(*k);
  return chosen;
}

}  // namespace wx::pgp
