// The key/value file reader behind WENDAX.CFG: comment lines start with ";", a line
// "SECTION = name" starts a section, every other line with an "=" is a key line.
#pragma once

#include <string>

#include "support/text_file.h"

namespace wx {

struct KeyValuePair {
  std::string Key;      // at most 20 characters, as written
  std::string Section;  // at most 20 characters; "GLOBAL" before the first SECTION line
  std::string Value;    // at most 40 characters, without surrounding blanks
};

// One file open at a time, looked up in the program's own directory.
class PairFile {
 public:
  explicit PairFile(std::string programDir) : dir_(std::move(programDir)) {}

  // Closes a file still open, opens name (any letter case) in the program directory.
  bool OpenPairFile(const std::string& name);
  // The next key line; false at the end of the file.
  bool NextPair(KeyValuePair& pair);
  void ClosePairFile() { file_.Close(); }

 private:
  std::string dir_;
  std::string section_;
  TextReader file_;
};

}  // namespace wx
