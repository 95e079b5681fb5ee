// Looking through a whole text file for one line, without splitting it into lines: a
// large message is searched at start-up for the key macro at the speed the file is read.
// Lines are what TextReader makes of the file: they end with CR LF, LF or CR, and a run
// of Ctrl-Z at the very end (the DOS end-of-file mark) is not part of the text.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace wx {

// Whether a line of the file at path is `word`, its letters a-z in either case. word is
// not empty, holds no CR, LF or Ctrl-Z, and does not begin with a letter. False with
// error set (an errno) when the file cannot be opened or read; error is 0 otherwise.
// The file is read chunk bytes at a time (tests choose small ones).
bool HasLineIgnoringCase(const std::string& path, std::string_view word, int& error,
                         size_t chunk = size_t{1} << 20);
// The same for several words at once, in one reading of the file: whether a line is any
// of them.
bool HasLineIgnoringCase(const std::string& path, std::initializer_list<std::string_view> words,
                         int& error, size_t chunk = size_t{1} << 20);

}  // namespace wx
