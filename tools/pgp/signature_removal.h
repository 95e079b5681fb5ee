// The -krs dialogue both engines hold with the user and with gpg's --edit-key: which
// user ID, which of its signatures go, and gpg's questions about them answered.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "keys.h"

namespace wx::pgp {

// The index of key's first user ID that wanted matches (0 when none does).
size_t WantedUserId(const Key& key, const std::string& wanted);

// Lists the signatures of user ID uidIndex of key and asks of each whether it goes; shown
// makes a line safe for the screen.
std::vector<bool> AskSignaturesToRemove(const CommandLine& c, const Key& key, size_t uidIndex,
                                        const std::function<std::string(std::string)>& shown);

// "N key signature(s) removed."
std::string SignaturesRemovedLine(size_t count);

// gpg's --edit-key questions while it removes the chosen signatures of one user ID, in the
// order listed.
class DelsigDialogue {
 public:
  DelsigDialogue(size_t uidIndex, std::vector<bool> remove);
  // The reply to question, or nullopt when the commands are done or it is not one of the
  // questions of this dialogue.
  std::optional<std::string> Reply(const std::string& question);

 private:
  std::vector<std::string> commands_;
  std::vector<bool> remove_;
  size_t next_ = 0;
  size_t asked_ = 0;
  bool lastAnswer_ = false;
};

}  // namespace wx::pgp
