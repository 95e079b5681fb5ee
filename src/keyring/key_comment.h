// The "Comment:" lines that describe a public key inserted into a message (by the
// [PGPKEY] macro and by the editor's Alt-A), chosen by KEYCOMMENT.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "keyring/key_list.h"

namespace wx {

// "Comment: Key for user ID: " and the user ID; a line of more than 79 characters
// keeps its first 75 and gets "...".
std::string KeyUserIdComment(const KeyEntry& key);
// "Comment: 1024-bit key, Key ID 468FC421, created 1994/05/02".
std::string KeySizeComment(const KeyEntry& key);
// KEYCOMMENT 1: the user ID line; 2: the user ID line and the key line; else none.
std::vector<std::string> KeyCommentLines(const KeyEntry& key, uint8_t keyComment);

}  // namespace wx
