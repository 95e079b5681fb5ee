// Key listings a screenful at a time, as the "m" of -kvm, -kvcm and -kcm asks, when the
// output goes to a terminal: after each screenful "-- More --" waits for a key (q or Esc
// ends the listing), and after the last one "Done...hit any key" lets it be read.
#pragma once

#include <string>

#include "command_line.h"

namespace wx::pgp {

class Pager {
 public:
  explicit Pager(const CommandLine& c);
  ~Pager();
  Pager(const Pager&) = delete;
  Pager& operator=(const Pager&) = delete;

  // Writes text, stopping for a key before each new screenful. False once the user has
  // ended the listing; from then on nothing more is written.
  bool Say(const std::string& text);
  // The end of the listing: waits for a key unless the user has ended it already.
  void Finish();

 private:
  // Shows the prompt and reads one key; false for q, Q or Esc.
  bool WaitForKey(const char* prompt);

  int tty_ = -1;  // the terminal the keys are read from; -1 when not paging
  int rowsPerPage_ = 23;
  int columns_ = 80;
  int rows_ = 0;    // screen rows begun on this page
  int column_ = 0;  // of the next character on its row
  bool stopped_ = false;
};

}  // namespace wx::pgp
