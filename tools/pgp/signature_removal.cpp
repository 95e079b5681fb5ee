/*
 * Turns the user's yes or no on each signature into the answers gpg wants while it edits a key.
 * AskSignaturesToRemove gives one flag per signature in listed order, and DelsigDialogue plays
 * them back in that order, so gpg must ask about the signatures in the same sequence.
 */
#include "signature_removal.h"

#include "terminal_io.h"

namespace wx::pgp {

size_t WantedUserId(const Key& key, const std::string& wanted) {
  for (size_t i = 0; i < key.UserIds.size(); ++i) {
    Key one;
    // A key with this one user ID makes KeyMatches judge it alone.
    one.UserIds = {key.UserIds[i]};
    if (KeyMatches(one, wanted)) return i;
  }
  return 0;
}

std::vector<bool> AskSignaturesToRemove(const CommandLine& c, const Key& key, size_t uidIndex,
                                        const std::function<std::string(std::string)>& shown) {
  const std::vector<KeySignature>& sigs = key.UserIds[uidIndex].Signatures;
  Say(shown("\nKey ID " + key.ShortId() + ", user ID \"" + key.UserIds[uidIndex].Text +
            "\" has " + std::to_string(sigs.size()) + " signature(s):\n"));
  std::vector<bool> remove;
  for (const KeySignature& sig : sigs) {
    // Drops the first eight characters, leaving the short form of a 16-digit key ID; substr throws
    // if there are fewer than eight.
    Say(shown("sig       " + sig.Keyid.substr(8) + "             " + sig.UserId + "\n"));
    remove.push_back(AskYesNo(c, "Remove this signature (y/N)? ", false));
  }
  return remove;
}

std::string SignaturesRemovedLine(size_t count) {
  // Appended piece by piece: g++ 12 -O3 sees a false overlap in "\n" + std::to_string(...).
  std::string line = "\n";
  line += std::to_string(count);
  line += " key signature(s) removed.\n";
  return line;
}

// gpg counts user IDs from 1, so index 0 becomes "uid 1".
DelsigDialogue::DelsigDialogue(size_t uidIndex, std::vector<bool> remove)
    : commands_{"uid " + std::to_string(uidIndex + 1), "delsig", "save"},
      remove_(std::move(remove)) {}

std::optional<std::string> DelsigDialogue::Reply(const std::string& question) {
  if (question == "GET_LINE keyedit.prompt") {
    if (next_ >= commands_.size()) return std::nullopt;
    return commands_[next_++];
  }
  // gpg asks about a self-signature after the question about it; the answer stands.
  if (question == "GET_BOOL keyedit.delsig.selfsig") return std::string(lastAnswer_ ? "y" : "n");
  // This prefix also fits the self-signature question, which must be caught earlier or it would
  // use up the next signature's flag. With flags {true, false}, the answers are y, y again for a
  // self-signature, then n; questions past the end get n.
  if (question.starts_with("GET_BOOL keyedit.delsig.")) {
    lastAnswer_ = asked_ < remove_.size() && remove_[asked_];
    ++asked_;
    return std::string(lastAnswer_ ? "y" : "n");
  }
  if (question == "GET_BOOL keyedit.save.okay") return std::string("y");
  return std::nullopt;
}

}  // namespace wx::pgp
