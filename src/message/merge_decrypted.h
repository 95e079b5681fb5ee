// Putting a decrypted message back: PGP's plain text in place of the armored block, the
// text around the block kept, and a warning block on top when PGP said on the screen
// that the signature was bad.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "message/message_files.h"
#include "support/text_search.h"

namespace wx {

inline constexpr char BadSignaturePhrase[] = "Bad signature from";

// The phrase and its skip table, prepared once for the run.
class BadSignatureSearch {
 public:
  BadSignatureSearch() { PrepareSearch(BadSignaturePhrase, table_); }
  // The warning block for the screen's characters (80 x 25, row by row): the title, the
  // rest of the row from the phrase on up to column 79, the next row's columns 1 to 79
  // (empty on the last row), and an empty line; no lines when the phrase is absent.
  std::vector<std::string> WarningBlock(std::string_view screen) const;

 private:
  SkipTable table_;
};

// Rebuilds message_file from pgp_output_file; warning holds the lines to put on top
// (see WarningBlock). Without the output file the message stays as it was and the
// result carries the screen line of the eyes-only case.
MessageResult MergeDecrypted(const std::string& messageFile, const std::string& pgpOutputFile,
                             const std::vector<std::string>& warning);

}  // namespace wx
