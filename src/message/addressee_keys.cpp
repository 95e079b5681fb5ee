/*
 * Finds which keys of a list belong to an addressee: the best one to put the cursor on and, when
 * the match is unambiguous, one to tag. Each key is judged first, then its user IDs are searched
 * for the address and the name, and the resulting Candidate competes through Beats. Separate
 * counts of valid matches decide the tag. Names are compared as lists of words, here and in
 * NamesPerson.
 */
#include "message/addressee_keys.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace wx {

namespace {

// Letters, digits and every byte beyond ASCII (a letter of some code page) make words.
bool IsWordByte(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

// "Joe_Sysop <2:999/5>" becomes joe, sysop, 2, 999, 5. Bytes from 0x80 up keep their case, as only
// A to Z are folded.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsWordByte(c)) {
      word.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : ch);
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      // A moved-from string has an unspecified value, so it is cleared before the next word is
      // built.
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

bool HoldsWords(const std::vector<std::string>& text, const std::vector<std::string>& name) {
  // An empty name would otherwise match at the first position of every text.
  if (name.empty() || name.size() > text.size()) return false;
  // The words must be adjacent: "joe sysop" is found in "mr joe sysop" but not in "joe x sysop".
  for (size_t at = 0; at + name.size() <= text.size(); ++at) {
    size_t i = 0;
    while (i < name.size() && text[at + i] == name[i]) ++i;
    if (i == name.size()) return true;
  }
  return false;
}

bool NamesAddress(std::string_view userId, const FidoAddress& address) {
  for (const FidoAddress& a : FindFidoAddresses(userId))
    if (a == address) return true;
  return false;
}

struct Candidate {
  KeyNumber Number = 0;
  bool Address = false, Valid = false, Name = false;
  uint32_t Created = 0;

  // A key that may be tagged first (one whose user IDs are not known to hold must not
  // steer the pick where another will do), then the address, then the name as well, then
  // the newer key; the first in the list among equals.
  bool Beats(const Candidate& o) const {
    // Validity outranks the rest: a valid key that names only the name beats an invalid one that
    // names the address.
    if (Valid != o.Valid) return Valid;
    if (Address != o.Address) return Address;
    if (Name != o.Name) return Name;
    return Created > o.Created;
  }
};

}  // namespace

std::vector<const KeyEntry*> TaggedEntries(const KeyList& list, const KeyTags& tags,
                                           KeyNumber count) {
  std::vector<const KeyEntry*> entries;
  for (KeyNumber n = 1; n <= count && n <= list.Count(); ++n)
    if (tags.IsTagged(n)) entries.push_back(&list[n]);
  // std::less orders pointers totally even across separate allocations, which the plain operator
  // does not promise.
  std::sort(entries.begin(), entries.end(), std::less<const KeyEntry*>());
  return entries;
}

bool NamesPerson(std::string_view text, std::string_view name) {
  return HoldsWords(Words(text), Words(name));
}

AddresseeKeys FindAddresseeKeys(const KeyList& list, KeyNumber count, const Addressee& addressee,
                                uint32_t now) {
  return FindAddresseeKeys(list, count, addressee,
                           [now](const KeyEntry& key) { return JudgeRecipientKey(key, now); });
}

AddresseeKeys FindAddresseeKeys(const KeyList& list, KeyNumber count, const Addressee& addressee,
                                const std::function<RecipientUse(const KeyEntry&)>& judge) {
  AddresseeKeys result;
  if (!addressee.Found()) return result;
  // The name in each form a user ID may hold it (see Addressee::NameForms).
  std::vector<std::vector<std::string>> names;
  for (const std::string& form : addressee.NameForms) names.push_back(Words(form));
  // Without decoded forms the raw name is used, so names is never empty and front() below is
  // valid.
  if (names.empty()) names.push_back(Words(addressee.Name));
  // A name of punctuation alone yields no words; then only the address can match.
  const bool named = !names.front().empty();
  Candidate best;
  KeyNumber validByAddress = 0, validByName = 0;
  int validAddressCount = 0, validNameCount = 0;

  for (KeyNumber n = 1; n <= count && n <= list.Count(); ++n) {
    const KeyEntry& key = list[n];
    const RecipientUse use = judge(key);
    if (!use.MayMatch) continue;
    Candidate c{n, false, use.MayTag, false, key.Created};
    const auto look = [&](const std::string& userId) {
      if (addressee.Address && NamesAddress(userId, *addressee.Address)) c.Address = true;
      if (named) {
        const std::vector<std::string> words = Words(userId);
        for (const auto& name : names)
          if (HoldsWords(words, name)) c.Name = true;
      }
    };
    look(key.UserId);
    for (uint8_t i = 0; i < key.ExtraCount && i < MaxExtraUserIds; ++i) look(key.ExtraUserIds[i]);
    if (!c.Address && !c.Name) continue;
    // The counter moves only for a valid match and counts keys, not user IDs. The number kept is
    // the first such key's, used below only if the count stays at 1.
    if (c.Address && c.Valid && ++validAddressCount == 1) validByAddress = n;
    if (c.Name && c.Valid && ++validNameCount == 1) validByName = n;
    if (best.Number == 0 || c.Beats(best)) best = c;
  }
  result.Best = best.Number;
  result.ByAddress = best.Address;
  // Two valid keys naming the address leave Tagged at 0, even if just one of them also holds the
  // name. When Tagged is set it equals Best, because Beats ranks validity and then the address
  // first.
  if (validAddressCount > 0) {
    if (validAddressCount == 1) result.Tagged = validByAddress;
  } else if (validNameCount == 1) {
    result.Tagged = validByName;
  }
  return result;
}

}  // namespace wx
