// Descriptors whose last close frees a large file: a message just replaced by its
// rewrite, PGP's output just removed. The kernel drops such a file's pages and blocks
// when its last descriptor goes, which on a big message takes a few milliseconds; held
// here, that happens once the result is on the screen and the program waits for a key,
// not between the key and the result. The files' names are already gone or replaced.
#pragma once

namespace wx::late_close {

// Keeps fd open until CloseHeld. With every place taken, the oldest is closed now.
void Hold(int fd);
// Closes every descriptor held (the terminal calls it before it waits for input).
void CloseHeld();
// How many are held (for tests).
int Held();

}  // namespace wx::late_close
