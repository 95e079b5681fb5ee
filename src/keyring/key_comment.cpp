/*
 * Builds the lines that describe a key from its entry alone, without reading the keyring.
 */
#include "keyring/key_comment.h"

#include "keyring/key_format.h"
#include "support/strings.h"

namespace wx {

std::string KeyUserIdComment(const KeyEntry& key) {
  std::string line = "Comment: Key for user ID: " + key.UserId;
  // The fixed text takes 26 characters, so a user ID of 53 still fits whole; one of 54 makes 80
  // and is cut to 78.
  if (line.size() > 79) line = line.substr(0, 75) + "...";
  return line;
}

std::string KeySizeComment(const KeyEntry& key) {
  return "Comment: " + IntToStr(key.Bits) + "-bit key," + " Key ID " + HexLong(key.KeyId) +
         ", created " + FormatKeyDate(key.Created);
}

std::vector<std::string> KeyCommentLines(const KeyEntry& key, uint8_t keyComment) {
  if (keyComment == 1) return {KeyUserIdComment(key)};
  if (keyComment == 2) return {KeyUserIdComment(key), KeySizeComment(key)};
  return {};
}

}  // namespace wx
