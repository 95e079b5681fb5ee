// The browser's sort and search: an in-place quicksort of the key list's references by one column,
// the tags moving with their keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "keyring/key_list.h"
#include "keyring/key_tags.h"

namespace wx {

// Sort columns, numbered as the browser keeps them; Alt-S steps through them in the order
// User ID, Size, KeyId, Date.
enum SortColumn : uint8_t { SortUserId = 0, SortKeyId = 1, SortDate = 2, SortSize = 3 };
SortColumn NextSortColumn(SortColumn column);

// Whether a sorts before b by the column: user IDs with a-z upper-cased compared as
// unsigned bytes (a proper prefix first), key IDs, creation times and sizes as the
// unsigned numbers the rows show.
bool KeyLess(const KeyEntry& a, const KeyEntry& b, SortColumn column);

// Sorts entries lo..hi ascending. Equal keys end up as this quicksort leaves them, which
// is the order users of the original list are used to.
void SortKeys(KeyList& list, KeyTags& tags, KeyNumber lo, KeyNumber hi, SortColumn column);

// The browser's incremental search: the first key among from..count whose user ID, with
// a-z upper-cased, begins with the (upper-case) text; 0 when none does.
KeyNumber FindUserId(const KeyList& list, KeyNumber from, KeyNumber count, const std::string& text);
// The same over the user ID's own characters (a UTF-8 user ID decoded, a code page 437 one
// byte for byte), for a text of the characters typed: letters compared without case (a-z,
// the accented letters of Latin-1 and the Cyrillic letters), everything else as it is.
KeyNumber FindUserId(const KeyList& list, KeyNumber from, KeyNumber count, std::u32string_view text);

}  // namespace wx
