// The addressee's keys in a key list: the keys whose user IDs name the addressee's
// FidoNet address in any of the forms FidoNet users write ("Joe Sysop <2:999/5>",
// "Joe Sysop, 2:999/5", "Joe Sysop 2:999/5.3", "joe@p3.f5.n999.z2.fidonet.org"), and
// those that hold the addressee's name as whole words, case-insensitive. A key that
// names the address ranks above one that only names the name, and a valid key above one
// that is not.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "keyring/key_list.h"
#include "keyring/key_tags.h"
#include "keyring/recipient_use.h"
#include "message/addressee.h"

namespace wx {

struct AddresseeKeys {
  KeyNumber Best = 0;      // the key the pick list opens on; 0 for none
  KeyNumber Tagged = 0;    // the one key to tag: the only valid key that names the address,
                           // or with no valid key naming it the only valid one naming the
                           // name; 0
  bool ByAddress = false;  // Best names the address
};

// Over keys 1..count of list; now (seconds since 1970) decides which keys have expired.
// Revoked, expired and encryption-less keys are never chosen (JudgeRecipientKey).
AddresseeKeys FindAddresseeKeys(const KeyList& list, KeyNumber count, const Addressee& addressee,
                                uint32_t now);
// The same with the judgement of each key given.
AddresseeKeys FindAddresseeKeys(const KeyList& list, KeyNumber count, const Addressee& addressee,
                                const std::function<RecipientUse(const KeyEntry&)>& judge);

// The entries tagged among 1..count, in the order of their addresses: the same keys give
// the same result after the list was sorted.
std::vector<const KeyEntry*> TaggedEntries(const KeyList& list, const KeyTags& tags,
                                           KeyNumber count);

// Whether text holds the words of name in the same order, each whole (case is ignored
// for the letters A to Z; blanks, punctuation, "_" and "." only part words).
bool NamesPerson(std::string_view text, std::string_view name);

}  // namespace wx
